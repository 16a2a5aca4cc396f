/*
 * Tests the font, form settings and printer setup dialogs. Each test sets the dialog's controls by
 * their ids and calls accept() several times. After each call it checks the message numbers the
 * fixture collected in `messages_`, the dialog's result, and what it stored in the settings.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>

#include "print_fixture.h"
#include "reports/printer.h"
#include "reports/printer_dialogs.h"
#include "reports/report_kinds.h"

using namespace talvera;
using talvera::testing::PrintTest;

namespace {

// Each of the first four accepts is refused with one message, in this order: the unknown face, the
// empty size, size 11 and size 30. Only size 6 is accepted.
TEST_F(PrintTest, SchriftChecksFaceAndWidthThenStoresTheKindsFont) {
  PrintFontDialog dialog(nullptr, kReportJournal);
  dialog.Combo(schrift::kFace)->setCurrentText("Keine Schrift");
  dialog.accept();
  dialog.Combo(schrift::kFace)->setCurrentText(DefaultPrintFace());
  dialog.Combo(schrift::kSize)->setCurrentText("");
  dialog.accept();
  dialog.Combo(schrift::kSize)->setCurrentText("11");
  dialog.accept();
  dialog.Combo(schrift::kSize)->setCurrentText("30");  // 137 columns at 30 pt: no
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{37, 5, 38, 49}));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  dialog.Combo(schrift::kSize)->setCurrentText("6");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The journal kind's font is read back under the name "Buchungsjournal".
  ReportFont stored = ReadReportFont("Buchungsjournal");
  EXPECT_EQ(stored.face, DefaultPrintFace().toStdString());
  EXPECT_EQ(stored.size, 6);
}

// A shift right of -5,5 mm passes, but a shift down of 10,5 mm is refused with 757, and focus
// moves to that field.
TEST_F(PrintTest, FormularEinstRefusesShiftsBeyondTenMillimetres) {
  FormSettingsDialog dialog(nullptr);
  dialog.Combo(formulareinst::kFace)->setCurrentText(DefaultPrintFace());
  dialog.Edit(formulareinst::kShiftRight)->setText("-5,5");
  dialog.Edit(formulareinst::kShiftDown)->setText("10,5");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{757});
  EXPECT_EQ(messages_.focused, std::vector<int>{formulareinst::kShiftDown});
  dialog.Edit(formulareinst::kShiftDown)->setText("2");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The shifts are stored as ten times the millimetres typed: "-5,5" becomes "-55" and "2" becomes
  // "20".
  EXPECT_EQ(ReadSetting("FormOffX"), "-55");
  EXPECT_EQ(ReadSetting("FormOffY"), "20");
  // No size was typed, so the 12 stored is the size the dialog opened with.
  EXPECT_EQ(ReadReportFont("Formularausdruck").size, 12);
}

// An unknown queue name is refused with 1 and an empty choice with 5. A PDF file given in setting
// form is accepted.
TEST_F(PrintTest, DrueinChoosesThePdfFileAndRefusesUnknownQueues) {
  PrinterSetupDialog dialog(nullptr, [](QPrinter*) {});
  QListWidget* printers = dialog.List(druein::kPrinters);
  ASSERT_GE(printers->count(), 1);  // the PDF file is always offered
  dialog.Edit(druein::kChosen)->setText("kein-solcher-drucker");
  dialog.accept();
  dialog.Edit(druein::kChosen)->setText("");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), (std::vector<int>{1, 5}));

  std::string other = dir_ / "anders.pdf";
  // The chosen field takes the raw setting text that `PrinterSettingForPdf` builds.
  dialog.Edit(druein::kChosen)->setText(QString::fromStdString(PrinterSettingForPdf(other)));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ReadSetting("Drucker"), PrinterSettingForPdf(other));
  ASSERT_NE(CurrentPrinter(), nullptr);
  // Accepting also switches the current printer, which now writes to the chosen file.
  EXPECT_EQ(CurrentPrinter()->outputFileName().toStdString(), other);
}

// The PDF printer was shown as the raw setting "PDF-Datei,/long/path/...", cut off.
TEST_F(PrintTest, DrueinShowsThePdfPrinterByItsFileName) {
  std::string file = dir_ / "ausdruck.pdf";
  CurrentSettings().drucker = PrinterSettingForPdf(file);
  PrinterSetupDialog dialog(nullptr, [](QPrinter*) {});
  // The field shows only the file name after "PDF-Datei: ", not the full path.
  EXPECT_EQ(dialog.Edit(druein::kChosen)->text(), "PDF-Datei: ausdruck.pdf");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Accepting the display text unchanged still stores the full setting, not the text shown.
  EXPECT_EQ(ReadSetting("Drucker"), PrinterSettingForPdf(file));
}

}  // namespace
