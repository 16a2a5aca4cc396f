#include "payments/transfer_order.h"

#include <gtest/gtest.h>

#include "core/layouts/ueberw.h"
#include "core/message_numbers.h"

namespace talvera::payments {
namespace {

TEST(TextKey, EveryTransferTypeWithAndWithoutAbroad) {
  struct Row {
    const char* name;
    TransferType type;
    bool abroad;
    const char* percent;
    int year;
    const char* key;
    TransferKind kind;
  };
  const Row rows[] = {
      {"Abbuchung", TransferType::kAbbuchung, false, "", 2026, "04000", TransferKind::kDirectDebit},
      {"AbbuchungAusland", TransferType::kAbbuchung, true, "", 2026, "04888", TransferKind::kDirectDebit},
      {"Einzug", TransferType::kEinzug, false, "", 2026, "05000", TransferKind::kDirectDebit},
      {"EinzugAusland", TransferType::kEinzug, true, "", 2026, "05888", TransferKind::kDirectDebit},
      {"Pos", TransferType::kPosVerfuegung, false, "", 2026, "05006", TransferKind::kDirectDebit},
      {"PosAusland", TransferType::kPosVerfuegung, true, "", 2026, "05005", TransferKind::kDirectDebit},
      {"Gutschrift", TransferType::kGutschrift, false, "", 2026, "51000", TransferKind::kCreditTransfer},
      {"GutschriftAusland", TransferType::kGutschrift, true, "", 2026, "51888", TransferKind::kCreditTransfer},
      {"Lohn", TransferType::kLohnGutschrift, false, "", 2026, "53000", TransferKind::kCreditTransfer},
      {"LohnAusland", TransferType::kLohnGutschrift, true, "", 2026, "53888", TransferKind::kCreditTransfer},
      {"VermoegenswLeeresProzent", TransferType::kVermoegensw, false, "", 2026, "54006", TransferKind::kCreditTransfer},
      {"VermoegenswAuslandOhneWirkung", TransferType::kVermoegensw, true, "40", 2029, "54409", TransferKind::kCreditTransfer},
      {"VermoegenswEinstelligesProzent", TransferType::kVermoegensw, false, "5", 2020, "54050", TransferKind::kCreditTransfer},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextKeyOf(row.type, row.abroad, row.percent, row.year), row.key);
    EXPECT_EQ(KindOf(row.type), row.kind);
  }
}

OrderEntry ValidCredit() {
  OrderEntry e;
  e.type = TransferType::kGutschrift;
  e.name1 = "Muster GmbH";
  e.bankName1 = "Sparkasse";
  e.name2 = "Lieferant KG";
  e.bankCode2 = "37050198";
  e.account2 = "1234567890";
  e.bankName2 = "Volksbank";
  e.purpose[0] = "Rechnung 4711";
  return e;
}

OrderEntry ValidDebit() {
  OrderEntry e;
  e.type = TransferType::kEinzug;
  e.name1 = "Kunde AG";
  e.bankCode1 = "10020030";
  e.account1 = "987654";
  e.purpose[0] = "Rechnung 12";
  return e;
}

TEST(OrderEntryCheck, NamesTheFirstWrongFieldAndItsMessage) {
  struct Row {
    const char* name;
    OrderEntry entry;
    bool austrian;
    std::optional<EntryFault> fault;
  };
  auto with = [](OrderEntry e, auto change) { change(e); return e; };
  const Row rows[] = {
      {"GutschriftVollstaendig", ValidCredit(), false, std::nullopt},
      {"LastschriftVollstaendig", ValidDebit(), false, std::nullopt},
      {"OhneName1", with(ValidCredit(), [](OrderEntry& e) { e.name1 = "  "; }), false,
       EntryFault{EntryField::kName1, msg::kMarkedFieldEmpty}},
      {"GutschriftOhneEmpfaenger", with(ValidCredit(), [](OrderEntry& e) { e.name2.clear(); }), false,
       EntryFault{EntryField::kName2, msg::kMarkedFieldEmpty}},
      {"BlzSiebenStellen", with(ValidCredit(), [](OrderEntry& e) { e.bankCode2 = "3705019"; }), false,
       EntryFault{EntryField::kBankCode2, msg::kBankCodeDigits}},
      {"BlzMitBuchstabe", with(ValidCredit(), [](OrderEntry& e) { e.bankCode2 = "3705019X"; }), false,
       EntryFault{EntryField::kBankCode2, msg::kBankCodeDigits}},
      {"OesterreichBlzBeliebigLang", with(ValidCredit(), [](OrderEntry& e) { e.bankCode2 = "12000"; }), true,
       std::nullopt},
      {"OesterreichBlzMitBuchstabe", with(ValidCredit(), [](OrderEntry& e) { e.bankCode2 = "12A00"; }), true,
       EntryFault{EntryField::kBankCode2, msg::kEnterBankCode}},
      {"KontoMitBuchstabe", with(ValidCredit(), [](OrderEntry& e) { e.account2 = "12-34"; }), false,
       EntryFault{EntryField::kAccount2, msg::kDigitsOnly}},
      {"GutschriftOhneBankname", with(ValidCredit(), [](OrderEntry& e) { e.bankName2.clear(); }), false,
       EntryFault{EntryField::kBankName2, msg::kMarkedFieldEmpty}},
      {"LastschriftPrueftObereBank", with(ValidDebit(), [](OrderEntry& e) { e.bankCode1 = "1"; }), false,
       EntryFault{EntryField::kBankCode1, msg::kBankCodeDigits}},
      {"LastschriftBrauchtKeinenEmpfaenger", with(ValidDebit(), [](OrderEntry& e) { e.name2.clear(); }), false,
       std::nullopt},
      {"OhneVerwendungszweck", with(ValidDebit(), [](OrderEntry& e) { e.purpose[0].clear(); }), false,
       EntryFault{EntryField::kPurpose1, msg::kMarkedFieldEmpty}},
      {"ProzentNichtNumerisch",
       with(ValidCredit(), [](OrderEntry& e) { e.type = TransferType::kVermoegensw; e.percent = "4x"; }), false,
       EntryFault{EntryField::kPercent, msg::kDigitsOnly}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckOrderEntry(row.entry, row.austrian), row.fault);
  }
}

// The record an entry becomes: the counterparty's bank is the payee's for
// a transfer and the payer's for a debit, which DTA and SEPA files read.
TEST(OrderRecord, CounterpartyBankAndKindFollowTheType) {
  namespace U = layouts::ueberw;
  OrderEntry e;
  e.name1 = "Handel Nord GmbH";
  e.bankCode1 = "20050550";
  e.account1 = "111";
  e.bankName1 = "Nordbank";
  e.name2 = "Großhandel Süd GmbH";
  e.bankCode2 = "37040044";
  e.account2 = "222";
  e.bankName2 = "Commerzbank";
  e.purpose[0] = "Rechnung ER2001";
  const struct {
    TransferType type;
    const char *textKey, *counterCode, *counterAccount, *counterBank;
    long kind;
  } rows[] = {
      {TransferType::kGutschrift, "51000", "37040044", "222", "Commerzbank", U::kCreditTransfer},
      {TransferType::kEinzug, "05000", "20050550", "111", "Nordbank", U::kDirectDebit},
  };
  for (const auto& row : rows) {
    e.type = row.type;
    char r[U::kLayout.recordLength];
    ASSERT_TRUE(WriteOrderRecord(e, false, 2026, "   1200", Money::FromCents(466480), r));
    EXPECT_EQ(layouts::GetText(r, U::kTextKey), row.textKey);
    EXPECT_EQ(layouts::GetText(r, U::kCounterBankCode), row.counterCode);
    EXPECT_EQ(layouts::GetText(r, U::kCounterAccountNo), row.counterAccount);
    EXPECT_EQ(layouts::GetText(r, U::kCounterBankName), row.counterBank);
    EXPECT_EQ(layouts::GetNumber(r, U::kKind), row.kind);
    EXPECT_EQ(layouts::GetText(r, U::kAmount), "000004664,80");
    EXPECT_EQ(layouts::GetText(r, U::kName2), "Großhandel Süd GmbH");
  }
  EXPECT_FALSE(WriteOrderRecord(e, false, 2026, "   1200", Money::FromCents(100000000000000), nullptr))
      << "an amount beyond the field is refused before the record is touched";
}

}  // namespace
}  // namespace talvera::payments
