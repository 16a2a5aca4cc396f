/*
 * Builds the Kontensalden text from the Sachkonten records of one store slot, writes it to a file,
 * and checks a number typed to stand in for a collective account. AccountBalancesText walks the
 * slot with GetFirstFound/GetNextFound and renders one line per record. ExportAccountBalances
 * calls it and turns empty, unwritable and written into messages. AcceptCollectiveReplacement
 * compares the typed number with the Mandant's own collective account, then asks LookUpAccount
 * whether the number is already in use.
 */
#include "interchange/datev_balances.h"

#include <cstdio>
#include <vector>

#include "core/account_lookup.h"
#include "core/amount.h"
#include "core/code_pages.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/safe_file.h"
#include "interchange/datev_format.h"

namespace talvera::datev {

namespace {

namespace sako = layouts::sako;

// An amount field as whole cents, so the twelve periods can be summed without rounding.
long long Cents(const char* record, const layouts::Field& f) {
  long long c = 0;
  AmountToCents(layouts::FieldBytes(record, f), &c);
  return c;
}

// "-12,50", "0,00", "1234,56": no leading zeros, a decimal comma.
std::string Plain(long long cents) { return (cents < 0 ? "-" : "") + CommaAmount(cents); }

// Number fields are 7 bytes wide; the trimmed form is what gets compared with typed numbers and
// written to the file.
std::string Number(const char* field) { return Trimmed(std::string_view(field, 7)); }

}  // namespace

bool AccountBalancesText(const BalanceExport& request, std::string& out, int& lines) {
  out.clear();
  lines = 0;
  const MandantValues& m = CurrentMandant();
  // Trimmed the same way as each record's number, so the equality tests below can match.
  std::string receivables = Number(m.receivablesAccount), payables = Number(m.payablesAccount);
  std::vector<char> r(sako::kLayout.recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, request.slot);
  for (; ok && found; ok = GetNextFound(r.data(), found, request.slot)) {
    const char* rec = r.data();
    std::string number = Number(layouts::FieldBytes(rec, sako::kAccountNo));
    // Receivables are tested first, so if both collective accounts had the same number, the
    // receivables replacement would win.
    if (!request.receivablesAs.empty() && number == receivables) number = request.receivablesAs;
    else if (!request.payablesAs.empty() && number == payables) number = request.payablesAs;
    // A ";" in a name would add a field to the line, so each one becomes ",".
    std::string name = Trimmed(std::string_view(layouts::FieldBytes(rec, sako::kName), sako::kName.width));
    for (char& c : name)
      if (c == ';') c = ',';
    long long debit = 0, credit = 0;
    // The year's debit and credit are the sums of the period totals: for example, 100,00 in period
    // 1 and 50,00 in period 3 give 15000 cents, written as "150,00".
    for (int p = 0; p < 12; ++p) {
      debit += Cents(rec, sako::kPeriodDebit.At(p));
      credit += Cents(rec, sako::kPeriodCredit.At(p));
    }
    out += number + ";" + ConvertText(name, CodePage::kWindows1252, kOemCodePage) + ";" +
           Plain(Cents(rec, sako::kOpeningDebit)) + ";" + Plain(Cents(rec, sako::kOpeningCredit)) + ";" +
           Plain(debit) + ";" + Plain(credit) + "\r\n";
    ++lines;
  }
  return ok;
}

bool ExportAccountBalances(const BalanceExport& request) {
  std::string text;
  int lines = 0;
  if (!AccountBalancesText(request, text, lines)) return false;
  // Zero lines means the slot holds no Sachkonto; no file is written then.
  if (lines == 0) {
    ShowMessage(msg::kFileEmpty);
    return false;
  }
  // The user chose the file by name and confirmed it in the file dialog.
  if (!WriteFileSafely(request.path, text, OwnFileRule::Ours())) {
    ShowMessage(msg::kExportFileNotCreated);
    return false;
  }
  ShowMessage(msg::kDataExported);
  return true;
}

bool AcceptCollectiveReplacement(const std::string& typed, bool receivables, int controlId) {
  std::string number = Trimmed(typed);
  if (number.empty()) return true;
  const MandantValues& m = CurrentMandant();
  std::string own = Number(receivables ? m.receivablesAccount : m.payablesAccount);
  // The answer to the question decides whether the own number may be kept.
  if (number == own)
    return ShowMessage(receivables ? msg::kAskOwnReceivablesAccount : msg::kAskOwnPayablesAccount, controlId);
  char padded[8];
  // Right-aligned to the 7-byte field form the lookup takes: "1400" becomes "   1400".
  std::snprintf(padded, sizeof padded, "%7s", number.c_str());
  AccountKind kind = kNoAccount;
  if (!LookUpAccount(padded, kind)) return false;
  // Any kind other than kNoAccount means the number already names an account.
  if (kind != kNoAccount) {
    ShowMessage(msg::kAccountNumberTaken, controlId);
    return false;
  }
  return true;
}

}  // namespace talvera::datev
