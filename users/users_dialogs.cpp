/*
 * Builds the Qt dialogs for login, user administration, copying rights, and user and program
 * passwords, plus the commands and Mandant seams that open them. Each dialog's Confirm runs its
 * check through the login, password and user-file functions and returns false to keep the dialog
 * open, while a hard refusal calls reject() instead. The administration dialog holds the listed
 * users in users_, the selected row in selected_, and the edited rights in shown_, with dirty_ set
 * while they differ from storage. It asks whether to save before another user is shown or the
 * dialog closes. The user file is opened by BeginLogin, the administration dialog's constructor or
 * RunOwnPassword, and closed again by them.
 */
#include "users/users_dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "core/mandant/mandant_seams.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "users/login.h"
#include "users/login_state.h"
#include "users/passwords.h"
#include "users/rights.h"
#include "users/rights_editing.h"

namespace talvera {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* PasswordEdit(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// Relies on the old, new and repeated fields having consecutive ids, read in that order.
PasswordChange ReadChange(TalviDialog& d, int first) {
  return {d.FieldText(first), d.FieldText(first + 1), d.FieldText(first + 2)};
}

}  // namespace

// ---- BENUTZERLOGIN --------------------------------------------------------

LoginDialog::LoginDialog(QWidget* parent, int flags)
    : TalviDialog(parent, "BENUTZERLOGIN", "BENUTZER-LOGIN"), flags_(flags) {
  AddEdit(benutzerlogin::kName, "&Benutzername:", 30);
  PasswordEdit(AddEdit(benutzerlogin::kPassword, "&Passwort:", 16));
  AddButtons();
}

// kRetry keeps the dialog open after CheckLoginEntry's message; kFailed marks failed_ and rejects,
// so exec reports it as not accepted.
bool LoginDialog::Confirm() {
  LoginEntry entry =
      CheckLoginEntry(flags_, FieldText(benutzerlogin::kName), FieldText(benutzerlogin::kPassword));
  if (entry == LoginEntry::kRetry) return false;
  if (entry == LoginEntry::kFailed) {
    failed_ = true;
    reject();
    return false;
  }
  return true;
}

// A failed start returns false without a dialog; the dialog is shown only for kAsk, and EndLogin
// closes the user file in every case.
bool Login(QWidget* window, int mandant, int flags) {
  LoginStart start = BeginLogin(mandant, flags);
  bool passed = start == LoginStart::kPassed;
  if (start == LoginStart::kAsk) {
    LoginDialog dialog(window, flags);
    passed = dialog.exec() == QDialog::Accepted;
  }
  EndLogin();
  return passed;
}

// ---- BENUTZERVERW ---------------------------------------------------------

UserAdminDialog::UserAdminDialog(QWidget* parent)
    : TalviDialog(parent, "BENUTZERVERW", "BENUTZERVERWALTUNG") {
  using namespace benutzerverw;
  QListWidget* users = AddList(kUsers, "&Benutzer:");
  AddEdit(kNewName, "", 30);
  AddListPair(kWithout, "kein Recht &zu:", kWith, "&Recht zu:",
              {{kGrant, ">"}, {kWithdraw, "<"}, {kGrantAll, ">>"}, {kWithdrawAll, "<<"}});
  struct Button {
    int id;
    void (UserAdminDialog::*action)();
  };
  // The four move buttons are made by AddListPair, so each is found by its id and tied to its
  // member function.
  for (Button b : {Button{kGrant, &UserAdminDialog::Grant}, Button{kWithdraw, &UserAdminDialog::Withdraw},
                   Button{kGrantAll, &UserAdminDialog::GrantAll},
                   Button{kWithdrawAll, &UserAdminDialog::WithdrawAll}})
    connect(qobject_cast<QPushButton*>(Control(b.id)), &QPushButton::clicked, this, b.action);
  connect(AddButton(kCopy, "&Kopieren..."), &QPushButton::clicked, this, &UserAdminDialog::Copy);
  connect(AddButton(kPassword, "&Passwort..."), &QPushButton::clicked, this,
          &UserAdminDialog::SetPassword);
  connect(AddButton(kNew, "&Neu"), &QPushButton::clicked, this, [this] { New(); });
  connect(AddButton(kChange, "Än&dern"), &QPushButton::clicked, this, [this] { Change(); });
  connect(AddButton(kDelete, "&Löschen"), &QPushButton::clicked, this, [this] { DeleteSelected(); });
  AddButtons();
  // Rows set under a QSignalBlocker do not arrive here; a row that is already selected is ignored
  // so SelectUser does not ask about saving twice.
  connect(users, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row != selected_) SelectUser(row);
  });
  // The file stays open for the dialog's whole life; Confirm and reject close it.
  OpenUserFile(CurrentMandant().number);
  Reload();
  if (!users_.empty()) SelectUser(0);
}

