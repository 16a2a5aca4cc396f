/*
 * Table-driven tests of the transfer-order helpers. TextKeyOf and KindOf turn a transfer type, a
 * foreign flag, a percentage and a year into a five-character text key and a direct-debit or
 * credit-transfer kind. CheckOrderEntry reports the first faulty field of an entry.
 * WriteOrderRecord lays an entry out as a fixed-length record, and PresetOfOrder turns a stored
 * order back into an entry that must reproduce the same key. IbanOfAccount builds an IBAN from a
 * bank code and an account, or gives an empty string when the input does not fit.
 */
#include "payments/transfer_order.h"
#include "payments/order_change.h"

#include <gtest/gtest.h>

#include "core/layouts/ueberw.h"
#include "core/message_numbers.h"

namespace talvera::payments {
namespace {

// The foreign flag changes the expected key for every type except kVermoegensw. For the
// kVermoegensw rows the expected key is 54, then the percentage padded to two digits, then the
// last digit of the year: "" with 2026 gives 54006, "5" with 2020 gives 54050, and "40" with 2029
// gives 54409 even though that row is abroad.
TEST(TextKey, EveryTransferTypeWithAndWithoutAbroad) {
  // One row per case. The name feeds SCOPED_TRACE, so a failing expectation reports the row it
  // came from.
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
  // Each row checks both the text key and the kind of its type. Types under 51 are expected as
  // direct debits and the rest as credit transfers.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextKeyOf(row.type, row.abroad, row.percent, row.year), row.key);
    EXPECT_EQ(KindOf(row.type), row.kind);
  }
}

// A credit transfer that should pass CheckOrderEntry. It fills the payee's name, bank code,
// account and bank name and a first purpose line, but not the payer's bank code or account.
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

// A debit that should pass CheckOrderEntry with only the first side and a purpose line filled. The
// second side and the bank names stay empty.
OrderEntry ValidDebit() {
  OrderEntry e;
  e.type = TransferType::kEinzug;
  e.name1 = "Kunde AG";
  e.bankCode1 = "10020030";
  e.account1 = "987654";
  e.purpose[0] = "Rechnung 12";
  return e;
}

// A row expects either no fault or the field and message number of the first fault CheckOrderEntry
// reports. The austrian flag switches the bank-code rule: eight digits are required otherwise,
// while Austrian mode takes any length of digits but answers letters with kEnterBankCode instead
// of kBankCodeDigits.
TEST(OrderEntryCheck, NamesTheFirstWrongFieldAndItsMessage) {
  struct Row {
    const char* name;
    OrderEntry entry;
    bool austrian;
    std::optional<EntryFault> fault;
  };
  // The entry is taken by value, so each row changes its own copy of a valid entry and the row
  // stays a single expression.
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
  // std::optional comparison makes a row expecting std::nullopt fail whenever any fault is
  // reported.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckOrderEntry(row.entry, row.austrian), row.fault);
  }
}

// The record an entry becomes: the counterparty's bank is the payee's for
// a transfer and the payer's for a debit, which DTA and SEPA files read.
TEST(OrderRecord, CounterpartyBankAndKindFollowTheType) {
  namespace U = layouts::ueberw;
  // Both sides are filled, so the type alone decides which side's bank ends up in the counterparty
  // fields of the record.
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
  // For each type the row gives the expected text key, counterparty bank code, account and bank
  // name, and the kind number in the layout.
  const struct {
    TransferType type;
    const char *textKey, *counterCode, *counterAccount, *counterBank;
    long kind;
  } rows[] = {
      {TransferType::kGutschrift, "51000", "37040044", "222", "Commerzbank", U::kCreditTransfer},
      {TransferType::kEinzug, "05000", "20050550", "111", "Nordbank", U::kDirectDebit},
  };
  // The same entry is reused and only its type changes, so any difference between the two records
  // comes from the type.
  for (const auto& row : rows) {
    e.type = row.type;
    // The buffer is exactly one record long, as the ueberw layout defines it.
    char r[U::kLayout.recordLength];
    // 466480 cents is written as "000004664,80": the amount field holds twelve characters, with a
    // decimal comma and leading zeros.
    ASSERT_TRUE(WriteOrderRecord(e, false, 2026, "   1200", Money::FromCents(466480), r));
    EXPECT_EQ(layouts::GetText(r, U::kTextKey), row.textKey);
    EXPECT_EQ(layouts::GetText(r, U::kCounterBankCode), row.counterCode);
    EXPECT_EQ(layouts::GetText(r, U::kCounterAccountNo), row.counterAccount);
    EXPECT_EQ(layouts::GetText(r, U::kCounterBankName), row.counterBank);
    // The kind is read as a number and compared with the layout's own constants, not with the
    // TransferKind enum.
    EXPECT_EQ(layouts::GetNumber(r, U::kKind), row.kind);
    EXPECT_EQ(layouts::GetText(r, U::kAmount), "000004664,80");
    // name2 comes out as typed whatever the type, and the non-ASCII characters survive the round
    // trip through the record.
    EXPECT_EQ(layouts::GetText(r, U::kName2), "Großhandel Süd GmbH");
  }
  // 100000000000000 cents has more digits before the comma than the twelve-character field can
  // hold. Passing nullptr as the record shows that the amount is checked before anything is
  // written.
  EXPECT_FALSE(WriteOrderRecord(e, false, 2026, "   1200", Money::FromCents(100000000000000), nullptr))
      << "an amount beyond the field is refused before the record is touched";
}

