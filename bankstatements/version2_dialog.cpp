/*
 * Takes the dBase file, the account kind and the address option, runs the import behind a progress
 * dialog and reports its outcome. The constructor builds the rows and connects the choose button
 * and the three radio buttons, then calls KindChanged once so the address box starts disabled for
 * the preselected Sachkonten. Confirm refuses an empty path, turns the checked radio into a
 * Version2Kind and closes the dialog only when the import ran; a message from the outcome keeps it
 * open.
 */
#include "bankstatements/version2_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "bankstatements/version2_import.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "widgets/dialog_look.h"
#include "widgets/path_chooser.h"
#include "widgets/progress_dialog.h"

namespace talvera {

using namespace skimp;

Version2ImportDialog::Version2ImportDialog(QWidget* parent)
    : TalviDialog(parent, "SKIMP", "Import aus Version 2.0") {
  auto* file = Register(kFile, new QLineEdit(this));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file, 1);
  auto* choose = Register(kChoose, new QPushButton("Aus&wahl...", this));
  fileRow->addWidget(choose);
  AddRow("&Datei:", fileRow);
  BeginGroup("&Kontoart");
  AddRadio(kSachkonten, "Sachkonten")->setChecked(true);
  AddRadio(kKreditoren, "Kreditoren");
  AddRadio(kDebitoren, "Debitoren");
  EndGroup();
  AddCheck(kAddresses, "&Adressen übernehmen");
  AddButtons();
  connect(choose, &QPushButton::clicked, this, [this] { Choose(); });
  for (int id : {kSachkonten, kKreditoren, kDebitoren})
    connect(Radio(id), &QRadioButton::toggled, this, [this] { KindChanged(); });
  // Needed because the Sachkonten radio was checked before the toggled signals were connected, so
  // that change was never heard.
  KindChanged();
}

// Addresses belong to persons only.
void Version2ImportDialog::KindChanged() {
  bool person = !Checked(kSachkonten);
  if (!person) SetChecked(kAddresses, false);
  EnableField(kAddresses, person);
}

void Version2ImportDialog::Choose() {
  PathChoice choice{PathChoice::Mode::kOpenFile, "dBase-Datei auswählen", {PathFilter::kDbase}, {}, "dbf"};
  QString chosen = ChoosePath(this, choice, QString::fromStdString(FieldText(kFile)));
  if (!chosen.isEmpty()) Edit(kFile)->setText(chosen);
}

bool Version2ImportDialog::Confirm() {
  bankstatements::Version2Request request;
  request.path = FieldText(kFile);
  if (request.path.empty()) {
    ShowMessage(msg::kMarkedFieldEmpty, kFile);
    return false;
  }
  // Sachkonten is the fallback whenever neither person radio is checked.
  request.kind = Checked(kKreditoren)   ? bankstatements::Version2Kind::kKreditoren
                 : Checked(kDebitoren) ? bankstatements::Version2Kind::kDebitoren
                                       : bankstatements::Version2Kind::kSachkonten;
  request.addresses = Checked(kAddresses);
  bankstatements::Version2Outcome outcome;
  {
    // The progress dialog is destroyed at the end of this block, before any message below is
    // shown.
    ProgressDialog progress(this, ProgressKind::kVersion2Import);
    progress.show();
    outcome = bankstatements::ImportVersion2(request, &progress);
  }
  if (outcome.message) {
    ShowMessage(outcome.message, kFile, outcome.messageArg);
    return false;
  }
  // The import clears errorFile when nothing was written to it, so the offer comes only for a file
  // with lines; the dialog closes whichever answer the user gives.
  if (!outcome.errorFile.empty() && ShowMessage(msg::kAskShowImportErrors, 0, outcome.errorFile))
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(outcome.errorFile)));
  return true;
}

}  // namespace talvera
