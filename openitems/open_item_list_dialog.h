// OPLISTE: the open-item list of the Kreditoren and/or the Debitoren, and
// OPABGLEICH: the accounts whose balance differs from their items, each
// reconciled by one new item.
#pragma once

#include <vector>

#include "openitems/reconcile.h"
#include "reports/evaluation_dialog.h"

namespace talvera {

namespace opliste {
enum : int { kByDiscountDate = 101, kByDueDate, kByAccount };
}

class OpenItemListDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit OpenItemListDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace opabgleich {
enum : int { kDebitoren = 101, kKreditoren, kList, kReconcile };
}

class ItemReconciliationDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit ItemReconciliationDialog(QWidget* parent);
  // Lists the differing accounts of the chosen kind; message 539 when none.
  bool FillList();
  // "&Abgleichen": the selected account gets its reconciling item.
  bool ReconcileSelected();

 protected:
  bool Confirm() override { return true; }

 private:
  int Kind() const;
  std::vector<openitems::ItemDifference> differences_;
};

}  // namespace talvera