bool UserAdminDialog::Reload() {
  QListWidget* list = List(benutzerverw::kUsers);
  // Blocked, so clearing and refilling the list does not call SelectUser and its save question.
  QSignalBlocker block(list);
  if (!ListUsers(users_)) return false;
  list->clear();
  for (const UserRecord& u : users_) list->addItem(Q(u.name));
  // The selection is pulled back after the list shrank: with two users left and selected_ at 2 it
  // becomes 1, and an empty list gives -1.
  if (selected_ >= static_cast<int>(users_.size())) selected_ = static_cast<int>(users_.size()) - 1;
  list->setCurrentRow(selected_);
  return true;
}

const UserRecord* UserAdminDialog::Selected() const {
  return selected_ >= 0 && selected_ < static_cast<int>(users_.size()) ? &users_[selected_]
                                                                       : nullptr;
}

void UserAdminDialog::ShowRights() {
  QListWidget* without = List(benutzerverw::kWithout);
  QListWidget* with = List(benutzerverw::kWith);
  without->clear();
  with->clear();
  // Each right goes to the "with" or "without" list by its bit in shown_; the bit number is kept
  // in UserRole for MoveSelected.
  for (int bit = 0; bit < kRightCount; ++bit) {
    auto* item = new QListWidgetItem(Q(RightName(bit)));
    item->setData(Qt::UserRole, bit);
    ((shown_ >> bit) & 1 ? with : without)->addItem(item);
  }
}

// No change, or a no to the question, returns true and drops the edit; otherwise Change's result
// is returned.
bool UserAdminDialog::SaveIfWanted() {
  if (!dirty_) return true;
  if (!ShowMessage(msg::kAskSaveRights)) {
    dirty_ = false;
    return true;
  }
  return Change();
}

void UserAdminDialog::SelectUser(int row) {
  // The rights edited for the user shown so far are saved or dropped before the new row replaces
  // them.
  SaveIfWanted();
  selected_ = row;
  {
    QSignalBlocker block(List(benutzerverw::kUsers));
    List(benutzerverw::kUsers)->setCurrentRow(row);
  }
  const UserRecord* user = Selected();
  // Row -1 shows no user and no rights.
  shown_ = user ? user->rights : 0;
  dirty_ = false;
  ShowRights();
}

void UserAdminDialog::MoveSelected(int fromList, bool grant) {
  QListWidgetItem* item = List(fromList)->currentItem();
  if (!item) {
    ShowMessage(msg::kChooseFirst);
    return;
  }
  // The stored bit number becomes a mask, for example 3 gives 8.
  unsigned bit = 1u << item->data(Qt::UserRole).toInt();
  const UserRecord* user = Selected();
  // Withdrawing administration stops when MayLoseAdministration refuses; the rule is only checked
  // for that bit and with a user selected.
  if (!grant && bit == kRightAdministration && user && !MayLoseAdministration(users_, user->id))
    return;
  shown_ = grant ? shown_ | bit : shown_ & ~bit;
  dirty_ = true;
  ShowRights();
}

void UserAdminDialog::Grant() { MoveSelected(benutzerverw::kWithout, true); }
void UserAdminDialog::Withdraw() { MoveSelected(benutzerverw::kWith, false); }

void UserAdminDialog::GrantAll() {
  // Sets every bit below kRightCount, so with a count of 5 the mask is 31.
  shown_ |= (1u << kRightCount) - 1;
  dirty_ = true;
  ShowRights();
}

void UserAdminDialog::WithdrawAll() {
  const UserRecord* user = Selected();
  // Which rights survive is left to RightsAfterWithdrawAll, given all users and the selected id,
  // or 0 when none is selected.
  shown_ = RightsAfterWithdrawAll(users_, user ? user->id : 0, shown_);
  dirty_ = true;
  ShowRights();
}

bool UserAdminDialog::New() {
  std::string name = FieldText(benutzerverw::kNewName);
  if (name.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kMarkedFieldEmpty, benutzerverw::kNewName);
    return false;
  }
  // The list holds at most kListCapacity entries.
  if (List(benutzerverw::kUsers)->count() >= kListCapacity) {
    ShowMessage(msg::kListEntryNotAdded);
    return false;
  }
  UserRecord user;
  user.name = name;
  // The new user gets the rights shown at the moment.
  user.rights = shown_;
  if (!InsertUser(user) || !Reload()) return false;
  SetFieldText(benutzerverw::kNewName, "");
  for (std::size_t i = 0; i < users_.size(); ++i)
    if (users_[i].id == user.id) {
      // Cleared first so SelectUser does not save the rights just stored onto the previously
      // selected user.
      dirty_ = false;
      SelectUser(static_cast<int>(i));
    }
  return true;
}

