// The file side of an import that works a text file line by line into the
// books: the file <dir>/<name>.<ext> is renamed to a temporary name
// (<name>.TMP, or <name>.1.TMP and on when that is taken: a temporary file
// kept from an earlier import is never replaced) and read from there;
// rejected lines are appended to <name>.ERR (";" and the error text on one
// line, the line itself on the next, both ended by CR LF), so that a
// corrected error file can be imported again as it is; at a stop the
// unprocessed lines go back under the import file's name.
//
// Every line that changes the books runs in a record-store transaction the
// protocol begins; the protocol records the line's number in the import
// progress (impstand) in that same transaction. A run killed at any moment
// is taken up by the next run of the same file after the last line
// recorded, so no line is worked twice or lost. The error file is cut back
// to the size recorded with that line, so a rejected line is in it once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/message_numbers.h"

namespace talvera {

// What the work on one line came to.
struct LineResult {
  enum Kind { kStored, kRejected, kFailed };
  Kind kind = kStored;
  std::string errorText;   // kRejected: for the error file, in the file's character set
  int failureMessage = 0;  // kFailed: the message that ends the import (404, 419)
  // kRejected in a unit of several lines: the line at fault (index in the
  // unit) gets errorText, the others companionText (errorText when empty).
  std::size_t faultyLine = 0;
  std::string companionText;

  static LineResult Stored() { return {}; }
  static LineResult Rejected(std::string text, std::size_t faulty = 0, std::string companion = {}) {
    LineResult r;
    r.kind = kRejected;
    r.errorText = std::move(text);
    r.faultyLine = faulty;
    r.companionText = std::move(companion);
    return r;
  }
  static LineResult Failed(int message) {
    LineResult r;
    r.kind = kFailed;
    r.failureMessage = message;
    return r;
  }
};

// Works on one line (without its line end) inside the transaction the
// protocol has begun for it. kStored: the line's records are written;
// kRejected and kFailed: whatever the line wrote is taken back. The work
// may nest transactions of its own but must not keep the record store's
// scratch slot open across lines (the progress is written through it).
using LineWork = std::function<LineResult(long lineNumber, std::string_view line)>;

// One line of a unit: its number in the file and its bytes.
struct ImportLine {
  long number = 0;
  std::string text;
};
// Works on the lines of one unit (ImportOptions::unitKey) inside one
// transaction: they go into the books together or not at all, and a
// rejected unit goes to the error file whole, so that it can be corrected
// and imported again as one.
using UnitWork = std::function<LineResult(const std::vector<ImportLine>& lines)>;

// Lines beginning with ";" and lines shorter than 6 characters: neither
// worked on nor copied back at a stop.
bool SkipsImportLine(std::string_view line);

struct ImportOptions {
  std::function<bool(std::string_view)> skip = SkipsImportLine;
  // Consecutive lines with the same key that is not empty form one unit
  // (the lines of one document); skipped lines between them do not part
  // them. Without it, every line is a unit of its own.
  std::function<std::string(std::string_view)> unitKey;
  // Asked before every line; true stops the import there ("Abbrechen").
  std::function<bool()> stopRequested;
  // After every line: its number and the rejected lines so far.
  std::function<void(long line, long rejected)> progress;
  // Shown when the progress of a stored line cannot be recorded.
  int storeFailureMessage = msg::kImportBookingNotPosted;
  // Units that share one transaction (and one durable commit), each with
  // its progress recorded in it. Only for work that writes nothing for a
  // unit it rejects: a unit that fails takes back the whole uncommitted
  // batch, and the import stops at the batch's first line.
  int unitsPerCommit = 1;
};

struct ImportOutcome {
  enum End { kNotStarted, kComplete, kStopped };
  End end = kNotStarted;
  // The one message to show: 405 not readable, 415 empty, 418 error file,
  // the line's failure message or 754 at a stop, 406 or 417 at the end.
  int message = 0;
  bool resumed = false;       // an interrupted run of this file was taken up
  long lines = 0;             // lines read, the skipped ones included
  long stored = 0, rejected = 0;
  long firstUnprocessed = 0;  // at a stop
  std::string temporaryPath, errorPath;
  std::string restPath;       // at a stop: where the unprocessed lines are
};

// Imports the file at `path`, or first finishes an interrupted run of it:
// a run that was stopped gets its rest written; a run that was killed
// while lines were worked is taken up after its last recorded line, from
// its temporary file or from the same content put back under the import's
// name (another file under that name is left for the next run). Must be
// called outside any transaction, with the Mandant's files open.
ImportOutcome RunImport(const std::string& path, const LineWork& work, const ImportOptions& options = {});
// The same, by units of lines.
ImportOutcome RunImport(const std::string& path, const UnitWork& work, const ImportOptions& options = {});

// The progress file of the open Mandant: <current-year directory>/impstand.btr.
std::string ImportProgressPath();

}  // namespace talvera
