/*
 * Reads the open items of one kind page by page in the order of the chosen key, filtering each
 * record in memory. The first ReadMore starts at the file's first record. Each later one returns
 * to the stored file position and checks that the record there is still the last one handed out
 * before going on.
 */
#include "openitems/item_pages.h"

#include "core/layouts/layout.h"
#include "core/layouts/open_item.h"
#include "core/record_store.h"
#include "openitems/item_text.h"

namespace talvera::openitems {
namespace {

namespace op = layouts::open_item;


}  // namespace

// The account filter is brought to key form so it equals the stored field. An outstanding filter
// that is no amount makes every ReadMore return false.
ItemPages::ItemPages(int personalKind, ItemOrder order, ItemFilter filter)
    : personalKind_(personalKind), order_(order), account_(TrimmedText(filter.account).empty() ? std::string() : AccountKey(filter.account)),
      voucher_(TrimmedText(filter.voucher)) {
  if (TrimmedText(filter.outstanding).empty()) return;
  byOutstanding_ = true;
  std::optional<Money> m = TypedMoney(filter.outstanding, true);
  filterValid_ = m.has_value();
  if (m) outstanding_ = *m;
}

bool ItemPages::Passes(const OpenItem& item) const {
  if (!account_.empty() && item.account != account_) return false;
  // A voucher filter "12" passes "123" and "12A".
  if (!voucher_.empty() && item.voucherNo.compare(0, voucher_.size(), voucher_) != 0) return false;
  return !byOutstanding_ || item.outstanding == outstanding_;
}

bool ItemPages::Continue(void* record, bool& found) {
  int slot = OpenItemSlot(personalKind_);
  FileId id = MakeFileId(slot, static_cast<int>(order_));
  if (!GetDirectFound(record, position_, found, id)) return false;
  if (found && layouts::GetNumber(record, op::kId) == lastId_) return GetNextFound(record, found, id);
  // The last item read is gone (settled or deleted meanwhile): the list
  // ends here rather than guess where it stood; "&Liste" reads it anew.
  found = false;
  return true;
}

bool ItemPages::ReadMore(int count, std::vector<OpenItem>& out) {
  if (!filterValid_) return false;
  if (atEnd_) return true;
  int slot = OpenItemSlot(personalKind_);
  SlotKeptOpen keep(slot);
  FileId id = MakeFileId(slot, static_cast<int>(order_));
  char record[op::kLayout.recordLength];
  bool found = false;
  bool ok = started_ ? Continue(record, found) : GetFirstFound(record, found, id);
  started_ = true;
  int added = 0;
  for (; ok && found; ok = GetNextFound(record, found, id)) {
    OpenItem item;
    if (!ItemFromRecord(record, item)) return false;
    if (!Passes(item)) continue;
    out.push_back(std::move(item));
    // A page closes right after its count-th match, remembering that item's id and file position.
    // atEnd_ is set only when the records run out without a store failure.
    if (++added < count) continue;
    lastId_ = out.back().id;
    return GetPosition(slot, position_);
  }
  if (ok) atEnd_ = true;
  return ok;
}

}  // namespace talvera::openitems
