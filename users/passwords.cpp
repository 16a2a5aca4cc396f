/*
 * Checks and stores password changes: a single user's password in the user file, and the Mandant's
 * Fibu and evaluation passwords in its master record. It also checks the password query against
 * the current Mandant. Every change first passes CheckChange, which shows a message at the
 * offending dialog field and stops at the first failure. A new user password is copied into the
 * login state when it belongs to the logged-in user. Rewritten Mandant passwords are handed to
 * TakeMandantValues so the values in memory match the record.
 */
#include "users/passwords.h"

#include <cstring>

#include "core/layouts/fista.h"
#include "core/layouts/scramble.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "users/login.h"
#include "users/login_state.h"
#include "users/user_file.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

// The old password is compared on its leading characters through SamePassword, while new and
// repeated must match in full; checkOld false skips the old one.
bool CheckChange(const std::string& stored, const PasswordChange& c, int wrongOld, int oldField,
                 int newField, bool checkOld = true) {
  if (checkOld && !SamePassword(stored, c.oldPassword)) {
    ShowMessage(wrongOld, oldField);
    return false;
  }
  if (c.newPassword != c.repeated) {
    ShowMessage(msg::kPasswordRepeatDiffers, newField);
    return false;
  }
  return true;
}

}  // namespace

bool ChangeUserPassword(const std::string& userName, const PasswordChange& change, bool checkOld) {
  using namespace benutzerpassaen;
  UserRecord user;
  bool found = false;
  // A failed lookup returns false without a message of its own here.
  if (!FindUser(userName, user, found)) return false;
  if (!found) {
    ShowMessage(3180);
    return false;
  }
  if (!CheckChange(user.password, change, msg::kWrongUserPassword, kOld, kNew, checkOld)) return false;
  user.password = change.newPassword;
  if (!UpdateUser(user)) {
    ShowMessage(msg::kPasswordNotStored);
    return false;
  }
  // Keeps the held password in step, so BeginLogin's silent pass still matches after the change.
  if (CurrentLogin().userName == userName) CurrentLogin().password = change.newPassword;
  return true;
}

bool ChangeProgramPasswords(const PasswordChange& fibu, const PasswordChange& evaluations,
                            bool evaluationsEnabled) {
  using namespace passaen;
  const MandantValues& m = CurrentMandant();
  if (!CheckChange(m.accessPassword, fibu, msg::kWrongFibuPassword, kFibuOld, kFibuNew))
    return false;
  // With evaluations disabled their fields are not checked, and the stored evaluation password is
  // left as it is below.
  if (evaluationsEnabled && !CheckChange(m.evaluationPassword, evaluations,
                                         msg::kWrongEvaluationPassword, kEvaluationOld,
                                         kEvaluationNew))
    return false;
  // The record as changed inside the callback is copied out here, to be taken over once
  // ChangeMandantRecord has stored it.
  char written[F::kLayout.recordLength];
  bool ok = ChangeMandantRecord(m.number, [&](void* record) {
    bool stored = layouts::SetPassword(record, F::kAccessPassword, fibu.newPassword) &&
                  (!evaluationsEnabled ||
                   layouts::SetPassword(record, F::kEvaluationPassword, evaluations.newPassword));
    // The password flag follows the new Fibu password: 0 when it is empty, 1 otherwise.
    layouts::SetNumber(record, F::kPasswordOn, fibu.newPassword.empty() ? 0 : 1);
    std::memcpy(written, record, sizeof written);
    return stored;
  });
  if (!ok) {
    ShowMessage(msg::kPasswordNotStored);
    return false;
  }
  // Brings the in-memory values of the Mandant up to the record just written.
  TakeMandantValues(m.number, written);
  return true;
}

PasswordQuery CheckPasswordQuery(const std::string& fibu, const std::string& evaluations) {
  const MandantValues& m = CurrentMandant();
  // A wrong Fibu password refuses the query; the message points at the Fibu field.
  if (!SamePassword(m.accessPassword, fibu)) {
    ShowMessage(msg::kWrongPassword, passtest::kFibu);
    return PasswordQuery::kRefused;
  }
  // With no evaluation password stored, evaluations open without looking at the entry.
  if (m.evaluationPassword[0] == '\0' || SamePassword(m.evaluationPassword, evaluations)) {
    CurrentLogin().evaluationsUnlocked = true;
    return PasswordQuery::kOpen;
  }
  // A wrong evaluation password asks: yes keeps the dialog for another try, no opens the Mandant
  // with evaluations still locked.
  return ShowMessage(msg::kAskEvaluationPasswordAgain) ? PasswordQuery::kAskAgain : PasswordQuery::kOpen;
}

}  // namespace talvera
