/*
 * Reads and stores the open Mandant's eight settlement accounts: entries 0..5 under the numbered
 * keys, 6 and 7 as gain and loss. Saving checks every entry before it writes any, so a rejected
 * entry leaves the stored values as they were. After that, every entry, blank ones too, goes both
 * to the settings file and to the live settings.
 */
#include "openitems/deduction_accounts.h"

#include "core/account_lookup.h"
#include "core/mandant_values.h"
#include "core/message_numbers.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "openitems/item_text.h"

namespace talvera::openitems {
namespace {

std::string KeyOf(int i) {
  if (i < 6) return std::string(keys::kAb) + std::to_string(i);
  return i == 6 ? keys::kWGewinn : keys::kWVerlust;
}

std::string& SettingOf(int i) {
  MandantSettings& m = CurrentMandantSettings();
  return i < 6 ? m.ab[i] : i == 6 ? m.wGewinn : m.wVerlust;
}

}  // namespace

DeductionAccounts CurrentDeductionAccounts() {
  DeductionAccounts out;
  for (int i = 0; i < kDeductionEntries; ++i) out[static_cast<std::size_t>(i)] = TrimmedText(SettingOf(i));
  return out;
}

int SaveDeductionAccounts(const DeductionAccounts& accounts, int& faulty) {
  for (int i = 0; i < kDeductionEntries; ++i) {
    // Set before the checks, so a returned message names this entry; blank entries are skipped.
    faulty = i;
    const std::string& typed = accounts[static_cast<std::size_t>(i)];
    if (TrimmedText(typed).empty()) continue;
    AccountKind kind = kNoAccount;
    std::string key = AccountKey(typed);
    if (TrimmedText(typed).size() > 7 || !LookUpAccount(key.c_str(), kind) || kind == kNoAccount)
      return msg::kInvalidAccountNumber;
    if (kind != kSachkonto) return msg::kPersonalAccountNumber;
  }
  faulty = -1;
  int mandant = CurrentMandant().number;
  for (int i = 0; i < kDeductionEntries; ++i) {
    std::string value = TrimmedText(accounts[static_cast<std::size_t>(i)]);
    // As every settings dialog: a TALVI.INI that cannot be written keeps the
    // values for this session.
    WriteSetting(MandantKey(KeyOf(i), mandant), value);
    // The live setting keeps the AccountKey form and the file keeps the trimmed text; a blank
    // entry clears both.
    SettingOf(i) = value.empty() ? std::string() : AccountKey(value);
  }
  return 0;
}

}  // namespace talvera::openitems
