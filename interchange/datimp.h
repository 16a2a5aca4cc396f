// The text import (DATIMP): Sachkonten, Debitoren, Kreditoren and cost
// centres are inserted or changed, posting vouchers posted at once, batch
// postings put into a batch, each line as datimp_lines.h reads it.
//
// The file goes through the import protocol (import_protocol.h): read from
// its temporary name, rejected lines appended to the error file, the rest
// written back at a stop, and a run killed at any moment taken up after the
// last stored line. Accounts and cost centres go in line by line; the lines
// of one voucher (one document number, one after the other) are one unit:
// checked one by one as the posting dialog checks a posting (CheckBooking,
// the posting lock refused with 785) and posted together in one
// transaction, or not at all.
//
// Accounts are stored through the account store and bookings through the
// engine, so the dependent applications hear of them as of typed ones.
// Nothing is shown while the lines are worked: the outcome's message is
// for the caller to show.
#pragma once

#include <functional>
#include <string>

#include "core/code_pages.h"
#include "interchange/datimp_lines.h"
#include "interchange/import_protocol.h"

namespace talvera::interchange {

struct ImportRequest {
  ImportKind kind = ImportKind::kBuchungen;
  std::string path;
  unsigned char separator = ';';
  CodePage codePage = CodePage::kWindows1252;
  // "Kontensalden auf Null setzen": an account starts from a fresh record.
  // An account that has postings keeps its figures all the same: zeroing
  // them would part its totals from the journal.
  bool resetBalances = false;
  // "nur prüfen": every line is worked and taken back; only the error
  // file is written, and the import file stays where it is.
  bool checkOnly = false;
  int batch = 0;  // Stapelbuchungen: the batch chosen
};

// Message 766 unless 1..255.
bool SeparatorCodeAllowed(long code);

// Imports the file (or finishes an interrupted import of it). Must be
// called with the Mandant's files open and outside any transaction. For
// batch postings, with the batch chosen: a batch already full gives 416.
ImportOutcome ImportTextFile(const ImportRequest& request, const std::function<bool()>& stopRequested = {},
                             const std::function<void(long line, long rejected)>& progress = {});

}  // namespace talvera::interchange