bool UserAdminDialog::Change() {
  const UserRecord* selected = Selected();
  if (!selected) {
    ShowMessage(msg::kChooseFirst);
    return false;
  }
  UserRecord user = *selected;
  user.rights = shown_;
  if (!UpdateUser(user)) return false;
  // users_ is brought up to date in place, without rereading the file.
  users_[selected_].rights = shown_;
  dirty_ = false;
  return true;
}

void UserAdminDialog::Copy() {
  const UserRecord* user = Selected();
  if (!user) {
    ShowMessage(msg::kChooseFirst);
    return;
  }
  CopyRightsDialog dialog(this, *user, users_);
  // After an accepted copy the list is reread, picking up the copied rights.
  if (dialog.exec() == QDialog::Accepted) Reload();
}

bool UserAdminDialog::DeleteSelected() {
  const UserRecord* user = Selected();
  if (!user) {
    ShowMessage(msg::kChooseFirst);
    return false;
  }
  if (!ShowMessage(msg::kAskDeleteUser)) return false;
  // The administration rule is checked only after the user has agreed to the deletion.
  if ((user->rights & kRightAdministration) && !MayLoseAdministration(users_, user->id)) {
    ShowMessage(msg::kOnlyAdministrator);
    return false;
  }
  if (!DeleteUser(user->id) || !Reload()) return false;
  // The edit of the deleted user must not be saved onto the row selected next.
  dirty_ = false;
  SelectUser(users_.empty() ? -1 : 0);
  return true;
}

void UserAdminDialog::SetPassword() {
  const UserRecord* user = Selected();
  if (!user) {
    ShowMessage(msg::kChooseFirst);
    return;
  }
  // Only an administrator gets here: a forgotten password is replaced
  // without the old one.
  UserPasswordDialog dialog(this, user->name, false);
  if (dialog.exec() == QDialog::Accepted) Reload();
}

bool UserAdminDialog::Confirm() {
  // Closing goes on whatever SaveIfWanted returns.
  SaveIfWanted();
  CloseUserFile();
  return true;
}

void UserAdminDialog::reject() {
  SaveIfWanted();
  CloseUserFile();
  QDialog::reject();
}

// ---- BENUTZERKOPIEREN ------------------------------------------------------

CopyRightsDialog::CopyRightsDialog(QWidget* parent, const UserRecord& source,
                                   const std::vector<UserRecord>& users)
    : TalviDialog(parent, "BENUTZERKOPIEREN", "BENUTZERRECHTE KOPIEREN"), source_(source), users_(users) {
  auto* label = Register(benutzerkopieren::kSource, new QLabel(Q(source.name), this));
  form_->addRow("Verwende Benutzerrechte von:", label);
  QListWidget* list = AddList(benutzerkopieren::kTargets, "auch &für:");
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  // targets_ follows the list's rows, with the source left out, so a row number indexes targets_.
  for (const UserRecord& u : users) {
    if (u.id == source.id) continue;
    targets_.push_back(u);
    list->addItem(Q(u.name));
  }
  AddButtons();
}

bool CopyRightsDialog::Confirm() {
  QListWidget* list = List(benutzerkopieren::kTargets);
  std::vector<long> chosen;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) chosen.push_back(targets_[row].id);
  std::vector<UserRecord> after = users_;
  CopyRights(after, source_.id, chosen);
  for (const UserRecord& user : after)
    if (std::find(chosen.begin(), chosen.end(), user.id) != chosen.end() && !UpdateUser(user)) return false;
  return true;
}

// ---- BENUTZERPASSAEN --------------------------------------------------------

UserPasswordDialog::UserPasswordDialog(QWidget* parent, const std::string& userName, bool askOld)
    : TalviDialog(parent, "BENUTZERPASSAEN", "BENUTZERPASSWORT ÄNDERN"), userName_(userName),
      askOld_(askOld) {
  using namespace benutzerpassaen;
  PasswordEdit(AddEdit(kOld, "altes Passwort:", 15));
  PasswordEdit(AddEdit(kNew, "neues Passwort:", 15));
  PasswordEdit(AddEdit(kRepeat, "Wiederholung:", 15));
  AddButtons();
  // With askOld false the old field is off and ChangeUserPassword skips that check as well.
  EnableField(kOld, askOld);
}

bool UserPasswordDialog::Confirm() {
  return ChangeUserPassword(userName_, ReadChange(*this, benutzerpassaen::kOld), askOld_);
}

// ---- PASSAEN ------------------------------------------------------------------

