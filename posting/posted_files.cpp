/*
 * Keeps budatei, the list of posted booking files keyed by a content hash, and checks new bookings
 * against the working year's journal. FindPostedFile reads the list without creating it.
 * PostedFilesKeptOpen creates and opens the list ahead of the posting transaction, inside which
 * RecordPostedFile adds a row. JournalLookalikes answers lookups by document number, date and
 * gross amount, reading the journal on each call and keeping only the answers for numbers that
 * many bookings share.
 */
#include "posting/posted_files.h"

#include <cstring>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/layouts/budatei.h"
#include "core/layouts/create_file.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "core/journal_search.h"
#include "posting/posting_state.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace D = layouts::budatei;
// The list's key 0 is the hash; both the search and the insert go through it.
constexpr FileId kByHash = MakeFileId(kSlotBudatei, 0);

bool ListExists() { return recman::FileExists(SlotPath(kSlotBudatei)); }

PostedFile PostedFileOf(const char* record) {
  PostedFile f;
  f.hash = layouts::GetText(record, D::kHash);
  f.postedOn = layouts::GetText(record, D::kPostedOn);
  f.bookings = layouts::GetNumber(record, D::kBookings);
  f.lines = layouts::GetNumber(record, D::kLines);
  f.fileName = layouts::GetText(record, D::kFileName);
  return f;
}

}  // namespace

bool FindPostedFile(const std::string& hash, std::vector<PostedFile>& postings) {
  postings.clear();
  // When the list file does not exist, the call succeeds with no postings.
  if (!ListExists()) return true;
  SlotKeptOpen open(kSlotBudatei);
  if (!open.ok()) return false;
  char record[D::kLayout.recordLength];
  // The key holds only the first kKeyLength characters of the hash. The scan therefore runs while
  // that prefix matches and compares the full hash record by record, skipping rows that share only
  // the prefix.
  KeyValue key(hash.c_str(), D::kKeyLength);
  bool found = false;
  if (!GetGreaterOrEqualFound(record, key, found, kByHash)) return false;
  while (found && layouts::GetText(record, D::kHash).compare(0, D::kKeyLength, hash, 0, D::kKeyLength) == 0) {
    PostedFile f = PostedFileOf(record);
    if (f.hash == hash) postings.push_back(std::move(f));
    if (!GetNextFound(record, found, kByHash)) return false;
  }
  return true;
}

PostedFilesKeptOpen::PostedFilesKeptOpen() : wasOpen_(IsSlotOpen(kSlotBudatei)) {
  if (!ListExists()) {
    std::string path = SlotPath(kSlotBudatei);
    // The list is created in the directory part of the slot path. If creation fails, CreateFile's
    // status is kept and ok_ stays false.
    if (!layouts::CreateFile(D::kLayout, path.substr(0, path.rfind('/')), D::kFiles[0], &status_)) return;
  }
  ok_ = OpenSlot(kSlotBudatei);
  // If opening fails, the record manager's last status is kept for status().
  if (!ok_) status_ = LastStatus();
}

PostedFilesKeptOpen::~PostedFilesKeptOpen() {
  if (!wasOpen_) CloseSlot(kSlotBudatei);
}

bool RecordPostedFile(const PostedFile& file) {
  char record[D::kLayout.recordLength];
  // InitRecord runs first, so fields not set here get the layout's initial content.
  layouts::InitRecord(D::kLayout, record);
  layouts::SetRawText(record, D::kHash, file.hash);
  layouts::SetRawText(record, D::kPostedOn, file.postedOn);
  layouts::SetNumber(record, D::kBookings, file.bookings);
  layouts::SetNumber(record, D::kLines, file.lines);
  layouts::SetText(record, D::kFileName, file.fileName);
  return Insert(record, kByHash);
}

bool JournalLookalikes::Holds(const std::string& voucherNo, const std::string& date, const char* gross,
                              bool& holds) {
  holds = false;
  std::string wanted = date + gross;
  // A document number cached earlier is answered from memory, without reading the journal.
  if (auto kept = shared_.find(voucherNo); kept != shared_.end()) {
    holds = kept->second.count(wanted) > 0;
    return true;
  }
  // A number shared by more bookings than this is kept for the run.
  constexpr std::size_t kShared = 16;
  constexpr FileId kByVoucher = MakeFileId(kSlotBube, 6);
  namespace B = layouts::bube;
  char record[B::kLayout.recordLength];
  char key[B::kVoucherNo.width] = {};
  // The key is zero-filled and then filled with the document number, limited to the field's width.
  CopyLimited(key, voucherNo.c_str(), sizeof key);
  bool found = false;
  if (!GetEqual(record, KeyValue(key, sizeof key), found, kByVoucher)) return false;
  std::unordered_set<std::string> bookings;
  auto voucherOf = [&record] {
    const char* bytes = layouts::FieldBytes(record, B::kVoucherNo);
    // The field may fill its whole width without a terminator, so its length is limited by
    // strnlen.
    return std::string(bytes, strnlen(bytes, B::kVoucherNo.width));
  };
  while (found && voucherOf() == voucherNo) {
    JournalLine line;
    ReadJournalLine(record, line);
    // With ownFrom_ at 0 nothing counts as own; with 500, posting numbers 500 and up are skipped.
    bool own = ownFrom_ > 0 && line.postingNo >= ownFrom_;
    if (line.StartsBooking() && !(line.flags & posting::kCancelled) && !own) {
      AmountText amount;
      AmountFromCents(amount, line.Gross());
      // Each counted line adds its date followed by its gross amount as text, which is the form
      // `wanted` must take to match.
      bookings.insert(line.voucherDate + amount);
    }
    if (!GetNextFound(record, found, kByVoucher)) return false;
  }
  holds = bookings.count(wanted) > 0;
  // Sets of 16 or more bookings are kept for the run, so a number shared by 20 bookings is read
  // once. Smaller sets are read again on the next call.
  if (bookings.size() >= kShared) shared_.emplace(voucherNo, std::move(bookings));
  return true;
}

}  // namespace talvera
