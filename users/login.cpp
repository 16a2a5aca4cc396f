/*
 * Decides whether a user may pass the login of a Mandant and keeps the logged-in user in the
 * shared LoginState returned by CurrentLogin. BeginLogin opens the user file and tries to pass
 * silently with the name and password already held. When it answers kAsk, the caller collects a
 * name and password for CheckLoginEntry, and EndLogin closes the file again. MakeCurrent copies a
 * checked user into the login state, KeepLogin and RestoreKeptLogin save and bring back one copy
 * of it, and RefreshCurrentUser rereads the rights or clears the login when the user is gone.
 */
#include "users/login.h"

#include "core/change_log.h"
#include "core/mandant/mandant_seams.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "users/login_state.h"
#include "users/rights.h"
#include "users/user_file.h"

namespace talvera {
namespace {

// Passwords are compared on this many leading characters only.
constexpr std::size_t kStoredPasswordLength = 15;

std::string LoggedInName() { return CurrentLogin().userName; }

void MakeCurrent(const UserRecord& user) {
  // The change log names whoever is logged in.
  SetChangeAuthorSource(LoggedInName);
  LoginState& login = CurrentLogin();
  login.userName = user.name;
  login.password = user.password;
  // The login keeps the rights as ActiveRights makes them, not the stored bits.
  login.rights = ActiveRights(user.rights);
  // Holding the evaluation right unlocks evaluations at once, without the password query.
  login.evaluationsUnlocked = (login.rights & kRightEvaluate) != 0;
}

bool Has(int flags, int flag) { return (flags & flag) != 0; }

}  // namespace

// substr copes with shorter strings, so "abc" equals "abc", while a 20-character entry equals a
// stored password whose first 15 characters agree.
bool SamePassword(const std::string& a, const std::string& b) {
  return a.substr(0, kStoredPasswordLength) == b.substr(0, kStoredPasswordLength);
}

LoginStart BeginLogin(int mandant, int flags) {
  if (!OpenUserFile(mandant)) return LoginStart::kFailed;
  const LoginState& login = CurrentLogin();
  // With kLoginAlwaysAsk, or when nobody is logged in yet, the held login is not tried.
  if (!Has(flags, kLoginAlwaysAsk) && !login.userName.empty()) {
    UserRecord known;
    bool found = false;
    // A failed lookup ends the start; a user that is merely not found falls through to the checks
    // below.
    if (!FindUser(login.userName, known, found)) return LoginStart::kFailed;
    // For an administrator-only login the held user must also hold the administration right.
    bool mayPass = !Has(flags, kLoginAdministratorOnly) || (known.rights & kRightAdministration);
    if (found && mayPass && SamePassword(known.password, login.password)) {
      // Without kLoginMakeCurrent the check passes but the login state stays as it is.
      if (Has(flags, kLoginMakeCurrent)) MakeCurrent(known);
      return LoginStart::kPassed;
    }
  }
  // An administrator-only start with kLoginPassWhenNoUsers passes when the user file holds no
  // records at all.
  if (Has(flags, kLoginAdministratorOnly) && Has(flags, kLoginPassWhenNoUsers)) {
    bool empty = false;
    if (!UserFileEmpty(empty)) return LoginStart::kFailed;
    if (empty) return LoginStart::kPassed;
  }
  return LoginStart::kAsk;
}

LoginEntry CheckLoginEntry(int flags, const std::string& name, const std::string& password) {
  // A name of spaces only, or an empty one, counts as missing; 101 is the dialog's name field.
  if (name.find_first_not_of(' ') == std::string::npos) {
    ShowMessage(msg::kUserNameMissing, 101);
    return LoginEntry::kRetry;
  }
  UserRecord user;
  bool found = false;
  if (!FindUser(name, user, found)) return LoginEntry::kRetry;
  if (!found) {
    bool empty = false;
    if (!UserFileEmpty(empty)) return LoginEntry::kRetry;
    // An unknown name is refused unless the file is empty and the login is not administrator-only.
    if (!empty || Has(flags, kLoginAdministratorOnly)) {
      ShowMessage(msg::kUserNameUnknown, 101);
      return LoginEntry::kRetry;
    }
    // The very first login of a Mandant makes its administrator.
    user.name = name;
    // The first user gets every right and an empty password, so only an empty entry passes the
    // check below.
    user.rights = kEveryRight;
    user.password.clear();
    if (!InsertUser(user)) return LoginEntry::kRetry;
  }
  if (!SamePassword(user.password, password)) {
    ShowMessage(msg::kWrongPassword, 102);
    return LoginEntry::kRetry;
  }
  // A user without the administration right ends an administrator-only login instead of being
  // asked again.
  if (Has(flags, kLoginAdministratorOnly) && !(user.rights & kRightAdministration)) {
    ShowMessage(msg::kNoRightToDeleteMandant);
    return LoginEntry::kFailed;
  }
  if (Has(flags, kLoginMakeCurrent)) MakeCurrent(user);
  return LoginEntry::kPassed;
}

void EndLogin() { CloseUserFile(); }

namespace {
LoginState& KeptLogin() {
  // One copy only: a second KeepLogin overwrites the first.
  static LoginState kept;
  return kept;
}
}  // namespace

void KeepLogin() { KeptLogin() = CurrentLogin(); }
void RestoreKeptLogin() { CurrentLogin() = KeptLogin(); }

bool RefreshCurrentUser(int mandant) {
  LoginState& login = CurrentLogin();
  UserRecord user;
  bool stillThere = false;
  // With no name, a file that will not open or a failed lookup, stillThere stays false and the
  // login is cleared below.
  if (!login.userName.empty() && OpenUserFile(mandant)) FindUser(login.userName, user, stillThere);
  CloseUserFile();
  if (!stillThere) {
    login = LoginState{};
    return false;
  }
  // Only the rights are refreshed; name and password stay as logged in.
  login.rights = ActiveRights(user.rights);
  return true;
}

}  // namespace talvera