ProgramPasswordDialog::ProgramPasswordDialog(QWidget* parent)
    : TalviDialog(parent, "PASSAEN", "PASSWORT ÄNDERN") {
  using namespace passaen;
  AddHeading("&Fibu - Zugang");
  PasswordEdit(AddEdit(kFibuOld, "altes Passwort:", 15));
  PasswordEdit(AddEdit(kFibuNew, "neues Passwort:", 15));
  PasswordEdit(AddEdit(kFibuRepeat, "Wiederholung:", 15));
  AddHeading("Aus&wertungen");
  PasswordEdit(AddEdit(kEvaluationOld, "altes Passwort:", 15));
  PasswordEdit(AddEdit(kEvaluationNew, "neues Passwort:", 15));
  PasswordEdit(AddEdit(kEvaluationRepeat, "Wiederholung:", 15));
  AddButtons();
  bool unlocked = CurrentLogin().evaluationsUnlocked;
  // Evaluation fields are enabled only while evaluations are unlocked; Confirm passes that state
  // on, so disabled fields are neither checked nor stored.
  for (int id = kEvaluationOld; id <= kEvaluationRepeat; ++id) EnableField(id, unlocked);
}

bool ProgramPasswordDialog::Confirm() {
  using namespace passaen;
  return ChangeProgramPasswords(ReadChange(*this, kFibuOld), ReadChange(*this, kEvaluationOld),
                                Control(kEvaluationOld)->isEnabled());
}

// ---- PASSTEST -------------------------------------------------------------------

PasswordQueryDialog::PasswordQueryDialog(QWidget* parent, const std::string* fibuOnly)
    : TalviDialog(parent, "PASSTEST", "PASSWORT ANGEBEN"), fibuOnly_(fibuOnly) {
  PasswordEdit(AddEdit(passtest::kFibu, "Fibu-Zugang:", 15));
  PasswordEdit(AddEdit(passtest::kEvaluation, "Auswertungen:", 15));
  AddButtons();
  if (fibuOnly_) EnableField(passtest::kEvaluation, false);
}

bool PasswordQueryDialog::Confirm() {
  if (fibuOnly_) {
    // Only the given Fibu password is compared; a wrong one closes the dialog after the message.
    if (SamePassword(*fibuOnly_, FieldText(passtest::kFibu))) return true;
    ShowMessage(127, passtest::kFibu);
    reject();
    return false;
  }
  // kAskAgain keeps the dialog open, kRefused closes it as not accepted.
  switch (CheckPasswordQuery(FieldText(passtest::kFibu), FieldText(passtest::kEvaluation))) {
    case PasswordQuery::kOpen: return true;
    case PasswordQuery::kAskAgain: return false;
    case PasswordQuery::kRefused: reject(); return false;
  }
  return false;
}

// ---- Commands and seams -----------------------------------------------------------

bool RunUserAdministration(QWidget* window) {
  {
    // The dialog ends with this scope, having closed the user file, before RefreshCurrentUser
    // opens it again.
    UserAdminDialog dialog(window);
    dialog.exec();
  }
  int mandant = CurrentMandant().number;
  if (RefreshCurrentUser(mandant)) return true;
  // The current user is gone: nobody works on with their rights. Without a
  // new login the Mandant is closed.
  if (Login(window, mandant, kLoginMakeCurrent | kLoginAlwaysAsk)) return true;
  CloseAll();
  return false;
}

void RunOwnPassword(QWidget* window) {
  // With nobody logged in there is no own password to change.
  if (CurrentLogin().userName.empty()) return;
  if (!OpenUserFile(CurrentMandant().number)) return;
  {
    // The old password is asked, since askOld defaults to true.
    UserPasswordDialog dialog(window, CurrentLogin().userName);
    dialog.exec();
  }
  CloseUserFile();
}

namespace {

// The seams open their dialogs over whatever window is active.
bool LoginSeam(int mandant, int flags) { return Login(QApplication::activeWindow(), mandant, flags); }

bool AskPasswordsSeam() {
  PasswordQueryDialog dialog(QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

bool ConfirmPasswordSeam(const std::string& password) {
  PasswordQueryDialog dialog(QApplication::activeWindow(), &password);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void InstallUserSeams() {
  // Starts from the installed seams so the ones not set here stay as they are.
  MandantSeams seams = CurrentMandantSeams();
  seams.login = &LoginSeam;
  seams.askPasswords = &AskPasswordsSeam;
  seams.confirmPassword = &ConfirmPasswordSeam;
  seams.keepLogin = &KeepLogin;
  seams.restoreLogin = &RestoreKeptLogin;
  SetMandantSeams(seams);
}

}  // namespace talvera
