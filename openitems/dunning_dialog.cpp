/*
 * Runs the MAHNEN dialog. The user picks the serial-letter file, one PDF or the printer, and edits
 * each level's letter text and fee, which texts_ holds while the level combo switches between
 * them. On confirm the edited texts are saved for the Mandant first. The file route then hands the
 * whole run to WriteDunningLetters. The PDF and printer routes collect the letters and draw them,
 * and only after a successful draw raise the levels of every item the letters list.
 */
#include "openitems/dunning_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>

#include <filesystem>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/today.h"
#include "openitems/dunning.h"
#include "openitems/dunning_letter_print.h"
#include "openitems/item_text.h"
#include "reports/printer.h"

namespace talvera {

using namespace mahnen;

namespace {
// Turns today's shown date into the typed form the store compares with; a date that cannot be read
// back yields an empty string.
std::string TodayDate() { return openitems::TypedDate(DayToday().text).value_or(""); }
}  // namespace

DunningDialog::DunningDialog(QWidget* parent) : TalviDialog(parent, "MAHNEN", "MAHNEN"), texts_(openitems::CurrentLetterTexts()) {
  AddRadio(kLetterFile, "&Serienbriefdatei (mahn.txt)")->setChecked(true);
  AddRadio(kPdf, "Mahnbriefe als &PDF-Datei");
  AddRadio(kPrinter, "Mahnbriefe an den &Drucker");
  // The printer choice stays disabled when no printer is set up, since WriteLetters cannot print
  // without one.
  EnableField(kPrinter, CurrentPrinter() != nullptr);
  BeginGroup("Mahnbriefe");
  QComboBox* level = AddCombo(kLevel, "&Stufe:", false);
  for (const char* l : {"1 (Zahlungserinnerung)", "2 (2. Mahnung)", "3 (3. Mahnung)"}) level->addItem(QString::fromUtf8(l));
  auto* text = Register(kText, new QPlainTextEdit(this));
  text->setMinimumSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 7);
  form_->addRow("&Text:", text);
  AddEdit(kFee, "&Gebühr:", 12);
  EndGroup();
  AddButtons();
  // Level 1 is shown first to match the combo's first entry; shownLevel_ records which slot of
  // texts_ the text and fee fields belong to.
  ShowLevel(1);
  // The edited text and fee go back into the old level's slot before the new level is loaded;
  // combo index 0 is level 1.
  connect(level, &QComboBox::activated, this, [this](int index) {
    KeepLevel();
    ShowLevel(index + 1);
  });
}

std::string DunningDialog::PdfPath() const {
  std::filesystem::path file = openitems::DunningFilePath();
  std::string today = openitems::ShownDate(TodayDate());  // DD.MM.YYYY
  // Turns DD.MM.YYYY into YYYY-MM-DD so the PDF names sort by date; a date of any other length is
  // used as it is.
  std::string stamp = today.size() == 10 ? today.substr(6, 4) + "-" + today.substr(3, 2) + "-" + today.substr(0, 2) : today;
  return (file.parent_path() / ("Mahnungen-" + stamp + ".pdf")).string();
}

void DunningDialog::ShowLevel(int level) {
  shownLevel_ = level;
  // level must be 1..3, as it indexes the three-slot arrays of texts_.
  findChild<QPlainTextEdit*>(ControlName(kText))->setPlainText(QString::fromStdString(texts_.text[level - 1]));
  Money fee = texts_.fee[level - 1];
  // A zero fee shows as an empty field.
  SetFieldText(kFee, fee.IsZero() ? "" : openitems::ShownMoney(fee));
}

void DunningDialog::KeepLevel() {
  texts_.text[shownLevel_ - 1] = findChild<QPlainTextEdit*>(ControlName(kText))->toPlainText().toStdString();
  // An empty or unreadable fee is kept as zero.
  texts_.fee[shownLevel_ - 1] = openitems::TypedMoney(FieldText(kFee), false).value_or(Money());
}

bool DunningDialog::WriteLetters(bool toPrinter) {
  std::string today = TodayDate();
  std::vector<openitems::DunningLetter> letters;
  // A store failure ends the run with nothing drawn and nothing raised.
  if (!openitems::CollectDunningLetters(today, letters)) return false;
  if (letters.empty()) {
    ShowMessage(msg::kNothingToDun);
    return true;
  }
  openitems::LetterSender sender = openitems::CurrentSender();
  // The letters print the date as it is shown, while collecting and raising use the typed form.
  std::string shownToday = DayToday().text;
  bool written = false;
  std::string where;
  if (toPrinter) {
    QPrinter* printer = CurrentPrinter();
    written = printer && DrawDunningLetters(*printer, letters, sender, shownToday);
    where = "an den Drucker gegeben";
  } else {
    where = "in " + PdfPath() + " geschrieben";
    written = WriteDunningLettersPdf(PdfPath(), letters, sender, shownToday);
  }
  if (!written) {
    ShowTextBox("Die Mahnbriefe können nicht erstellt werden!", kProductName, BoxStyle::kExclamationOk);
    return false;
  }
  // The levels rise only now that the letters exist.
  std::vector<openitems::DueItem> due;
  // The due items of all letters are gathered so that one RaiseDunningLevels call raises them all
  // in a single transaction.
  for (const openitems::DunningLetter& l : letters) due.insert(due.end(), l.due.begin(), l.due.end());
  if (!openitems::RaiseDunningLevels(due, today)) return false;
  ShowTextBox(std::to_string(letters.size()) + " Mahnbrief(e) " + where + ".", kProductName, BoxStyle::kInfoOk);
  return true;
}

bool DunningDialog::Confirm() {
  // The level on screen is stored into texts_ and saved before any letter is built, because
  // CollectDunningLetters reads the texts back through CurrentLetterTexts.
  KeepLevel();
  openitems::SaveLetterTexts(texts_);
  if (Checked(kLetterFile)) {
    // A false answer to the message about where the file goes ends the confirm without writing.
    if (!ShowMessage(msg::kDunningFileWhere)) return false;
    // The message number the run returns is shown, and Confirm succeeds whatever that number is.
    ShowMessage(openitems::WriteDunningLetters(openitems::DunningRunFor(TodayDate())));
    return true;
  }
  return WriteLetters(Checked(kPrinter));
}

}  // namespace talvera
