#include "posting/posted_files.h"

#include "core/layouts/budatei.h"
#include "core/layouts/create_file.h"
#include "core/record_store.h"
#include "core/text_helpers.h"
#include "posting/journal_search.h"
#include "posting/posting_state.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace D = layouts::budatei;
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
  if (!ListExists()) return true;
  SlotKeptOpen open(kSlotBudatei);
  if (!open.ok()) return false;
  char record[D::kLayout.recordLength];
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
    if (!layouts::CreateFile(D::kLayout, path.substr(0, path.rfind('/')), D::kFiles[0], &status_)) return;
  }
  ok_ = OpenSlot(kSlotBudatei);
  if (!ok_) status_ = LastStatus();
}

PostedFilesKeptOpen::~PostedFilesKeptOpen() {
  if (!wasOpen_) CloseSlot(kSlotBudatei);
}

bool RecordPostedFile(const PostedFile& file) {
  char record[D::kLayout.recordLength];
  layouts::InitRecord(D::kLayout, record);
  layouts::SetRawText(record, D::kHash, file.hash);
  layouts::SetRawText(record, D::kPostedOn, file.postedOn);
  layouts::SetNumber(record, D::kBookings, file.bookings);
  layouts::SetNumber(record, D::kLines, file.lines);
  layouts::SetText(record, D::kFileName, file.fileName);
  return Insert(record, kByHash);
}

bool JournalHoldsBooking(const std::string& voucherNo, const std::string& date, const char* gross,
                         bool& holds) {
  holds = false;
  JournalFilter filter;
  filter.firstDate = filter.lastDate = date;
  filter.voucherPrefix = voucherNo;
  filter.gross = gross;
  // A few bookings share a longer document number that begins with this one.
  constexpr std::size_t kLimit = 64;
  std::vector<JournalBooking> found;
  bool more = false;
  if (!FindBookings(filter, kLimit, found, more)) return false;
  for (const JournalBooking& booking : found) {
    if (booking.lines.empty()) continue;
    const JournalLine& first = booking.lines.front();
    std::string number = first.voucherNo;
    while (!number.empty() && number.back() == ' ') number.pop_back();
    if (number == voucherNo && first.voucherDate == date && !(first.flags & posting::kCancelled)) {
      holds = true;
      return true;
    }
  }
  return true;
}

}  // namespace talvera
