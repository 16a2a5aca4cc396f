/*
 * Builds the values the transfer order dialog opens with, from a booking's transfer request.
 * Amount, bank account key and direction come from the request, and the year from today. The
 * company name, the bank's name and the counterparty's name and bank data are read from the
 * company record, the bank connections and the debtor or creditor record; a failed read leaves its
 * fields empty. The direction then decides which side of the entry each value fills.
 */
#include "payments/transfer_entry.h"

#include <cstdlib>
#include <vector>

#include "accounts/bank_connections.h"
#include "core/layouts/fista.h"
#include "core/layouts/personal.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "core/today.h"
#include "payments/sepa_export.h"

namespace talvera::payments {

TransferPreset PresetOf(const TransferRequest& r) {
  namespace P = layouts::personal;
  TransferPreset p;
  p.ownBankKey = r.bankAccount;
  p.amount = r.amount;
  p.year = DayToday().y;
  p.entry.type = r.debit ? TransferType::kEinzug : TransferType::kGutschrift;

  std::string company, ownBank;
  char fista[layouts::fista::kLayout.recordLength];
  if (ReadCompanyRecord(fista)) company = layouts::GetText(fista, layouts::fista::kCompanyName).substr(0, 27);
  std::vector<BankConnection> banks;
  // Accounts match by numeric value, so a padded "   1200" equals "1200"; of several matches the
  // last one's name is kept.
  if (ListBankConnections(banks))
    for (const BankConnection& b : banks)
      if (std::strtol(b.account, nullptr, 10) == std::strtol(r.bankAccount.c_str(), nullptr, 10)) ownBank = b.bankName;

  std::string name, code, account, bank;
  if (r.counterKind == kDebitor || r.counterKind == kKreditor) {
    char rec[P::kLayout.recordLength];
    bool found = false;
    const FileId id = MakeFileId(r.counterKind == kDebitor ? kSlotDebi : kSlotKred, 0);
    if (GetEqual(rec, KeyValue(r.counterAccount.c_str(), 8), found, id) && found) {
      name = layouts::GetText(rec, P::kName);
      code = layouts::GetText(rec, P::kBankCode);
      account = layouts::GetText(rec, P::kBankAccount);
      bank = layouts::GetText(rec, P::kBankName);
      p.entry.purpose[1] = layouts::GetText(rec, P::kPaymentReference);
    }
  }
  // A transfer goes from the Mandant to the counterparty, a debit the other way.
  OrderEntry& e = p.entry;
  (r.debit ? e.name2 : e.name1) = company;
  (r.debit ? e.bankName2 : e.bankName1) = ownBank;
  (r.debit ? e.name1 : e.name2) = name;
  (r.debit ? e.bankCode1 : e.bankCode2) = code;
  (r.debit ? e.account1 : e.account2) = account;
  (r.debit ? e.bankName1 : e.bankName2) = bank;
  std::string voucher = r.voucherNo;
  // Leading spaces go, so "   417" gives "Beleg 417"; an all-space number leaves just "Beleg ".
  voucher.erase(0, voucher.find_first_not_of(' '));
  e.purpose[0] = (CurrentSettings().verwButxt ? r.text : "Beleg " + voucher).substr(0, 27);
  return p;
}

}  // namespace talvera::payments
