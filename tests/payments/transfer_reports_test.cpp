// The printed order list and the cover sheets of a DTA file, against golden
// files worked out by hand, and the cover sheets' PDF beside the file.
#include "payments/transfer_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/cp1252.h"
#include "core/form_buffer.h"
#include "payments/transfer_form.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "support/golden_report.h"
#include "support/temp_dir.h"

namespace talvera::payments {
namespace {

TransferOrder Order(long id, TransferKind kind, const char* counterparty, const char* code, const char* account,
                    long long cents) {
  TransferOrder o;
  o.id = id;
  o.ownBankAccount = 1200;
  o.kind = kind;
  o.name1 = kind == TransferKind::kCreditTransfer ? "Muster GmbH" : counterparty;
  o.name2 = kind == TransferKind::kCreditTransfer ? counterparty : "Muster GmbH";
  o.textKey = kind == TransferKind::kCreditTransfer ? "51000" : "05000";
  o.counterBankCode = code;
  o.counterAccountNo = account;
  o.counterBankName = "Commerzbank";
  o.bankName = "Sparkasse";
  o.amount = Money::FromCents(cents);
  return o;
}

const DtaHeader kHeader{"37050198", "1234567890", "Muster GmbH", "17", "141226"};

// Bank 1200 with two transfers (one exported) and a debit; bank 1000 has
// none and is left out. Sum 1.234,56 + 119,00 + 50,00 = 1.403,56.
TEST(TransferReports, OrderListHeadsEachBankAccountAndSumsIt) {
  TransferOrder a = Order(1, TransferKind::kCreditTransfer, "Großhandel Süd GmbH", "37040044", "532013000", 123456);
  a.purpose = {"Rechnung ER-1", "Kunde 4711", ""};
  TransferOrder b = Order(2, TransferKind::kCreditTransfer, "Lieferant AG", "10020030", "12345", 11900);
  b.purpose = {"Rechnung ER-2", "", ""};
  b.exportId = 206000001;
  TransferOrder c = Order(3, TransferKind::kDirectDebit, "Meier GmbH", "20030040", "998877", 5000);
  c.purpose = {"Rechnung AR-3", "", ""};
  const std::vector<BankOrders> banks = {
      {1000, "Kasse", "", "", {}},
      {1200, "Sparkasse", "37050198", "1234567890", {a, b, c}},
  };
  ASSERT_GT(BuildOrderListReport(banks, "14.12.2026"), 0);
  testing::ExpectGolden(TALVERA_GOLDEN_DIR, "ueberweisungsliste",
                        testing::GoldenText(TheReportBuffer(), ReportWidth(kReportUeberweisungsliste)));
}

// Two transfers (account sum 532013000 + 12345, bank codes 37040044 +
// 10020030) and one debit: two sheets, the transfers' first.
TEST(TransferReports, CoverSheetsOfADtaFile) {
  const std::vector<TransferOrder> orders = {
      Order(1, TransferKind::kCreditTransfer, "Großhandel Süd GmbH", "37040044", "532013000", 123456),
      Order(2, TransferKind::kDirectDebit, "Meier GmbH", "20030040", "998877", 5000),
      Order(3, TransferKind::kCreditTransfer, "Lieferant AG", "10020030", "12345", 11900),
  };
  const std::vector<CoverSheet> sheets = CoverSheetsOf(kHeader, orders);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].kind, TransferKind::kCreditTransfer);
  EXPECT_EQ(sheets[0].totals.count, 2);
  EXPECT_EQ(sheets[0].totals.cents, 135356);
  EXPECT_EQ(sheets[0].totals.accountSum, 532025345);
  EXPECT_EQ(sheets[0].totals.bankCodeSum, 47060074);
  EXPECT_EQ(sheets[1].kind, TransferKind::kDirectDebit);
  EXPECT_EQ(sheets[1].totals.count, 1);
  EXPECT_EQ(CoverSheetsOf(kHeader, {orders[1]}).size(), 1u) << "debits only: one sheet";

  ASSERT_GT(BuildCoverSheetReport(kHeader, sheets, "14.12.2026"), 0);
  testing::ExpectGolden(TALVERA_GOLDEN_DIR, "begleitzettel",
                        testing::GoldenText(TheReportBuffer(), ReportWidth(kReportBegleitzettel)));
}

// The PDF is whole or absent, and never replaces a file of another run.
TEST(TransferReports, CoverSheetPdfIsWrittenBesideTheFileOnce) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/DTAUS-1200-20261214-1-Begleitzettel.pdf";
  const std::vector<CoverSheet> sheets = {{TransferKind::kCreditTransfer, {1, 11900, 12345, 10020030}}};
  std::string why;
  ASSERT_TRUE(WriteCoverSheetPdf(path, kHeader, sheets, "14.12.2026", &why)) << why;
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/.DTAUS-1200-20261214-1-Begleitzettel.pdf.part"));
  const auto size = std::filesystem::file_size(path);
  EXPECT_FALSE(WriteCoverSheetPdf(path, kHeader, sheets, "14.12.2026", &why));
  EXPECT_NE(why.find(path), std::string::npos) << why;
  EXPECT_EQ(std::filesystem::file_size(path), size);
}

// The slip names the counterparty on top and the Mandant below, by IBAN
// when the order has one; the purpose lines 2 and 3 share the second line;
// the amount ends at its box; each slip ends with a page break.
TEST(TransferForm, FieldsOfTransferAndDebitSlips) {
  TransferOrder t = Order(1, TransferKind::kCreditTransfer, "Großhandel Süd GmbH", "37040044", "532013000", 123456);
  t.purpose = {"Rechnung ER-2001 vom 01.12.", "Kunde 4711", ""};
  TransferOrder d = Order(2, TransferKind::kDirectDebit, "Meier GmbH", "20030040", "998877", 5000);
  d.purpose = {"AR-3", "", ""};
  FormBuffer buffer;
  LayOutTransferForm(t, {"DE89370400440532013000", "COBADEFFXXX"}, buffer);
  LayOutTransferForm(d, {}, buffer);
  ASSERT_EQ(buffer.FormCount(), 2);
  std::vector<std::string> texts;
  for (const FormItem& i : buffer.Items())
    texts.push_back(i.flags & kFormPageBreak ? "|" : std::to_string(i.x) + "," + std::to_string(i.y) + " " +
                                                          Cp1252ToUtf8(i.text));
  const std::vector<std::string> expected = {
      "100,190 Großhandel Süd GmbH",  "100,275 DE89370400440532013000", "100,360 COBADEFFXXX",
      "1234,445 1.234,56",            "100,530 Rechnung ER-2001 vom 01.12.", "100,615 Kunde 4711",
      "100,785 Muster GmbH",          "100,870 Sparkasse",             "|",
      "100,190 Meier GmbH",           "100,275 998877",                "100,360 20030040  Commerzbank",
      "1234,445 50,00",               "100,530 AR-3",                  "100,785 Muster GmbH",
      "100,870 Sparkasse",            "|",
  };
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(buffer.Items()[3].flags & kFormRightAligned, kFormRightAligned);
}

}  // namespace
}  // namespace talvera::payments
