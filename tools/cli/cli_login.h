// Who works on a Mandant from the command line, and whether the command may
// run for them: as on the screen, a Mandant with users needs a login, one
// with a Fibu password needs that password, and every command needs the
// rights of the menu command it stands for (shell/command_table).
//
// Passwords never come on the command line, where every other user of the
// machine can read them: they come from the environment or are asked on the
// terminal without echo.
#pragma once

#include <string>

namespace talvera::cli {

class CliPresenter;

// Menu commands that stand for no command of the program: the command
// opens no Mandant, or it has not (yet) said which it stands for. The
// second is always refused.
inline constexpr int kNoMandant = 0;
inline constexpr int kUnnamed = -1;

inline constexpr char kPasswordVariable[] = "TALVERA_PASSWORT";
inline constexpr char kFibuPasswordVariable[] = "TALVERA_FIBU_PASSWORT";
inline constexpr char kEvaluationPasswordVariable[] = "TALVERA_AUSWERTUNGSPASSWORT";

struct Access {
  std::string userName;       // --benutzer; empty when not given
  int menuCommand = kUnnamed;  // whose rights the command needs
};

// For the Mandant just loaded (LoadMandant): logs the user in, takes the
// Fibu password of a protected Mandant and checks the command's rights.
// A Mandant without users is worked on with every right, as its first
// login on the screen would get them. False with a German reason.
bool LetCliUserIn(int mandant, const Access& access, CliPresenter& presenter, std::string& error);

// The value of the environment variable when it is set (also empty), else
// the line typed on the terminal after `prompt`, without echo. False when
// there is neither.
bool ReadSecret(const char* variable, const std::string& prompt, std::string& secret);

// Why the logged-in user may not do `what`, which needs `right` besides
// the rights of the menu command (dunning in the open-item card, changing
// an account's bank details); empty when they may.
std::string MissingRight(unsigned right, const std::string& what);

// "Buchen › Laufende Geschäftsvorfälle": where the command is in the menu.
std::string MenuPath(int menuCommand);

}  // namespace talvera::cli
