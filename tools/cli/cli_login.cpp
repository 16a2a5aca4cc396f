/*
 * Lets a command-line call into an open Mandant the way the screen does. LogInUser reads the user
 * file and, when it has users, checks the named user's password; GivePasswords takes the Fibu
 * password and, if needed, the evaluations password; Refusal compares the resulting login with the
 * menu command's rights. Secrets come from environment variables first, otherwise from /dev/tty
 * without echo. Messages shown during the checks are captured into the error text.
 */
#include "tools/cli/cli_login.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/mandant/mandant_seams.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "shell/command_table.h"
#include "tools/cli/cli_session.h"
#include "users/login.h"
#include "users/login_state.h"
#include "users/passwords.h"
#include "users/rights.h"
#include "users/user_file.h"

namespace talvera::cli {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The terminal of the process, opened for the question; closed with it.
class Terminal {
 public:
  // Opens the terminal device itself, not standard input, so a password can be asked even when
  // standard input is redirected; O_NOCTTY keeps it from becoming the controlling terminal and
  // O_CLOEXEC keeps it out of child processes.
  Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Terminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool open() const { return fd_ >= 0; }

  // One line typed without echo; the echo comes back however the line ends.
  // It goes off before the prompt shows, so nothing typed after it is seen.
  bool AskHidden(const std::string& prompt, std::string& line) {
    termios before{};
    bool restore = ::tcgetattr(fd_, &before) == 0;
    if (restore) {
      termios hidden = before;
      hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // ECHONL still echoes the Enter key, so the cursor moves on although the typed characters
      // stay hidden; TCSAFLUSH also drops input not yet read.
      hidden.c_lflag |= ECHONL;
      ::tcsetattr(fd_, TCSAFLUSH, &hidden);
    }
    Write(prompt);
    line.clear();
    char c = 0;
    bool ended = false;
    // Reads one byte at a time up to the newline; end of file or a read error ends the loop with
    // `ended` false, so ReadSecret does not accept the partial line.
    for (ssize_t n; (n = ::read(fd_, &c, 1)) == 1;) {
      if (c == '\n') {
        ended = true;
        break;
      }
      line += c;
    }
    if (restore) ::tcsetattr(fd_, TCSAFLUSH, &before);
    // A line ended with CR LF yields the same secret as one ended with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return ended;
  }

