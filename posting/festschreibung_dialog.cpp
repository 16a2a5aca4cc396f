/*
 * Shows the stored Festschreibung date read-only and offers a new month's end. On OK it asks a
 * yes/no question, then calls Festschreiben. A refusal is shown against the new-date field and the
 * dialog stays open; only success sets done_, which festgeschrieben() reports.
 */
#include "posting/festschreibung_dialog.h"

#include <QLineEdit>

#include <cstdio>
#include <cstring>

#include "core/message.h"
#include "core/period_date.h"
#include "core/today.h"
#include "posting/festschreibung.h"

namespace talvera {
namespace {

std::string Shown(const char* date) {
  char text[11] = "";
  FormatDate(date, text, true);
  return text;
}

constexpr const char* kQuestion =
    "Die Bücher werden bis %s festgeschrieben. Danach nimmt dieser Zeitraum keine Buchung, kein Storno, "
    "keinen Stapellauf und keinen Import mehr an; die Festschreibung kann nicht zurückgenommen werden.\n\n"
    "Jetzt festschreiben?";

}  // namespace

FestschreibungDialog::FestschreibungDialog(QWidget* parent, const std::string& offered)
    : TalviDialog(parent, "FESTSCHR", "Festschreiben") {
  using namespace festschr;
  QLineEdit* fixed = AddEdit(kFixedUntil, "Festgeschrieben bis:", 10);
  fixed->setReadOnly(true);
  const char* stored = FestschreibungDate();
  // An empty stored date means nothing is festgeschrieben yet.
  fixed->setText(stored[0] ? QString::fromStdString(Shown(stored)) : QString::fromUtf8("noch keine"));
  QLineEdit* until = AddEdit(kNewUntil, "&Festschreiben bis:", 10);
  // Without an offered date, the end of the month before today is proposed.
  until->setText(QString::fromStdString(offered.empty() ? LastDayOfPreviousMonth(DayToday().text) : offered));
  AddButtons();
}

bool FestschreibungDialog::Confirm() {
  char date[32] = {};
  // At most 10 characters are copied into a zeroed 32-byte buffer, so the text stays terminated.
  std::strncpy(date, Edit(festschr::kNewUntil)->text().toStdString().c_str(), 10);
  // A date that cannot be read is no month's end: Festschreiben says so.
  if (ParseDate(date) != kDateOk) date[0] = '\0';
  // The question is skipped for an emptied date, since Festschreiben refuses it anyway.
  if (date[0]) {
    char question[512];
    std::snprintf(question, sizeof question, kQuestion, Shown(date).c_str());
    if (!ShowTextBox(question, "Festschreiben", BoxStyle::kQuestionYesNo)) return false;
  }
  CheckResult result = Festschreiben(date);
  if (!result) {
    // The refusal is rebuilt with kNewUntil so the message points at the new-date field.
    ShowRefusal(CheckResult::Refuse(result.message, festschr::kNewUntil, result.argument));
    return false;
  }
  done_ = true;
  return true;
}

}  // namespace talvera
