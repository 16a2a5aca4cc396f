/*
 * Builds the open-item list into the report buffer through the template pair of the chosen order.
 * For each selected kind, ListBuilder reads all its items and then writes a title, the column
 * heads, one template line per item and the sums. account_ takes each line's figures and is folded
 * into group_ at an account subtotal or at the group's end. When printing, ReportPage counts the
 * lines used so that pages break with carried sums. A failed read clears the buffer and yields 0.
 */
#include "openitems/open_item_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/today.h"
#include "openitems/item_pages.h"
#include "openitems/item_text.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/report_page.h"

namespace talvera::openitems {
namespace {

constexpr int kColumns = 10;
constexpr int kHeaderLines = 3;

std::string Text(std::string_view utf8) { return Utf8ToCp1252(utf8); }

// The page number right-aligned in four characters, e.g. 7 gives "   7".
std::string PageText(int page) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", page);
  return text;
}

// The columns of message 3501 (headings) or 3502 (their underlines).
std::vector<std::string> Heads(int message) {
  std::vector<std::string> out;
  std::string text = MessageText(message).value_or("");
  std::size_t start = 0;
  // Splits on tabs, e.g. "A<tab>B" gives A, B and, after the resize, eight empty columns; a
  // trailing tab adds one more empty column.
  while (start <= text.size()) {
    std::size_t tab = text.find('\t', start);
    out.push_back(Text(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  out.resize(kColumns);
  return out;
}

struct Sums {
  Money outstanding, toPay, discount;
  void Add(const Sums& o) {
    outstanding = outstanding + o.outstanding;
    toPay = toPay + o.toPay;
    discount = discount + o.discount;
  }
};

class ListBuilder {
 public:
  explicit ListBuilder(const OpenItemListOptions& o)
      : o_(o), page_(o.linesPerPage), today_(TypedDate(DayToday().text).value_or("")) {}

  int Build() {
    // The order's value picks the templates, e.g. the account order (2) uses TQOPLIOBJ2 and
    // TQOPLITAB2.
    int variant = static_cast<int>(o_.order);
    std::string digit = std::to_string(variant);
    if (!BeginReport("TQOPLIOBJ" + digit, "TQOPLITAB" + digit)) return 0;
    AddEmptyLine();
    if (page_.Printing()) PageHeader();
    AddTextLine("\x61" + Text("Offene Posten per ") + DayToday().text);
    AddEmptyLine();
    page_.Count(2);
    for (int kind : {kKreditor, kDebitor}) {
      if (!(kind == kKreditor ? o_.kreditoren : o_.debitoren)) continue;
      if (!Group(kind)) return Fail();
    }
    if (page_.Printing()) AddPageBreak();
    EndReport();
    return TheReportBuffer().LineCount();
  }

 private:
  // Ending the report and clearing the buffer means a failed read leaves no lines behind and 0 is
  // returned.
  int Fail() {
    EndReport();
    TheReportBuffer().Clear();
    return 0;
  }

  void PageHeader() {
    page_.StartPage();
    AddEmptyLine();
    AddTextLine("\2Mandant: " + Text(CurrentMandant().companyName) + "\3\3\3\3\3\3\3\3\3Seite : " +
                PageText(page_.Page()));
    AddEmptyLine();
    page_.Count(kHeaderLines);
  }

  void ColumnHeads() {
    for (int message : {3501, 3502}) {
      std::vector<std::string> heads = Heads(message);
      for (int i = 0; i < kColumns; ++i) SetFieldSlot(i, heads[static_cast<std::size_t>(i)]);
      AddTemplateLine();
    }
    page_.Count(2);
  }

  void SumLine(const char* label, const Sums& s, unsigned char attributes = 0) {
    // The first byte carries the line's tab and attribute flags, e.g. kLineBold for a group sum.
    std::string line(1, static_cast<char>(kLineTabLeft | attributes));
    line += Text(label);
    line += "\2\2\2\2\3" + Text(ShownMoney(s.outstanding)) + "\3\3" + Text(ShownMoney(s.toPay)) + "\3" +
            Text(ShownMoney(s.discount));
    AddTextLine(line);
    page_.Count(1);
  }

  // Before a line: a full printed page ends with the sums so far, and the
  // next begins with its header, the column heads and the same sums.
  void BeforeLine() {
    // Breaks only when printing and fewer than two lines remain: with 60 lines per page and 58
    // used, 58 + 2 is not below 60, so the page ends. The carried sums add the open account to the
    // group.
    if (!page_.Printing() || page_.Used() + 2 < page_.LinesPerPage()) return;
    Sums carried = group_;
    carried.Add(account_);
    SumLine("Übertrag :", carried);
    AddPageBreak();
    PageHeader();
    ColumnHeads();
    SumLine("Übertrag :", carried);
  }

  void ItemLine(const OpenItem& i) {
    // The discount counts while its date has not passed.
    bool discountOpen = !i.discountAmount.IsZero() && SortedDate(today_) <= SortedDate(i.discountDate);
    // E.g. 100,00 outstanding with an open 2,00 discount gives 98,00 to pay; once the discount
    // date has passed, the amount to pay is 100,00 and the discount column is blank.
    Money discount = discountOpen ? i.discountAmount : Money();
    Money toPay = i.outstanding - discount;
    const std::string values[kColumns] = {
        TrimmedText(i.account),
        TrimmedText(i.voucherNo),
        TrimmedText(i.purpose),
        ShownDate(i.discountDate, false),
        ShownDate(i.dueDate, false),
        Text(ShownMoney(i.outstanding)),
        TrimmedText(i.taxRate),
        Text(ShownMoney(toPay)),
        discount.IsZero() ? std::string() : Text(ShownMoney(discount)),
        i.dunningLevel < 0 ? std::string("-") : std::to_string(i.dunningLevel)};
    // The page check comes before the line and the sums are added after it, so a carried sum never
    // includes the line that follows it.
    BeforeLine();
    for (int c = 0; c < kColumns; ++c) SetFieldSlot(c, values[c]);
    AddTemplateLine();
    page_.Count(1);
    account_.Add({i.outstanding, toPay, discount});
  }

  void CloseAccount() {
    BeforeLine();
    SumLine("Zwischensumme :", account_);
    AddEmptyLine();
    page_.Count(1);
    group_.Add(account_);
    account_ = {};
  }

  bool Group(int kind) {
    // Indexed by the ListOrder value: discount date, due date and account map to the item orders
    // of ItemPages.
    static constexpr ItemOrder kKeys[] = {ItemOrder::kDiscount, ItemOrder::kDue, ItemOrder::kAccount};
    ItemPages pages(kind, kKeys[static_cast<int>(o_.order)], {});
    std::vector<OpenItem> items;
    // All items are read before writing; any failed read ends the group with false.
    while (!pages.atEnd())
      if (!pages.ReadMore(kItemPageRows, items)) return false;
    // A group starts on a new page when its title, heads and first line
    // would not fit on this one.
    if (page_.Printing() && page_.Used() + 6 >= page_.LinesPerPage()) {
      AddPageBreak();
      PageHeader();
    }
    AddTextLine(std::string(1, static_cast<char>(kLineTabLeft | kLineBold)) +
                (kind == kKreditor ? "Kreditoren" : "Debitoren"));
    AddEmptyLine();
    page_.Count(2);
    ColumnHeads();
    group_ = account_ = {};
    // Only the account order writes subtotals; it relies on the items arriving grouped by account,
    // since a change of account between neighbours closes the subtotal.
    bool byAccount = o_.order == ListOrder::kAccount;
    for (std::size_t n = 0; n < items.size(); ++n) {
      ItemLine(items[n]);
      bool last = n + 1 == items.size();
      if (byAccount && (last || items[n + 1].account != items[n].account)) CloseAccount();
    }
    // In the date orders every line is still in account_ and moves into the group here; in the
    // account order account_ is already empty.
    group_.Add(account_);
    account_ = {};
    BeforeLine();
    SumLine(kind == kKreditor ? "Summe Kreditoren :" : "Summe Debitoren :", group_, kLineBold);
    AddEmptyLine();
    page_.Count(1);
    return true;
  }

  const OpenItemListOptions& o_;
  ReportPage page_;
  std::string today_;
  Sums group_, account_;
};

}  // namespace

int BuildOpenItemList(const OpenItemListOptions& options) { return ListBuilder(options).Build(); }

}  // namespace talvera::openitems
