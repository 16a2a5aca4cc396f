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

class KtoSalDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit KtoSalDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace abschluss {
enum : int { kYear = 161, kAssets = 371, kLiabilities = 372, kProfitAndLoss = 373 };
}

class AbschlussDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit AbschlussDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace ktoplan {
enum : int { kWithAddresses = 359 };
}

class KtoPlanDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit KtoPlanDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

namespace bucjou {
enum : int { kByPostingDate = 187, kByDocumentDate = 188 };
}

class BucJouDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit BucJouDialog(QWidget* parent);

 protected:
  bool Confirm() override;
};

// The dialogs filled with sample values, for the gallery of dialogs.
namespace gallery {
QDialog* SampleKtoSalDialog(QWidget* parent);
QDialog* SampleAbschlussDialog(QWidget* parent);
QDialog* SampleKtoPlanDialog(QWidget* parent);
QDialog* SampleBucJouDialog(QWidget* parent);
}  // namespace gallery

}  // namespace talvera
