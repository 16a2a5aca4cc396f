/*
 * Keeps the taken-over marks as records of the import progress file, each keyed by a hash of its
 * booking's fingerprint. PrepareTakenOverMarks creates the file when it is missing.
 * ReadTakenOverMark and WriteTakenOverMark each open the scratch slot on that path, do one lookup
 * or insert, and close it again.
 */
#include "bankstatements/taken_over_marks.h"

#include "core/content_hash.h"
#include "core/layouts/create_file.h"
#include "core/layouts/impstand.h"
#include "core/layouts/layout.h"
#include "core/record_store.h"
#include "core/today.h"
#include "interchange/import_protocol.h"
#include "recman/recman.h"

namespace talvera::bankstatements {
namespace {

namespace P = layouts::impstand;
// File 0 of the scratch slot, the slot that OpenPath binds to the progress file.
constexpr FileId kMarks = MakeFileId(kSlotScratch, 0);

// The record key: the text imports key their records by the hash of their
// path, a statement's booking by the hash of its fingerprint under a prefix
// no path has.
std::string MarkKey(const std::string& fingerprint) {
  ContentHash hash;
  std::string text = "Kontoauszug\t" + fingerprint;
  hash.Add(text.data(), text.size());
  // The hex digest is cut to one byte less than the key field's width.
  return hash.HexDigest().substr(0, P::kPathKey.width - 1);
}

}  // namespace

bool PrepareTakenOverMarks() {
  std::string path = ImportProgressPath();
  if (recman::FileExists(path)) return true;
  // Created from the progress layout in the directory part of the path.
  return layouts::CreateFile(P::kLayout, path.substr(0, path.rfind('/')), P::kFiles[0]);
}

bool ReadTakenOverMark(const std::string& fingerprint, bool& taken) {
  taken = false;
  // No file yet means nothing was marked: not a failure.
  if (!recman::FileExists(ImportProgressPath())) return true;
  if (!OpenPath(ImportProgressPath(), kSlotScratch)) return false;
  char record[P::kLayout.recordLength];
  std::string key = MarkKey(fingerprint);
  // GetEqual reports through `taken` whether a record with this key exists.
  bool ok = GetEqual(record, KeyValue(key.c_str(), P::kPathKey.width), taken, kMarks);
  CloseSlot(kSlotScratch);
  return ok;
}

bool WriteTakenOverMark(const std::string& fingerprint, const std::string& description) {
  char record[P::kLayout.recordLength];
  layouts::InitRecord(P::kLayout, record);
  layouts::SetRawText(record, P::kPathKey, MarkKey(fingerprint));
  // Stored as a complete entry started today, with the description cut to the path field.
  layouts::SetNumber(record, P::kState, P::kComplete);
  layouts::SetRawText(record, P::kStartedOn, DayToday().text);
  layouts::SetText(record, P::kPath, description.substr(0, P::kPath.width - 1));
  if (!OpenPath(ImportProgressPath(), kSlotScratch)) return false;
  bool ok = Insert(record, kMarks);
  CloseSlot(kSlotScratch);
  return ok;
}

}  // namespace talvera::bankstatements
