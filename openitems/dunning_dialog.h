// MAHNEN: today's dunning run, as the serial-letter file mahn.txt or as
// letters (one PDF file or the printer), with the letter text and fee of
// each level.
#pragma once

#include <string>

#include "openitems/dunning_letters.h"
#include "widgets/dialog_kit.h"

namespace talvera {

namespace mahnen {
enum : int { kLetterFile = 101, kPdf, kPrinter, kLevel, kText, kFee };
}

class DunningDialog : public TalviDialog {
  Q_OBJECT
 public:
  explicit DunningDialog(QWidget* parent);
  // Where the PDF goes: beside mahn.txt, named by today's date.
  std::string PdfPath() const;

 protected:
  bool Confirm() override;

 private:
  void ShowLevel(int level);
  void KeepLevel();
  bool WriteLetters(bool toPrinter);
  openitems::LetterTexts texts_;
  int shownLevel_ = 1;
};

}  // namespace talvera
