/*
 * Shows the change log in the PROTOKOLL dialog. The kind combo is filled from every logged kind.
 * ShowEntries reads the entries matching the chosen kind, user and date bounds into shown_ and
 * lists one tab-separated line per entry under seven columns. The list is filled on opening and
 * again on "Anzeigen"; "Drucken" prints the list box as it stands.
 */
#include "reports/change_log_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "core/message.h"
#include "reports/print_list_box.h"

namespace talvera {
namespace {

constexpr char kTitle[] = "Änderungsprotokoll";
constexpr char kAllKinds[] = "(alle)";

QString ListLine(const LoggedChange& stored) {
  // Each stored entry goes through ShownChange first, and its fields follow the column order of
  // the list.
  const LoggedChange e = ShownChange(stored);
  QStringList fields{QString::number(e.number), QString::fromStdString(e.time), QString::fromStdString(e.who),
                     QString::fromStdString(e.change.what), QString::fromStdString(e.change.object),
                     QString::fromStdString(e.change.before), QString::fromStdString(e.change.after)};
  return fields.join('\t');
}

}  // namespace

ChangeLogDialog::ChangeLogDialog(QWidget* parent) : TalviDialog(parent, "PROTOKOLL", kTitle) {
  using namespace protokoll;
  QComboBox* kinds = AddCombo(kKind, "&Art:", false);
  kinds->addItem(kAllKinds);
  std::vector<LoggedChange> all;
  // If the log cannot be read, only "(alle)" is offered.
  if (ReadChangeLog({}, all))
    for (const std::string& kind : ChangeKinds(all)) kinds->addItem(QString::fromStdString(kind));
  AddEdit(kWho, "&Benutzer:", 30);
  AddEdit(kFrom, "&Von:", 10);
  AddEdit(kTo, "B&is:", 10);
  connect(AddButton(kShow, "A&nzeigen"), &QPushButton::clicked, this, [this] { ShowEntries(); });
  AddList(kEntries, "&Einträge:",
          {{"Nr.", 6, true}, {"Zeit", 19}, {"Benutzer", 12}, {"Art", 16}, {"Gegenstand", 16}, {"Vorher", 30},
           {"Nachher", 30}});
  connect(AddButton(kPrint, "&Drucken"), &QPushButton::clicked, this,
          [this] { PrintListBox(this, List(protokoll::kEntries)); });
  AddButtons();
  ShowEntries();
}

bool ChangeLogDialog::ShowEntries() {
  using namespace protokoll;
  ChangeLogFilter filter;
  std::string kind = Combo(kKind)->currentText().toStdString();
  // "(alle)" leaves the kind unfiltered.
  if (kind != kAllKinds) filter.what = kind;
  filter.who = FieldText(kWho);
  // Both bounds are checked before the list is touched, so an invalid date leaves the previous
  // entries shown.
  for (auto [id, day] : {std::pair{kFrom, &filter.from}, std::pair{kTo, &filter.to}})
    if (!ChangeLogDay(FieldText(id), *day)) {
      ShowTextBox("Das Datum \"" + FieldText(id) + "\" ist ungültig.", kTitle, BoxStyle::kExclamationOk);
      FocusControl(id);
      return false;
    }
  QListWidget* list = List(kEntries);
  list->clear();
  shown_.clear();
  // A read failure leaves both the list and shown_ empty.
  if (!ReadChangeLog(filter, shown_)) {
    ShowTextBox("Das Änderungsprotokoll kann nicht gelesen werden.", kTitle, BoxStyle::kExclamationOk);
    return false;
  }
  for (const LoggedChange& e : shown_) list->addItem(ListLine(e));
  return true;
}

}  // namespace talvera