 private:
  void Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  int fd_;
};

// The rights of `rights` by their names, "Verbuchen", "Buchungen erfassen".
std::string RightNames(unsigned rights) {
  std::string names;
  for (int bit = 0; bit < kRightCount; ++bit) {
    if (!(rights & (1u << bit))) continue;
    if (!names.empty()) names += ", ";
    names += Quoted(RightName(bit));
  }
  return names;
}

// Why `command` is not open to the logged-in user; empty when it is.
std::string Refusal(const CommandInfo& command) {
  const LoginState& login = CurrentLogin();
  CommandContext context;
  context.rights = login.rights;
  context.evaluationsUnlocked = login.evaluationsUnlocked;
  if (CommandAllowed(command, context)) return "";
  const std::string who = "Der Benutzer " + Quoted(login.userName);
  const std::string what = " (" + MenuPath(command.id) + "); nichts geändert.";
  // These are the rights the command requires but the user lacks. missing & (missing - 1) clears
  // the lowest set bit, so it is zero only for a single bit: 0b0100 & 0b0011 = 0 (one right), but
  // 0b0110 & 0b0101 = 0b0100 (several).
  unsigned missing = command.rights & ~login.rights;
  bool one = (missing & (missing - 1)) == 0;
  if (missing)
    return who + (one ? " hat nicht das Recht " : " hat nicht die Rechte ") + RightNames(missing) + what;
  if (command.anyRight && !(login.rights & command.anyRight))
    return who + " hat keines der Rechte " + RightNames(command.anyRight) + what;
  // With no required right or any-right missing, the remaining case is reported as the evaluations
  // lock; the password hint is added only for a protected Mandant that has an evaluations
  // password.
  std::string text = "Die Auswertungen sind für den Benutzer " + Quoted(login.userName) +
                     " gesperrt: ihm fehlt das Recht " + RightNames(kRightEvaluate);
  const MandantValues& m = CurrentMandant();
  if ((m.passwordOn || m.accessPassword[0]) && m.evaluationPassword[0])
    text += std::string(", und das Auswertungspasswort (") + kEvaluationPasswordVariable + ") fehlt oder ist falsch";
  return text + what;
}

// The login of a Mandant with users; a Mandant without gets every right.
bool LogInUser(int mandant, const Access& access, CliPresenter& presenter, std::string& error) {
  const std::string of = " des Mandanten " + std::to_string(mandant);
  bool empty = false;
  // A user file that cannot be opened or tested for emptiness refuses the call; it is not treated
  // as a Mandant without users.
  if (!OpenUserFile(mandant) || !UserFileEmpty(empty)) {
    EndLogin();
    error = "Die Benutzerdatei" + of + " kann nicht gelesen werden; nichts geändert.";
    return false;
  }
  LoginState& login = CurrentLogin();
  if (empty) {
    EndLogin();
    if (!access.userName.empty())
      Say("Warnung: Der Mandant " + std::to_string(mandant) + " hat keine Benutzer; --benutzer " +
          access.userName + " wird nicht geprüft.");
    // With no users, the login state is reset and given kEveryRight with the evaluations unlocked,
    // so Refusal later finds no missing right.
    login = LoginState{};
    login.rights = kEveryRight;
    login.evaluationsUnlocked = true;
    return true;
  }
  if (access.userName.empty()) {
    EndLogin();
    error = "Der Mandant " + std::to_string(mandant) + " hat Benutzer: geben Sie --benutzer NAME an (das Passwort in " +
            kPasswordVariable + " oder am Terminal).";
    return false;
  }
  std::string password;
  if (!ReadSecret(kPasswordVariable, "Passwort für " + access.userName + ": ", password)) {
    EndLogin();
    error = "Das Passwort des Benutzers " + Quoted(access.userName) + " fehlt: setzen Sie " + kPasswordVariable +
            " oder rufen Sie talvi-cli an einem Terminal auf.";
    return false;
  }
  LoginEntry entry;
  std::string said;
  {
    // The capture collects what CheckLoginEntry shows, so a rejected login's reason can go into
    // `error`.
    MessageCapture capture(presenter);
    entry = CheckLoginEntry(kLoginMakeCurrent, access.userName, password);
    said = capture.Text();
  }
  EndLogin();
  if (entry == LoginEntry::kPassed) return true;
  login = LoginState{};
  error = "Die Anmeldung als " + Quoted(access.userName) + " ist abgewiesen: " + said + " Nichts geändert.";
  return false;
}

// The password query of a protected Mandant; the evaluations password is
// asked only when the command needs it and the user's rights do not
// unlock the evaluations already.
bool GivePasswords(int mandant, const CommandInfo& command, CliPresenter& presenter, std::string& error) {
  const MandantValues& m = CurrentMandant();
  if (!m.passwordOn && m.accessPassword[0] == '\0') return true;
  std::string fibu, evaluations;
  if (!ReadSecret(kFibuPasswordVariable, "Fibu-Passwort des Mandanten " + std::to_string(mandant) + ": ", fibu)) {
    error = "Der Mandant " + std::to_string(mandant) + " ist durch ein Fibu-Passwort geschützt: setzen Sie " +
            kFibuPasswordVariable + " oder rufen Sie talvi-cli an einem Terminal auf.";
    return false;
  }
  // Asked only when the command falls under kEvaluations, the login has not unlocked them and the
  // Mandant has such a password; if it cannot be read, it simply stays empty.
  bool wanted = (command.rules & kEvaluations) && !CurrentLogin().evaluationsUnlocked && m.evaluationPassword[0];
  if (wanted) ReadSecret(kEvaluationPasswordVariable, "Auswertungspasswort: ", evaluations);
  PasswordQuery answer;
  {
    // A wrong evaluations password asks whether to try again: here it is
    // answered "Nein", and the evaluations stay locked.
    MessageCapture capture(presenter);
    answer = CheckPasswordQuery(fibu, evaluations);
  }
  // Only a refused Fibu password stops the call; any other answer goes on, and locked evaluations
  // are then reported by Refusal.
  if (answer == PasswordQuery::kRefused) {
    error = "Falsches Fibu-Passwort für den Mandanten " + std::to_string(mandant) + "; nichts geändert.";
    return false;
  }
  return true;
}

}  // namespace

bool ReadSecret(const char* variable, const std::string& prompt, std::string& secret) {
  // A set variable wins even when its value is empty; the terminal is asked only when it is unset.
  if (const char* value = std::getenv(variable)) {
    secret = value;
    return true;
  }
  Terminal terminal;
  return terminal.open() && terminal.AskHidden("talvi-cli: " + prompt, secret);
}

std::string MenuPath(int menuCommand) {
  const CommandInfo* c = FindCommand(menuCommand);
  if (!c) return "";
  std::string path = c->menu;
  if (*c->submenu) path += std::string(" › ") + c->submenu;
  std::string text;
  // Drops every '&' and a trailing "...": the text "&Festschreiben..." under the menu "Buchen"
  // becomes "Buchen › Festschreiben".
  for (const char* p = c->text; *p; ++p)
    if (*p != '&') text += *p;
  if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
  return path + " › " + text;
}

bool LetCliUserIn(int mandant, const Access& access, CliPresenter& presenter, std::string& error) {
  const CommandInfo* command = FindCommand(access.menuCommand);
  if (!command) {
    // A command that does not say what it stands for is never let in.
    error = "Dieser Befehl nennt keinen Menübefehl, dessen Rechte er braucht; nichts geändert.";
    return false;
  }
  // The order matters: GivePasswords and Refusal read the login state and evaluations unlock that
  // LogInUser leaves behind.
  if (!LogInUser(mandant, access, presenter, error)) return false;
  if (!GivePasswords(mandant, *command, presenter, error)) return false;
  error = Refusal(*command);
  return error.empty();
}

std::string MissingRight(unsigned right, const std::string& what) {
  const LoginState& login = CurrentLogin();
  if ((login.rights & right) == right) return "";
  return "Der Benutzer " + Quoted(login.userName) + " hat nicht das Recht " + RightNames(right) + " (" + what +
         "); nichts geändert.";
}

}  // namespace talvera::cli
