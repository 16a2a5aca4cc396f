/*
 * Checks and runs the bank statement command. CheckBankStatementCall validates the typed arguments
 * before a Mandant is open. RunBankStatementCall then requires both accounts to be Sachkonten,
 * reads the file, and plans and prints every statement. Only with post does it go on. It posts
 * nothing unless every balance check agrees (or despiteDifference is set) and every line not taken
 * before has a date in an open year. The lines are then handed one by one to TakeOverLine and
 * counted by outcome.
 */
#include "tools/cli/cli_bank_statement.h"

#include <cstdio>

#include "bankstatements/statement_file.h"
#include "bankstatements/statement_take_over.h"
#include "core/account_lookup.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using namespace talvera::bankstatements;

std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Pads on the left with spaces to seven characters: "1200" becomes "   1200", and a longer text
// stays as it is.
std::string AccountKey(const std::string& typed) {
  std::string bare = Trimmed(typed);
  return std::string(bare.size() < 7 ? 7 - bare.size() : 0, ' ') + bare;
}

// Accepts one to seven digits and nothing else, so surrounding blanks make it fail.
bool IsAccountNumber(const std::string& typed) {
  return !typed.empty() && typed.size() <= 7 && typed.find_first_not_of("0123456789") == std::string::npos;
}

// A Sachkonto of the books; false with a German reason.
bool RequireLedgerAccount(const std::string& key, const char* what, std::string& error) {
  AccountKind kind = kNoAccount;
  // A failed lookup is a read error, which is kept apart from an account that exists but is no
  // Sachkonto.
  if (!LookUpAccount(key.c_str(), kind)) {
    error = "Die Konten können nicht gelesen werden.";
    return false;
  }
  if (kind == kSachkonto) return true;
  error = std::string(what) + " " + Trimmed(key) + " ist kein Sachkonto des Mandanten.";
  return false;
}

std::string Shown(Money m) { return Trimmed(GermanAmount(m)); }

// An exact match reads Ausgleich and other settlements read Vorschlag, each followed by account,
// item id and payment, plus Skonto and Rest when non-zero. With no settlements, alternatives give
// "mehrere passende Posten", and otherwise the line goes to Verrechnungskonto.
std::string ProposalText(const StatementLine& line) {
  if (line.date.empty()) return "Datum außerhalb der offenen Jahre";
  const MatchProposal& p = line.proposal;
  std::string text;
  if (p.exact || !p.settlements.empty()) {
    text = p.exact ? "Ausgleich" : "Vorschlag";
    for (const ProposedSettlement& s : p.settlements) {
      text += " " + Trimmed(s.account) + " #" + std::to_string(s.itemId) + " " + Shown(s.payment);
      if (!s.discount.IsZero()) text += " Skonto " + Shown(s.discount);
      if (!s.remainder.IsZero()) text += " Rest " + Shown(s.remainder);
    }
  } else if (!p.alternatives.empty()) {
    text = "mehrere passende Posten";
  } else {
    text = "Verrechnungskonto";
  }
  // The proposed account is added unless the match is exact or the account is blank.
  if (!p.exact && !Trimmed(p.account).empty()) text += " (Konto " + Trimmed(p.account) + ")";
  return text;
}

void PrintPlan(const StatementPlan& plan) {
  std::printf("Datum\tBetrag\tGegenseite\tVerwendungszweck\tVorschlag\n");
  for (const StatementLine& line : plan.lines) {
    std::printf("%s\t%s\t%s\t%s\t%s%s\n", line.booking.bookingDate.c_str(), Shown(line.booking.amount).c_str(),
                line.booking.counterpartyName.c_str(), line.booking.purpose.c_str(), ProposalText(line).c_str(),
                line.takenBefore ? " (bereits übernommen)" : "");
  }
}

bool Differs(const BalanceCheck& c) {
  // A missing opening or closing balance never counts as a difference.
  return (c.hasOpening && !c.openingDifference.IsZero()) || (c.hasClosing && !c.closingDifference.IsZero());
}

}  // namespace

