/*
 * Builds the Qt windows of the setup program on top of the installation steps. CopyDialog is
 * itself the CopyObserver. Once shown, it starts RunCopy from the event loop, answers disk and
 * overwrite questions with message boxes and feeds the ProgressStrip. It lets Cancel through by
 * processing events each time the run polls for it. TargetDialog checks the typed target with
 * CheckTargetPath and passes an accepted path to its install callback, whose answer closes the
 * dialog.
 */
#include "installer/installer_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/dialog_look.h"

namespace talvera::installer {
namespace {

// Converts from UTF-8, so the umlauts in the German messages survive.
QString Q(const std::string& text) { return QString::fromStdString(text); }

const QColor kStripBlue(0, 0, 160);

QLabel* Title(QWidget* parent) {
  auto* title = new QLabel(QStringLiteral("TALVERA"), parent);
  // The control id becomes the object name, which is how the ids reach the widgets.
  title->setObjectName(QString::number(ids::kTitle));
  QFont font = title->font();
  font.setPointSize(18);
  font.setBold(true);
  title->setFont(font);
  return title;
}

}  // namespace

void ShowInstallerWarning(QWidget* parent, const std::string& text) {
  QApplication::beep();
  QMessageBox::warning(parent, kInstallerCaption, Q(text));
}

void ShowInstallerInformation(QWidget* parent, const std::string& text) {
  QMessageBox::information(parent, kInstallerCaption, Q(text));
}

// ---- ProgressStrip -------------------------------------------------------------

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(ids::kStrip));
  setMinimumHeight(22);
}

QSize ProgressStrip::sizeHint() const { return {360, 22}; }

void ProgressStrip::SetPercent(int percent) {
  // Values out of range are clamped, so 130 shows as 100.
  percent = std::clamp(percent, 0, 100);
  if (percent == percent_) return;
  percent_ = percent;
  update();
}

void ProgressStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // One pixel comes off the right and bottom so that the frame drawn last fits inside the widget.
  QRect all = rect().adjusted(0, 0, -1, -1);
  // For a widget 360 wide, `all` is 359 wide and 50 % puts the split at 179.
  int split = all.width() * percent_ / 100;
  QString text = QString::number(percent_) + QStringLiteral(" %");
  // Both rects get the pixel back: 179 plus 181 covers all 360 columns, with the full height.
  QRect done(all.left(), all.top(), split, all.height() + 1);
  QRect open(all.left() + split, all.top(), all.width() - split + 1, all.height() + 1);
  painter.fillRect(done, kStripBlue);
  painter.fillRect(open, Qt::white);
  painter.save();
  // The text is drawn twice over the full rect, clipped each time to one part, so a letter
  // crossing the split changes colour partway through.
  painter.setClipRect(done);
  painter.setPen(Qt::white);
  painter.drawText(all, Qt::AlignCenter, text);
  painter.restore();
  painter.setClipRect(open);
  painter.setPen(kStripBlue);
  painter.drawText(all, Qt::AlignCenter, text);
  // Clipping is switched off so the frame goes around the whole strip.
  painter.setClipping(false);
  painter.drawRect(all);
}

// ---- CopyDialog ----------------------------------------------------------------

CopyDialog::CopyDialog(const CopyTable& table, Directories directories, bool firstInstallation, QWidget* parent)
    : QDialog(parent), table_(table), directories_(std::move(directories)), first_(firstInstallation) {
  setWindowTitle(kInstallerCaption);
  auto* form = new QFormLayout;
  source_ = new QLabel(this);
  source_->setObjectName(QString::number(ids::kSource));
  destination_ = new QLabel(this);
  destination_->setObjectName(QString::number(ids::kDestination));
  for (QLabel* l : {source_, destination_}) l->setMinimumWidth(300);
  form->addRow(QStringLiteral("Kopiere:"), source_);
  form->addRow(QStringLiteral("Nach:"), destination_);
  strip_ = new ProgressStrip(this);
  auto* buttons = new QDialogButtonBox(this);
  AddStandardButton(buttons, QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::rejected, this, &CopyDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(strip_);
  layout->addWidget(buttons);
}

void CopyDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero-delay timer runs the copy from the event loop after the window has appeared; started_
  // keeps a second show from starting it again.
  if (startWhenShown_ && !started_) QTimer::singleShot(0, this, [this] { Run(); });
}

void CopyDialog::Run() {
  if (started_) return;
  started_ = true;
  running_ = true;
  // RunCopy blocks here; the window stays responsive only through the processEvents call in
  // Cancelled.
  outcome_ = RunCopy(table_, directories_, first_, *this);
  running_ = false;
  // A cancel leaves the message empty, so only real failures beep and warn.
  if (!outcome_.ok && !outcome_.message.empty()) ShowInstallerWarning(this, outcome_.message);
  done(outcome_.ok ? Accepted : Rejected);
}