// A stored order opened for change must give back its own text key: type,
// foreign flag, percentage and year all come from the key alone.
TEST(OrderChange, PresetGivesBackTheStoredTextKey) {
  // These are the same thirteen keys TextKeyOf is expected to produce in the first test, so this
  // checks that preset and key building are inverses.
  for (const char* key : {"04000", "04888", "05000", "05888", "05006", "05005", "51000", "51888", "53000", "53888",
                          "54006", "54409", "54050"}) {
    SCOPED_TRACE(key);
    TransferOrder o;
    o.textKey = key;
    // Keys starting with '0' are the debit types here. The kind is set to match the key, as a
    // stored order would carry it.
    o.kind = key[0] == '0' ? TransferKind::kDirectDebit : TransferKind::kCreditTransfer;
    // "   1200" is the own bank account right-aligned in seven characters, in the same form
    // WriteOrderRecord receives above.
    const TransferPreset p = PresetOfOrder(o, "   1200", 2026);
    EXPECT_EQ(TextKeyOf(p.entry.type, p.abroad, p.entry.percent, p.year), key);
    EXPECT_EQ(KindOf(p.entry.type), o.kind);
    // Every preset built from a stored order must leave the amount open to change.
    EXPECT_TRUE(p.amountEditable);
  }
}

// The counterparty's bank lands on its side: the payee's for a transfer, the
// payer's for a debit; the own bank's name on the other.
TEST(OrderChange, PresetPutsTheCounterpartyBankOnItsSide) {
  // The order's kind stays at its default for the first key "51000", and the debit key later comes
  // with an explicit kDirectDebit.
  TransferOrder o;
  o.counterBankCode = "37040044";
  o.counterAccountNo = "532013000";
  o.counterBankName = "Commerzbank";
  o.bankName = "Sparkasse";
  o.textKey = "51000";
  TransferPreset p = PresetOfOrder(o, "   1200", 2026);
  // For a credit transfer the counterparty's code, account and bank name go to the second side,
  // and the own bank's name goes to bankName1.
  EXPECT_EQ(p.entry.bankCode2, "37040044");
  EXPECT_EQ(p.entry.account2, "532013000");
  EXPECT_EQ(p.entry.bankName2, "Commerzbank");
  EXPECT_EQ(p.entry.bankName1, "Sparkasse");
  o.textKey = "05000";
  o.kind = TransferKind::kDirectDebit;
  p = PresetOfOrder(o, "   1200", 2026);
  // For a debit the counterparty's fields go to the first side, and the own bank's name moves to
  // bankName2.
  EXPECT_EQ(p.entry.bankCode1, "37040044");
  EXPECT_EQ(p.entry.account1, "532013000");
  EXPECT_EQ(p.entry.bankName1, "Commerzbank");
  EXPECT_EQ(p.entry.bankName2, "Sparkasse");
}

// A failed conversion gives an empty string rather than an error. The German IBAN holds the
// eight-digit code and the account padded to ten digits (0532013000). The Austrian one holds the
// five-digit code and the account padded to eleven (00234573201).
TEST(OrderChange, IbanOfAccount) {
  struct Row {
    const char* name;
    const char* code;
    const char* account;
    bool austrian;
    const char* iban;
  } rows[] = {
      {"German", "37040044", "532013000", false, "DE89370400440532013000"},
      {"Austrian", "19043", "234573201", true, "AT611904300234573201"},
      {"short bank code", "3704004", "532013000", false, ""},
      {"German code in Austrian mode", "37040044", "532013000", true, ""},
      {"letters in the account", "37040044", "53201300X", false, ""},
      {"account too long", "37040044", "12345678901", false, ""},
      {"no account", "37040044", "", false, ""},
  };
  // Each row names itself in the trace, so a wrong IBAN or a missing empty result points to its
  // case.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(IbanOfAccount(r.code, r.account, r.austrian), r.iban);
  }
}

}  // namespace
}  // namespace talvera::payments
