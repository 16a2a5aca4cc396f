// The items of an open-item card, read a page at a time in the order of one
// of the item file's keys, so that a card over any number of items opens at
// once: the list asks for the next page only when it is scrolled there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/money.h"
#include "openitems/open_item.h"

namespace talvera::openitems {

// The card's sort orders, by the key they read.
enum class ItemOrder : int {
  kAccount = 1,   // "Kontonr./Valuta"
  kDiscount = 2,  // "Skontoterm./Kontonr."
  kDue = 3,       // "Termin/Kontonr."
  kVoucher = 4,   // "Belegnummer"
};

// The card's filters; an empty one lets every item through.
struct ItemFilter {
  std::string account;      // the account number, as typed
  std::string voucher;      // the beginning of the voucher number
  std::string outstanding;  // an amount as typed ("119,00"): items outstanding exactly that
};

class ItemPages {
 public:
  ItemPages(int personalKind, ItemOrder order, ItemFilter filter);
  // Appends up to `count` further items to `out`; false when the store
  // failed or the outstanding filter is no amount.
  bool ReadMore(int count, std::vector<OpenItem>& out);
  bool atEnd() const { return atEnd_; }

 private:
  bool Passes(const OpenItem& item) const;
  bool Continue(void* record, bool& found);
  int personalKind_;
  ItemOrder order_;
  std::string account_, voucher_;
  bool byOutstanding_ = false;
  Money outstanding_;
  bool filterValid_ = true;
  bool started_ = false;
  bool atEnd_ = false;
  std::uint32_t position_ = 0;
  long lastId_ = 0;
};

// Rows read per page: a screenful several times over.
inline constexpr int kItemPageRows = 200;

}  // namespace talvera::openitems
