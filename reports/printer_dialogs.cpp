/*
 * Builds the three print-settings dialogs on TalviDialog: the printer, the print font of one
 * report kind, and the face and shift of printed forms. Each constructor fills its fields from the
 * current settings. Each Confirm checks the entries, shows a message and returns false on a bad
 * one, and otherwise writes the setting both in memory and to the settings store. The printer
 * dialog holds its PDF entry in two shapes, the full setting in pdfSetting_ and the short text in
 * pdfShown_, and maps the shown text back before parsing. The font dialog measures the chosen font
 * on the current printer to refuse a size whose line is too short for the kind.
 */
#include "reports/printer_dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "core/form_buffer.h"
#include "reports/printer.h"
#include "reports/printer_setting.h"
#include "reports/report_kinds.h"
#include "reports/report_state.h"
#include "widgets/font_choice.h"

namespace talvera {
namespace {

// The form font size in points, used for the sample and stored with the chosen face; the form
// dialog offers no size field of its own.
constexpr int kFormFontSize = 12;
constexpr char kSampleText[] = "AaBbYyZz012";
// Sizes offered in the font dialog's size box; since Qt scales every face, one list serves all
// faces.
const int kScalableSizes[] = {6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 24, 30};

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString DefaultPdfPath() { return QDir::homePath() + "/talvera-druck.pdf"; }

// The PDF entry as the list and the field show it.
std::string PdfSetting(const PrinterChoice& current) {
  // A PDF setting with a path keeps that path; a queue, no setting or the file-per-report PDF mode
  // (empty path) all offer the default file, so the list always shows a PDF entry with a concrete
  // path.
  QString path = current.pdf && !current.pdfPath.empty() ? Q(current.pdfPath) : DefaultPdfPath();
  return PrinterSettingForPdf(path.toStdString());
}

// The label's object name comes from `id`, as for the dialog's other registered controls.
QLabel* AddSample(TalviDialog* dialog, QFormLayout* form, int id) {
  auto* sample = new QLabel(kSampleText, dialog);
  sample->setObjectName(ControlName(id));
  form->addRow("Muster:", sample);
  return sample;
}

}  // namespace

// The comparison is exact and case-sensitive, so only these three spellings are dropped.
QStringList PrintFaces() {
  QStringList faces;
  for (const QString& family : FontFamilies())
    if (family != "Modern" && family != "Script" && family != "Roman") faces << family;
  return faces;
}

// ---- DRUEIN --------------------------------------------------------------

PrinterSetupDialog::PrinterSetupDialog(QWidget* parent, std::function<void(QPrinter*)> setUp)
    : TalviDialog(parent, "DRUEIN", "Drucker einrichten"), setUp_(std::move(setUp)) {
  using namespace druein;
  // Only the "Drucker" setting is read, not the fallbacks OpenPrinter tries, so without that
  // setting the field starts empty.
  PrinterChoice current = ParsePrinterSetting(CurrentSettings().drucker);
  QListWidget* list = AddList(kPrinters, "&Drucker:");
  // Installed queues come first and the PDF entry last; its tooltip gives the full path because
  // the entry shows only the file name.
  for (const QString& name : QPrinterInfo::availablePrinterNames()) list->addItem(name);
  ShowPdfEntry(PdfSetting(current));
  list->addItem(pdfShown_);
  list->item(list->count() - 1)->setToolTip(Q(ParsePrinterSetting(pdfSetting_).pdfPath));
  QLineEdit* chosen = AddEdit(kChosen, "Aktueller Drucker:", 259);
  chosen->setText(current.pdf ? pdfShown_ : Q(current.queue));
  // A single click copies the entry into the field; a double click also closes the dialog through
  // accept().
  connect(list, &QListWidget::itemClicked, this,
          [chosen](QListWidgetItem* item) { chosen->setText(item->text()); });
  connect(list, &QListWidget::itemDoubleClicked, this, [this, chosen](QListWidgetItem* item) {
    chosen->setText(item->text());
    accept();
  });
  auto* setUpButton = Register(kSetUp, new QPushButton("Einrichten...", this));
  connect(setUpButton, &QPushButton::clicked, this, &PrinterSetupDialog::SetUpPrinter);
  form_->addRow(setUpButton);
  AddButtons();
}

// The PDF file printer is shown as "PDF-Datei: <file name>"; the setting
// keeps the whole path.
void PrinterSetupDialog::ShowPdfEntry(const std::string& setting) {
  // Example: "PDF-Datei,/home/u/a.pdf" is kept whole in pdfSetting_ and shown as "PDF-Datei:
  // a.pdf".
  pdfSetting_ = setting;
  QString path = Q(ParsePrinterSetting(setting).pdfPath);
  pdfShown_ = QString("%1: %2").arg(kPdfPrinterName, QFileInfo(path).fileName());
}

bool PrinterSetupDialog::StoreChoice() {
  using namespace druein;
  std::string text = FieldText(kChosen);
  // The short PDF text is swapped for the stored setting so its path comes back; any other text is
  // parsed as typed, so a queue name or "PDF-Datei,<path>" typed by hand works too.
  if (Q(text) == pdfShown_) text = pdfSetting_;
  PrinterChoice choice = ParsePrinterSetting(text);
  // "PDF-Datei" without a path is refused here, so the file-per-report mode cannot be chosen in
  // this dialog.
  if (choice.Empty() || (choice.pdf && choice.pdfPath.empty())) {
    ShowMessage(msg::kChooseFirst, kChosen);
    return false;
  }
  // A queue that is not installed would leave the program without a printer.
  if (!choice.pdf && QPrinterInfo::printerInfo(Q(choice.queue)).isNull()) {
    ShowMessage(msg::kChooseFromList, kPrinters);
    return false;
  }
  // The setting is written again in its canonical form: a typed "Laser,foo" is stored as
  // "Laser,CUPS,".
  std::string setting =
      choice.pdf ? PrinterSettingForPdf(choice.pdfPath) : PrinterSettingForQueue(choice.queue);
  // The in-memory settings change first, because OpenPrinter reads the printer from them.
  CurrentSettings().drucker = setting;
  WriteSetting("Drucker", setting);
  return true;
}

void PrinterSetupDialog::SetUpPrinter() {
  // The choice is stored and written before set-up, so it stays stored even when the dialog is
  // later cancelled.
  if (!StoreChoice()) return;
  QPrinter* printer = OpenPrinter();
  if (!printer) return;
  if (setUp_) {
    setUp_(printer);
    return;
  }
  // For the PDF printer the set-up is a file choice starting at its current file; a chosen path
  // becomes the shown entry and the field, is stored, and the printer is reopened to write there.
  // Cancelling keeps the old file.
  if (printer->outputFormat() == QPrinter::PdfFormat) {
    QString path = QFileDialog::getSaveFileName(this, "PDF-Datei", printer->outputFileName(),
                                                "PDF (*.pdf)");
    if (path.isEmpty()) return;
    ShowPdfEntry(PrinterSettingForPdf(path.toStdString()));
    Edit(druein::kChosen)->setText(pdfShown_);
    if (StoreChoice()) OpenPrinter();
    return;
  }
  // For a queue the print dialog edits the opened QPrinter itself; its result is not used.
  QPrintDialog dialog(printer, this);
  dialog.exec();
}

bool PrinterSetupDialog::Confirm() {
  if (!StoreChoice()) return false;
  // Returns true even when no printer opens: the setting stays written and only a message is
  // shown.
  if (!OpenPrinter()) ShowMessage(msg::kNoPrinter);
  return true;
}

// ---- SCHRIFT -------------------------------------------------------------

PrintFontDialog::PrintFontDialog(QWidget* parent, int kind)
    : TalviDialog(parent, "SCHRIFT", "Schriftart"), kind_(kind) {
  using namespace schrift;
  // The help context depends on whether the kind is the list-box printout.
  setProperty("helpContext", kind == kReportListBox ? 3300 : 1114);
  auto* printer = Register(kPrinter, new QLabel(Q(CurrentPrinterName()), this));
  form_->addRow("Drucker:", printer);
  QComboBox* face = AddCombo(kFace, "&Schriftart:", true);
  face->addItems(PrintFaces());
  // Qt prints every face at any size, as a scaling printer does.
  QComboBox* size = AddCombo(kSize, "&Größe:", true);
  for (int points : kScalableSizes) size->addItem(QString::number(points));
  QLabel* sample = AddSample(this, form_, kSample);
  AddButtons();

  // Starts from the configured face, else the default face; the size stays blank when none is
  // configured.
  ReportFont configured = ReadReportFont(ReportTitle(kind));
  face->setCurrentText(configured.face.empty() ? DefaultPrintFace() : Q(configured.face));
  size->setCurrentText(configured.size > 0 ? QString::number(configured.size) : QString());
  // The sample is redrawn on every change of face or size.
  auto show = [sample, face, size] { ShowFontSample(sample, face, size); };
  connect(face, &QComboBox::currentTextChanged, this, show);
  connect(size, &QComboBox::currentTextChanged, this, show);
  show();
}

bool PrintFontDialog::Confirm() {
  using namespace schrift;
  QComboBox* face = Combo(kFace);
  QComboBox* size = Combo(kSize);
  if (!CheckFontChoice(face, kFace, size, kSize, SizeRule::kListedWhenChoice)) return false;
  if (!CurrentPrinter()) {
    ShowMessage(msg::kNoPrinter);
    return false;
  }
  std::string faceText = face->currentText().toStdString();
  int points = size->currentText().toInt();
  // TryPrintFont measures the font at size + 0.5 points and returns the characters that fit on a
  // printer line; fewer than the kind's printer width (137 for Buchungsjournal) refuse the font. A
  // size toInt cannot read is 0 and yields 0 characters, which passes only for kinds of width 0.
  if (TryPrintFont(faceText, points) < ReportPrinterWidth(kind_)) {
    ShowMessage(msg::kFontTooLarge, kSize);
    return false;
  }
  // Stored under the kind's title, where SelectPrintFont reads it.
  WriteReportFont(ReportTitle(kind_), faceText, points);
  return true;
}

void ChooseReportFont(QWidget* parent, int kind) {
  const ReportState& report = CurrentReport();
  // While the current report is printing the dialog does not open at all.
  if (report.printing) {
    ShowMessage(msg::kStillPrinting);
    return;
  }
  PrintFontDialog dialog(parent, kind);
  dialog.exec();
}

// ---- FORMULAREINST -------------------------------------------------------

FormSettingsDialog::FormSettingsDialog(QWidget* parent)
    : TalviDialog(parent, "FORMULAREINST", "Formulareinstellungen") {
  using namespace formulareinst;
  setProperty("helpContext", 10018);
  const Settings& s = CurrentSettings();
  QComboBox* face = AddCombo(kFace, "&Schriftart:", true);
  face->addItems(PrintFaces());
  // Only the face is shown; the form size is always kFormFontSize.
  face->setCurrentText(Q(ReadReportFont(ReportTitle(kReportForm)).face));
  QLabel* sample = AddSample(this, form_, kSample);
  AddEdit(kShiftRight, "Verschiebung nach &rechts (mm):", 4)->setText(Q(FormatFormOffset(s.formOffX)));
  AddEdit(kShiftDown, "Verschiebung nach &unten (mm):", 4)->setText(Q(FormatFormOffset(s.formOffY)));
  AddButtons();
  // Unlike the font dialog, the sample is neither measured on the printer nor sized by the user.
  auto show = [sample, face] {
    QFont font(face->currentText());
    font.setPointSize(kFormFontSize);
    sample->setFont(font);
  };
  connect(face, &QComboBox::currentTextChanged, this, show);
  show();
}

bool FormSettingsDialog::Confirm() {
  using namespace formulareinst;
  QComboBox* face = Combo(kFace);
  // The comma expression shows the message, then returns false.
  if (face->currentText().trimmed().isEmpty()) return ShowMessage(msg::kChooseFirst, kFace), false;
  // The face must be one of the listed faces; MatchFixedString compares without regard to case.
  if (face->findText(face->currentText(), Qt::MatchFixedString) < 0)
    return ShowMessage(msg::kBadFontFace, kFace), false;
  // Both shifts are parsed before anything is written, so a bad second value leaves every setting
  // unchanged.
  int shift[2] = {0, 0};
  const int ids[2] = {kShiftRight, kShiftDown};
  for (int i = 0; i < 2; ++i)
    if (!ParseFormOffset(FieldText(ids[i]), &shift[i]))
      return ShowMessage(msg::kBadPrintOffset, ids[i]), false;
  WriteReportFont(ReportTitle(kReportForm), face->currentText().toStdString(), kFormFontSize);
  Settings& s = CurrentSettings();
  s.formOffX = shift[0];
  s.formOffY = shift[1];
  WriteNumberSetting("FormOffX", s.formOffX);
  WriteNumberSetting("FormOffY", s.formOffY);
  return true;
}

}  // namespace talvera
