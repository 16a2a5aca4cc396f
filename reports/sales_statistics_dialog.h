// "UMSATZSTATISTIK": the sales statistics of the Debitoren or Kreditoren
// over a month, a quarter or the year, with the filters minimum turnover,
// country and postal-code area. Builds the report for the shell to show or
// print (RunEvaluation), with the chart of the ten largest turnovers.
#pragma once

#include "reports/evaluation_dialog.h"

namespace talvera {

namespace umsatzstatistik {
enum : int {
  kDebitoren = 461,
  kKreditoren = 462,
  kMinimum = 463,  // "&Mindestumsatz:"
  kCountry = 464,  // "&Land:"
  kPostalArea = 465,  // "&PLZ-Bereich:"
};
}

class SalesStatisticsDialog : public EvaluationDialog {
  Q_OBJECT
 public:
  explicit SalesStatisticsDialog(QWidget* parent);

 protected:
  bool Confirm() override;

 private:
  // The minimum in display form again when the field is left.
  void ReformatMinimum();
};

}  // namespace talvera