int CheckBankStatementCall(const BankStatementCall& call, std::string& error) {
  // Each check assigns error and returns kExitUsage through the comma operator, so the first
  // failing check wins.
  if (call.file.empty()) return error = "Geben Sie die Datei des Kontoauszugs mit --datei DATEI an.", kExitUsage;
  if (!IsAccountNumber(call.bank)) return error = "Geben Sie das Bankkonto mit --bank KONTO an.", kExitUsage;
  if (!call.clearing.empty() && !IsAccountNumber(call.clearing))
    return error = "Ungültiges Verrechnungskonto \"" + call.clearing + "\".", kExitUsage;
  // The clearing account is used only when posting, so giving it without --buchen is a usage
  // error.
  if (!call.post && !call.clearing.empty())
    return error = "--verrechnung gilt nur mit --buchen.", kExitUsage;
  return kExitOk;
}

int RunBankStatementCall(const BankStatementCall& call, std::string& error) {
  std::string bank = AccountKey(call.bank), clearing = call.clearing.empty() ? "" : AccountKey(call.clearing);
  if (!RequireLedgerAccount(bank, "Das Bankkonto", error)) return kExitRefused;
  if (!clearing.empty() && !RequireLedgerAccount(clearing, "Das Verrechnungskonto", error)) return kExitRefused;
  StatementFile file = ReadStatementFile(call.file);
  if (!file.error.empty()) return error = file.error, kExitRefused;

  std::vector<StatementPlan> plans;
  bool differs = false;
  for (const BankStatement& statement : file.statements) {
    StatementPlan plan;
    if (!PlanStatement(statement, bank, plan, error)) return kExitRefused;
    // Every statement is planned, has its differences said and its plan printed before any
    // decision to post, so a run without --buchen only shows.
    for (const std::string& line : BalanceDifferences(plan.balances)) Say(line);
    differs = differs || Differs(plan.balances);
    PrintPlan(plan);
    plans.push_back(std::move(plan));
  }
  if (!call.post) return kExitOk;
  // A difference in any one statement blocks posting for all of them unless --trotzdem was given.
  if (differs && !call.despiteDifference) {
    error = "Die Salden stimmen nicht mit den Büchern überein; nichts wurde gebucht (--trotzdem bucht dennoch).";
    return kExitRefused;
  }

  // A booking the books cannot take stops the run before anything is posted.
  for (const StatementPlan& plan : plans)
    for (const StatementLine& line : plan.lines)
      if (line.date.empty() && !line.takenBefore) {
        error = "Das Buchungsdatum " + line.booking.bookingDate +
                " liegt in keinem offenen Geschäftsjahr; nichts wurde gebucht.";
        return kExitRefused;
      }
  int settled = 0, cleared = 0, before = 0, left = 0;
  for (const StatementPlan& plan : plans) {
    for (std::size_t i = 0; i < plan.lines.size(); ++i) {
      // Each outcome is counted for the summary. kFailed puts the line's date and amount in front
      // of the reason TakeOverLine left in error and stops at once.
      switch (TakeOverLine(plan, i, bank, clearing, error)) {
        case TakeOver::kSettled: ++settled; break;
        case TakeOver::kCleared: ++cleared; break;
        case TakeOver::kTakenBefore: ++before; break;
        case TakeOver::kLeft: ++left; break;
        case TakeOver::kFailed:
          error = "Buchung vom " + plan.lines[i].booking.bookingDate + " über " +
                  Shown(plan.lines[i].booking.amount) + ": " + error;
          return kExitRefused;
      }
    }
  }
  std::printf("Übernommen: %d mit offenen Posten ausgeglichen, %d auf das Verrechnungskonto; "
              "%d bereits früher übernommen, %d nicht übernommen.\n",
              settled, cleared, before, left);
  return kExitOk;
}

}  // namespace talvera::cli
