// The dialogs of cost accounting: "KOSTENSTELLENLISTE", "KOSTENSALDEN",
// "KOJOU" (the cost journal) and "KOSTENAUFTEILUNG". Each builds its report
// for the shell to show or print (RunEvaluation), with the chart of the
// cost centres' balances by month.
#pragma once

#include "costs/cost_report_page.h"
#include "reports/evaluation_dialog.h"

namespace talvera {

namespace kostenaufteilung {
enum : int { kAll = 471, kSingle = 472, kCentre = 473, kAllCostTypes = 474 };
}

// The lists of all cost centres: sorted by "KoSt.-Nummer" (preset) or "Kürzel".
class CostCentreOrderDialog : public EvaluationDialog {
 protected:
  using EvaluationDialog::EvaluationDialog;
  void AddCentreOrder();
};

class CostCentreListDialog : public CostCentreOrderDialog {
  Q_OBJECT
 public:
  explicit CostCentreListDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

class CostBalancesDialog : public CostCentreOrderDialog {
  Q_OBJECT
 public:
  explicit CostBalancesDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

class CostJournalDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit CostJournalDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

class CostAllocationDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit CostAllocationDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

}  // namespace talvera
