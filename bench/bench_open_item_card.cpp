// bench-open-item-card: opening the Debitoren card over 100,000 open items.
//
//   bench-open-item-card [items]
//
// Prints "FIGURE <name> <value>" lines (seconds; target for the opening:
// below 0.2).
#include <stdlib.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <vector>

#include "core/layouts/open_item.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/today.h"
#include "openitems/open_item_card_dialog.h"
#include "recman/recman.h"
#include "small_mandant_root.h"

namespace {

using namespace talvera;
using Clock = std::chrono::steady_clock;
namespace op = layouts::open_item;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
void Figure(const char* name, double value) { std::printf("FIGURE %s %.4f\n", name, value); }

// Items of 1,000 customers, 100 each, over the year.
bool AddItems(int count) {
  std::vector<char> r(op::kLayout.recordLength);
  if (!Transaction(kBegin)) return false;
  for (int n = 0; n < count; ++n) {
    layouts::InitRecord(op::kLayout, r.data());
    char account[8], voucher[10], date[8];
    std::snprintf(account, sizeof account, "%7d", 10000 + n % 1000);
    std::snprintf(voucher, sizeof voucher, "AR%06d", n);
    std::snprintf(date, sizeof date, "46%02d%02d", 1 + n % 12, 1 + n % 28);
    layouts::SetNumber(r.data(), op::kId, n + 1);
    layouts::SetRawText(r.data(), op::kAccountNo, account);
    layouts::SetRawText(r.data(), op::kVoucherNo, voucher);
    for (const layouts::Field& f : {op::kValueDate, op::kDueDate, op::kDiscountDate}) layouts::SetRawText(r.data(), f, date);
    layouts::SetText(r.data(), op::kAccountName, "Kunde GmbH");
    for (const layouts::Field& f : {op::kAmount, op::kOutstanding, op::kRemainder})
      layouts::SetRawText(r.data(), f, "000001190,00");
    if (!Insert(r.data(), kSlotOpdebi)) return false;
  }
  return Transaction(kEnd);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("TALVERA_TODAY", "09.12.2026", 1);
  QApplication app(argc, argv);
  int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  MessageRecorder messages;
  ResetDayToday();
  SmallMandantRoot books;
  if (!books.Make("bench-open-item-card")) return 1;
  if (!OpenMainFiles() || !AddItems(count)) return 1;

  // Opening: the card built, shown and its first page listed. The first
  // opening also clears what older data left of unposted settlements (one
  // pass over the items); the later ones read only the first page.
  double first = 0, best = 1e9;
  int rows = 0;
  for (int run = 0; run < 4; ++run) {
    auto start = Clock::now();
    OpenItemCardOptions options;
    options.personalKind = 8;
    OpenItemCard card(nullptr, options);
    card.show();
    QApplication::processEvents();
    if (run == 0) first = Seconds(start);
    else best = std::min(best, Seconds(start));
    rows = card.model()->rowCount();
  }
  std::printf("%d Posten, %d Zeilen beim Öffnen gelesen\n", count, rows);
  Figure("open_item_card_first_open_s", first);
  Figure("open_item_card_open_s", best);
  CloseAll();
  recman::Shutdown();
  return 0;
}
