// The open-item cards OPDEB and OPKRED: the items of the Debitoren or the
// Kreditoren in one of four orders, filtered by account, voucher and
// outstanding amount; the payment of the current item, the sums of the
// payments entered, and the settlement when the card is left.
//
// Opened from the menu the card puts its settlements into batch 14 or 15
// (message 170 asks first); opened from the entry dialog for one payment it
// settles that account at once, and the settlement takes the typed
// booking's place. Payments live in the card until then; the items are
// written only by the settlement.
#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

#include "openitems/item_pages.h"
#include "openitems/payment.h"
#include "posting/payment_followups.h"
#include "widgets/dialog_kit.h"
#include "widgets/paged_table_model.h"

class QTableView;

namespace talvera {

namespace opkartei {
enum : int {
  kSortDiscount = 101, kSortDue, kSortAccount, kSortVoucher,
  kFilterAccount = 111, kFilterVoucher, kFilterOutstanding, kFill, kList,
  kNew = 121, kDelete, kChange, kDun, kDunningMark, kEnd,
  kPayDate = 131, kPayDocument, kPayBank, kPayAmount, kPayDiscount,
  kShownAmount, kShownOutstanding, kShownRemainder,
  kBookingAmount = 141, kRest, kCount, kSum,
};
}

// The items of a card as table rows, read a page at a time; a row shows
// the payment entered on it.
class OpenItemListModel : public PagedTableModel<openitems::OpenItem, openitems::ItemPages> {
  Q_OBJECT
 public:
  OpenItemListModel(int personalKind, const openitems::PendingPayments& payments, QObject* parent);

  // Starts the list anew; false when the filter is no amount or the store failed.
  bool Fill(openitems::ItemOrder order, const openitems::ItemFilter& filter);
  // The same list read again, at least as many rows as before.
  bool Reload();
  void RowChanged(int row);
  const openitems::OpenItem& Item(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  int personalKind_;
  const openitems::PendingPayments& payments_;
  openitems::ItemOrder order_ = openitems::ItemOrder::kAccount;
  openitems::ItemFilter filter_;
};

struct OpenItemCardOptions {
  int personalKind = 8;      // 8 Debitoren, 4 Kreditoren
  // Opened from the entry dialog for this payment; empty account: from the menu.
  SettlementRequest payment;
  bool mayDun = true;        // the right "OPs mahnen"
};

class OpenItemCard : public TalviDialog {
  Q_OBJECT
 public:
  OpenItemCard(QWidget* parent, OpenItemCardOptions options);

  bool FillList();            // "&Liste"
  void SetSortOrder(openitems::ItemOrder order);
  bool SelectRow(int row);
  bool EnterPayment();        // "&Ok": the payment of the current item
  bool DeleteItem();          // "OP l&öschen"
  bool NewItem();             // "OP &neu..."
  bool ChangeItem();          // "OP &ändern..."
  bool Dun();                 // "&Mahnen..."
  bool DunningMark();         // "Mahnkennzi&ffer..."
  bool Leave();               // "OP-&Ende", Esc and the window's close

  OpenItemListModel* model() const { return model_; }
  const openitems::PendingPayments& payments() const { return payments_; }
  // The follow-up's answer for the entry dialog once the card is left.
  const FollowUpResult& result() const { return result_; }

 protected:
  bool Confirm() override { return EnterPayment(); }
  // Enter enters the payment; the card stays open.
  void accept() override { EnterPayment(); }
  void reject() override { Leave(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  void BuildPaymentArea();
  void BuildFooter();
  bool FromPostingDialog() const { return !options_.payment.account.empty(); }
  int CurrentRow() const;
  void ShowCurrentItem();
  void ProposeDiscount();
  void ShowSums();
  void UpdateButtons();
  bool SettleOnLeaving();

  OpenItemCardOptions options_;
  openitems::PendingPayments payments_;
  OpenItemListModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  openitems::ItemOrder order_ = openitems::ItemOrder::kAccount;
  std::vector<std::string> banks_;  // the accounts of the bank combo
  FollowUpResult result_;
  bool leaving_ = false;
};

// Opens the card for a payment of the entry dialog (the follow-up installed
// into posting/): the follow-up's answer when the card is left.
FollowUpResult OpenSettlementCard(const SettlementRequest& request, bool mayDun);

// The card with sample items, for the gallery.
QDialog* OpenItemCardSample(QWidget* parent);

}  // namespace talvera
