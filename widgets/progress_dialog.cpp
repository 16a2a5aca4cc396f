/*
 * Builds the progress window from a static per-kind Layout: headings, an optional step line,
 * counters, an optional bar and an optional cancel button, each registered under a control id. The
 * run calls Started, then ShowStep, ShowCounter and Advanced as it goes. Started always pumps the
 * event loop, and Advanced pumps it at most once per kEventIntervalMs. That pumping is where a
 * cancel click or Esc gets through to set cancelled_, after which Advanced returns false.
 * ProgressSample builds one pre-filled window per kind.
 */
#include "widgets/progress_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "widgets/dialog_look.h"

namespace talvera {
namespace {

using namespace progressids;

// Events are handled at most this often while a run reports its steps:
// often enough for "Abbrechen", seldom enough not to slow an import down.
constexpr int kEventIntervalMs = 50;

// The headings get consecutive ids from kHeading1 and the counters from kCounter1; resource and
// title go to the TalviDialog base.
struct Layout {
  const char* resource;
  const char* title;
  std::vector<const char*> headings;  // one may hold "%s" for the argument
  const char* headingDefault;         // the "%s" heading without an argument
  int stepId;                         // 0: no step line
  std::vector<const char*> counters;
  int barId;                          // 0: no bar
  bool cancel;
};

// The statics are built on the first call and returned by reference, so their string pointers stay
// valid. A value outside the enum falls back to kImport.
const Layout& LayoutOf(ProgressKind kind) {
  static const Layout kImport{"IMPINFO", "Datenimport", {"Die Daten werden nun importiert..."}, nullptr,
                              0, {"Satz Nr.:", "Fehlerhaft:"}, 0, true};
  static const Layout kTransfers{"EXPINFO", "Überweisungen exportieren", {"Ihre Überweisungen", "werden nun exportiert."},
                                 nullptr, 0, {}, kBar, true};
  static const Layout kDatev{"DATEVINFO", "DATEV-Export", {"Die Daten werden", "nun exportiert."}, nullptr,
                             kStep, {}, kBar, true};
  // The year change is done whole or not at all; it cannot be stopped halfway.
  static const Layout kYear{"MAKINGJW", "Jahreswechsel", {"Jahreswechsel auf das Geschäftsjahr %s"},
                            "Der Jahreswechsel wird durchgeführt...", kStep, {}, kBar, false};
  static const Layout kReorg{"REORGINFO", "Salden reorganisieren", {"Es werden reorganisiert:"}, nullptr,
                             kStep, {"Beleg-Nr.:"}, kBar, true};
  static const Layout kVersion2{"SKIMPINFO", "Import aus Version 2.0", {"Die Daten werden nun importiert..."},
                                nullptr, kStep, {"Kontonummer:"}, 0, true};
  static const Layout kCopy{"TQCOPY", "Daten kopieren", {"%s"}, "Die Daten werden nun kopiert...", kStep,
                            {"Diskette Nr.:"}, kBar, true};
  static const Layout kAudit{"Z3INFO", "Datenexport für die Betriebsprüfung", {"Die Daten werden", "nun exportiert."},
                             nullptr, kStep, {}, kBar, true};
  static const Layout kChain{"KETTEPRUEF", "Journal prüfen", {"Die Hash-Kette des Journals wird geprüft..."},
                             nullptr, kStep, {}, kBar, true};
  // Ids 101 and 102 are the same numbers as kHeading1 and kHeading2, but this layout has no
  // headings, so they do not clash.
  static const Layout kBatch{"ABORTUEBER", "Stapelbuchungen übernehmen", {}, nullptr, 101, {}, 102, true};
  switch (kind) {
    case ProgressKind::kImport: return kImport;
    case ProgressKind::kTransferExport: return kTransfers;
    case ProgressKind::kDatevExport: return kDatev;
    case ProgressKind::kYearChange: return kYear;
    case ProgressKind::kBalanceReorganisation: return kReorg;
    case ProgressKind::kVersion2Import: return kVersion2;
    case ProgressKind::kCopy: return kCopy;
    case ProgressKind::kBatchRun: return kBatch;
    case ProgressKind::kAuditExport: return kAudit;
    case ProgressKind::kChainCheck: return kChain;
  }
  return kImport;
}

// A heading without "%s" is used unchanged. For kYear with "2027" the result is "Jahreswechsel auf
// das Geschäftsjahr 2027"; with an empty argument it is the layout's default text. If a layout has
// no default, "%s" is simply replaced by the empty argument.
QString HeadingText(const Layout& layout, const char* heading, const std::string& argument) {
  QString text = QString::fromUtf8(heading);
  if (!text.contains("%s")) return text;
  if (argument.empty() && layout.headingDefault) return QString::fromUtf8(layout.headingDefault);
  return text.replace("%s", QString::fromStdString(argument));
}

}  // namespace

// LayoutOf is called again in the initializer because the base constructor needs the resource and
// title before the body runs; the lookup only returns a static.
ProgressDialog::ProgressDialog(QWidget* parent, ProgressKind kind, const std::string& argument)
    : TalviDialog(parent, LayoutOf(kind).resource, QString::fromUtf8(LayoutOf(kind).title)) {
  const Layout& layout = LayoutOf(kind);
  setWindowModality(Qt::ApplicationModal);
  // Each heading and the step line is at least 40 average characters wide.
  const int width = fontMetrics().averageCharWidth() * 40;
  int headingId = kHeading1;
  for (const char* heading : layout.headings) {
    auto* label = Register(headingId++, new QLabel(HeadingText(layout, heading, argument), this));
    label->setMinimumWidth(width);
    form_->addRow(label);
  }
  if (layout.stepId) {
    step_ = Register(layout.stepId, new QLabel(this));
    step_->setMinimumWidth(width);
    form_->addRow(step_);
  }
  int counterId = kCounter1;
  for (const char* counter : layout.counters) {
    auto* value = Register(counterId, new QLabel("0", this));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->addRow(QString::fromUtf8(counter), value);
    // counterIds_ maps a ShowCounter index to a control id: index 0 goes to 104 (kCounter1) and
    // index 1 to 105.
    counterIds_.push_back(counterId++);
  }
  if (layout.barId) {
    bar_ = Register(layout.barId, new QProgressBar(this));
    // The bar sits at 0 of 1 until Started sets the real range.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    form_->addRow(bar_);
  }
  if (layout.cancel) {
    auto* box = new QDialogButtonBox(this);
    cancel_ = Register(kIdCancelButton, AddStandardButton(box, QDialogButtonBox::Cancel, QDialogButtonBox::RejectRole, true));
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    outer_->addWidget(box);
  }
  // The timer starts here, so the first Advanced measures its interval from construction.
  sinceEvents_.start();
}

void ProgressDialog::Cancel() {
  cancelled_ = true;
  if (cancel_) cancel_->setEnabled(false);  // pressed once is enough; the run ends after its step
}

// Without a cancel button, Esc and the close button do nothing. With one, they only mark the run
// as cancelled; the base reject is never called, so the window stays open.
void ProgressDialog::reject() {
  if (cancel_) Cancel();
}

void ProgressDialog::HandleEvents(bool now) {
  // Started passes now=true and always pumps; Advanced pumps only after 50 ms have passed since
  // the last pump.
  if (!now && sinceEvents_.elapsed() < kEventIntervalMs) return;
  QApplication::processEvents();
  sinceEvents_.restart();
}

void ProgressDialog::Started(long total) {
  if (bar_) {
    // Without a known total the bar only shows that something happens.
    bar_->setRange(0, static_cast<int>(std::clamp<long>(total, 0, INT_MAX)));
    bar_->setValue(0);
  }
  HandleEvents(true);
}

void ProgressDialog::ShowStep(std::string_view text) {
  // The explicit length is needed because a string_view need not be null-terminated.
  if (step_) step_->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void ProgressDialog::ShowCounter(int index, std::string_view value) {
  // An index the layout has no counter for is ignored; for example, index 1 does nothing in
  // REORGINFO, which has a single counter.
  if (index < 0 || index >= static_cast<int>(counterIds_.size())) return;
  SetFieldText(counterIds_[index], value);
}

bool ProgressDialog::Advanced(long done) {
  // In busy mode (maximum 0) the value is left alone. Otherwise done is clamped, so Started(400)
  // followed by Advanced(100) shows 100 of 400.
  if (bar_ && bar_->maximum() > 0) bar_->setValue(static_cast<int>(std::clamp<long>(done, 0, bar_->maximum())));
  HandleEvents(false);
  // The result is false from the first cancel on; stopping is up to the run.
  return !cancelled_;
}

// The argument fills the "%s" headings of kYearChange and kCopy. The bar is left at 100 of 400.
QDialog* ProgressSample(QWidget* parent, ProgressKind kind) {
  std::string argument = kind == ProgressKind::kYearChange ? "2027"
                         : kind == ProgressKind::kCopy    ? "Die Daten werden nun gesichert..."
                                                          : "";
  auto* dialog = new ProgressDialog(parent, kind, argument);
  // This overrides the application modality set in the constructor, so the gallery can show
  // several samples at once.
  dialog->setWindowModality(Qt::NonModal);
  dialog->Started(400);
  switch (kind) {
    case ProgressKind::kImport:
      dialog->ShowCounter(0, "1250");
      dialog->ShowCounter(1, "3");
      break;
    case ProgressKind::kDatevExport: dialog->ShowStep("Buchungen (DE001)"); break;
    case ProgressKind::kYearChange: dialog->ShowStep("Die Kreditoren- und Debitoren - Konten"); break;
    case ProgressKind::kBalanceReorganisation:
      dialog->ShowStep("Die Vorjahres-Salden der Sachkonten");
      dialog->ShowCounter(0, "AR1007");
      break;
    case ProgressKind::kVersion2Import:
      dialog->ShowStep("Durchsuchen der Adressendatei...");
      dialog->ShowCounter(0, "  10020");
      break;
    case ProgressKind::kCopy:
      dialog->ShowStep("bube");
      dialog->ShowCounter(0, "1");
      break;
    case ProgressKind::kBatchRun: dialog->ShowStep("Verbucht: 100 von 400 Buchungen"); break;
    case ProgressKind::kAuditExport: dialog->ShowStep("Buchungsjournal"); break;
    case ProgressKind::kChainCheck: dialog->ShowStep("Geschäftsjahr 2026"); break;
    case ProgressKind::kTransferExport: break;
  }
  dialog->Advanced(100);
  return dialog;
}

}  // namespace talvera