void CopyDialog::reject() {
  // While the run goes on, Cancel only raises the flag the run polls.
  if (running_) {
    cancelled_ = true;
    return;
  }
  QDialog::reject();
}

std::optional<std::string> CopyDialog::AskForDisk(int number, int diskCount, const std::string& directory) {
  QMessageBox box(QMessageBox::Information, kInstallerCaption,
                  diskCount == 1 ? QStringLiteral("Bitte legen Sie die Installationsdiskette ein!")
                                 : QStringLiteral("Bitte legen Sie die Diskette Nr. %1 ein!").arg(number),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setInformativeText(QStringLiteral("Gesucht wird in %1.").arg(Q(directory)));
  QPushButton* choose = box.addButton(QStringLiteral("&Verzeichnis wählen..."), QMessageBox::ActionRole);
  box.exec();
  if (box.clickedButton() == choose) {
    // An aborted directory choice keeps the old directory, and RunCopy's loop asks again if the
    // marker is still missing.
    QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Diskette Nr. %1").arg(number), Q(directory));
    return chosen.isEmpty() ? directory : chosen.toStdString();
  }
  if (box.clickedButton() == box.button(QMessageBox::Cancel)) return std::nullopt;
  // Ok means look again in the same directory, for example after a disk has been inserted.
  return directory;
}

bool CopyDialog::AskOverwrite(const std::string& path) {
  QMessageBox box(QMessageBox::Question, kInstallerCaption,
                  QStringLiteral("Die Datei '%1' existiert bereits. Beim Überschreiben der Datei können "
                                 "Fibu-Daten verloren gehen. Soll die Datei trotzdem überschrieben werden?")
                      .arg(Q(path)),
                  QMessageBox::Yes | QMessageBox::No, this);
  // No is the default, so Enter keeps the existing data file.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void CopyDialog::Showing(const std::string& source, const std::string& destination) {
  source_->setText(Q(source));
  destination_->setText(Q(destination));
}

void CopyDialog::Progress(int percent) { strip_->SetPercent(percent); }

bool CopyDialog::Cancelled() {
  // Runs pending events, which is when a Cancel click reaches reject and sets cancelled_.
  QApplication::processEvents();
  return cancelled_;
}

// ---- TargetDialog --------------------------------------------------------------

TargetDialog::TargetDialog(const Existing& existing, Install install, QWidget* parent)
    : QDialog(parent), install_(std::move(install)) {
  setWindowTitle(kInstallerCaption);
  auto* kind = new QLabel(existing.firstInstallation ? QStringLiteral("Erstinstallation")
                                                     : QStringLiteral("Reinstallation"), this);
  kind->setObjectName(QString::number(ids::kKind));
  target_ = new QLineEdit(this);
  target_->setObjectName(QString::number(ids::kTarget));
  // Matches the 200-character limit that CheckTargetPath enforces.
  target_->setMaxLength(200);
  target_->setMinimumWidth(320);
  // Only a reinstallation with a recorded directory is fixed; one without an uninstall record
  // proposes the default and can be edited.
  bool fixed = !existing.firstInstallation && !existing.installation.empty();
  target_->setText(Q(existing.installation.empty() ? DefaultInstallationDirectory() : existing.installation));
  // A reinstallation goes where the programs are; the field cannot move it.
  target_->setEnabled(!fixed);
  auto* label = new QLabel(QStringLiteral("&Zielverzeichnis:"), this);
  label->setBuddy(target_);
  auto* data = new QLabel(QStringLiteral("Daten: %1").arg(Q(existing.dataRoot)), this);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* go = buttons->addButton(QStringLiteral("&Installieren..."), QDialogButtonBox::AcceptRole);
  go->setDefault(true);
  buttons->addButton(QStringLiteral("&Beenden"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TargetDialog::OnInstall);
  connect(buttons, &QDialogButtonBox::rejected, this, &TargetDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Title(this));
  layout->addWidget(kind);
  layout->addWidget(label);
  layout->addWidget(target_);
  layout->addWidget(data);
  layout->addStretch();
  layout->addWidget(buttons);
}

void TargetDialog::OnInstall() {
  TargetCheck check = CheckTargetPath(target_->text().toStdString());
  // A refused path keeps the dialog open, with focus back in the field.
  if (!check.message.empty()) {
    ShowInstallerWarning(this, check.message);
    target_->setFocus();
    return;
  }
  // An unset callback counts as failure and closes the dialog as rejected.
  if (install_ && install_(check.path))
    accept();
  else
    reject();
}

}  // namespace talvera::installer
