// The dialogs of the account lists: "KTOSAL" (trial balance), "ABSCHLUSS"
// (main closing overview), "KTOPLAN" (chart of accounts) and "BUCJOU"
// (posting journal). Each builds a report for the shell to show or print
// (RunEvaluation).
#pragma once

#include <vector>

#include "reports/evaluation_dialog.h"

namespace talvera {

namespace ktosal {
enum : int { kDate = 160, kWithUnposted = 359 };
}

class TrialBalanceDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit TrialBalanceDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace abschluss {
enum : int { kYear = 161, kAssets = 371, kLiabilities = 372, kProfitAndLoss = 373 };
}

class ClosingOverviewDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit ClosingOverviewDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace ktoplan {
enum : int { kWithAddresses = 359 };
}

class ChartOfAccountsDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit ChartOfAccountsDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace bucjou {
enum : int { kByPostingDate = 187, kByDocumentDate = 188 };
}

class PostingJournalDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit PostingJournalDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

// The dialogs filled with sample values, for the gallery of dialogs.
namespace gallery {
QDialog* SampleTrialBalanceDialog(QWidget* parent);
QDialog* SampleClosingOverviewDialog(QWidget* parent);
QDialog* SampleChartOfAccountsDialog(QWidget* parent);
QDialog* SamplePostingJournalDialog(QWidget* parent);
}  // namespace gallery

}  // namespace talvera
