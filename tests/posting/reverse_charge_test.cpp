// Services whose recipient owes the tax (§ 13b UStG) on the SKR 03 template:
// the engine writes output and input tax like for an EG acquisition, the
// storno takes them back, and the VAT return shows base and tax where the
// accounts' Kennzahlen say. Figures worked out by hand.
#include <cstring>
#include <map>

#include "core/layouts/steke.h"
#include "posting/booking_checks.h"
#include "posting/invariants.h"
#include "posting/storno.h"
#include "posting/tax_proposal.h"
#include "posting_fixture.h"
#include "tax/ustva_computation.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, K = 4, D = 8;
constexpr int kSection13b = 1;

class ReverseChargeTest : public PostingTest {
 protected:
  static long long C(const std::string& amount) {
    long long c = 0;
    AmountToCents(amount.c_str(), &c);
    return c;
  }
  // Debit minus credit of a Sachkonto in June 2026.
  long long Net(const char* account) { return C(Total(S, account, 6, 0)) - C(Total(S, account, 6, 1)); }

  // A purchase of `gross` on a § 13b account, net = gross, at the rate the
  // account proposes (19 % for 3125).
  static Booking Service(const char* debit, int debitKind, const char* credit, int creditKind,
                         const char* gross, int taxSide = 2, const char* rate = "19,00") {
    Booking b("150646", "Montage", "E-13");
    b.Line(debit, debitKind, credit, creditKind, gross, nullptr, taxSide, kSection13b, rate);
    return b;
  }
  long Post(Booking& b) {
    long number = 0;
    EXPECT_TRUE(PostRecord(b.data(), {}, &number));
    return number;
  }
  void ExpectBalanced() {
    std::vector<std::string> problems;
    ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
  // The return of June 2026.
  UstvaReturn June() {
    UstvaPeriod period;
    EXPECT_EQ(ResolveUstvaPeriod(6, 2026, CurrentMandant().fiscalStartMonth, period), UstvaPeriodRefusal::kNone);
    UstvaReturn out;
    EXPECT_TRUE(ComputeUstva(period, UstvaBooks{}, out));
    return out;
  }
  void ExpectReturn(const std::map<std::string, long long>& expected, long long result) {
    UstvaReturn r = June();
    for (const auto& [term, cents] : expected) EXPECT_EQ(r.Term(term), cents) << term;
    EXPECT_EQ(r.result, result);
  }
};

TEST_F(ReverseChargeTest, ServiceOfAForeignContractorPostsBothTaxesAndItsStornoTakesThemBack) {
  // 1.000,00 net from Kreditor 70000 on 3125 (§ 13b, 19 %, Kennzahl 84):
  // 190,00 output tax on 1787, 190,00 input tax on 1577, the Kreditor 1.000,00.
  Booking service = Service("3125", S, "70000", K, "000001000,00");
  long number = Post(service);
  auto j = Journal();
  ASSERT_EQ(j.size(), 3u);  // the line, its collective record, the reverse charge
  EXPECT_EQ(J(j[2], bube::kDebitAccount), "   1577");
  EXPECT_EQ(J(j[2], bube::kCreditAccount), "   1787");
  EXPECT_EQ(J(j[2], bube::kDebitAmount), "000000190,00");
  EXPECT_EQ(JN(j[2], bube::kFlags), 0x10);
  EXPECT_EQ(J(j[0], bube::kTaxAccount), "") << "the invoice carries no tax";
  EXPECT_EQ(Net("3125"), 100000);
  EXPECT_EQ(Net("1577"), 19000);
  EXPECT_EQ(Net("1787"), -19000);
  EXPECT_EQ(Total(K, "70000", 6, 1), "000001000,00");
  EXPECT_EQ(Net("1574") + Net("1774"), 0) << "no EG tax";
  ExpectBalanced();
  // The return: base 84 = 1.000, its tax 85 = 190,00, input tax 67 = 190,00.
  ExpectReturn({{"84", 100000}, {"85", 19000}, {"67", 19000}, {"ust", 19000}, {"vst", 19000}}, 0);

  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
  for (const char* account : {"3125", "1577", "1787", "1574", "1774"}) EXPECT_EQ(Net(account), 0) << account;
  EXPECT_EQ(C(Total(S, "1577", 6, 0)), 0);
  ExpectBalanced();
  ExpectReturn({{"84", 0}, {"85", 0}, {"67", 0}}, 0);
}

TEST_F(ReverseChargeTest, TaxOwedFollowsSideRateAndPartner) {
  struct Case {
    const char* name;
    Booking booking;
    const char* input;  // the pair that carries the tax; nullptr: none
    const char* output;
    long long tax;      // net of the input-tax account
  } cases[] = {
      {"paid at once from the bank", Service("3125", S, "1200", S, "000000100,00"), "1577", "1787", 1900},
      {"discount of the contractor lowers the tax", Service("70000", K, "3151", S, "000000100,00", 1), "1577",
       "1787", -1900},
      {"a 7 % account", Service("3110", S, "70000", K, "000000100,00", 2, "07,00"), "1578", "1785", 700},
      {"a rate typed over the account's takes the pair of that rate",
       Service("3125", S, "70000", K, "000000100,00", 2, "07,00"), "1578", "1785", 700},
      {"a sale to a Debitor owes nothing", Service("10000", D, "3125", S, "000000100,00", 1), nullptr, nullptr, 0},
  };
  const char* pairs[] = {"1577", "1787", "1578", "1785"};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, long long> before;
    for (const char* account : pairs) before[account] = Net(account);
    long number = Post(c.booking);
    for (const char* account : pairs) {
      long long moved = c.input && std::string(account) == c.input    ? c.tax
                        : c.output && std::string(account) == c.output ? -c.tax
                                                                       : 0;
      EXPECT_EQ(Net(account) - before[account], moved) << account;
    }
    // The storno charges the same rate back, whatever the account's.
    EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
    for (const char* account : pairs) EXPECT_EQ(Net(account), before[account]) << account;
  }
  ExpectBalanced();
}

// One booking with an EG acquisition and a § 13b service at the same rate:
// each class its own charge on its own accounts, and the storno finds them
// again.
TEST_F(ReverseChargeTest, EgAndSection13bChargesStayApart) {
  Booking b("150646", "Material und Montage", "E-14");
  b.Line("3425", S, "70000", K, "000001000,00", nullptr, 2, 0x80, "")
      .Line("3125", S, "70000", K, "000000500,00", nullptr, 2, kSection13b, "19,00");
  long number = Post(b);
  EXPECT_EQ(Net("1574"), 19000);
  EXPECT_EQ(Net("1774"), -19000);
  EXPECT_EQ(Net("1577"), 9500);
  EXPECT_EQ(Net("1787"), -9500);
  // 89 = 1.000 (tax computed), 61 = 190,00; 84 = 500, 85 = 95,00, 67 = 95,00.
  ExpectReturn({{"89", 100000}, {"St89", 19000}, {"61", 19000}, {"84", 50000}, {"85", 9500}, {"67", 9500}}, 0);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
  for (const char* account : {"1574", "1774", "1577", "1787"}) EXPECT_EQ(Net(account), 0) << account;
  ExpectBalanced();
}

TEST_F(ReverseChargeTest, EuServiceGoesToItsOwnKennzahlen) {
  // 3123: services of EU contractors, Kennzahl 46; the tax goes to 47.
  ASSERT_TRUE(Service("3123", S, "70000", K, "000000500,00").Post());
  ExpectReturn({{"46", 50000}, {"47", 9500}, {"67", 9500}, {"84", 0}, {"85", 0}}, 0);
}

// Books created before § 13b had rate records of their own: the booking is
// refused with the missing record named, and nothing is written.
TEST_F(ReverseChargeTest, BooksWithoutSection13bRecordsRefuseTheBooking) {
  namespace steke = layouts::steke;
  std::vector<char> r(steke::kLayout.recordLength);
  bool found = false;
  while (GetFirstFound(r.data(), found, MakeFileId(kSlotSteke, 0)) && found &&
         layouts::GetNumber(r.data(), steke::kRateClass) == kSection13b)
    ASSERT_TRUE(Delete(kSlotSteke));
  CloseSlot(kSlotSteke);
  std::vector<RateRecord> left;
  ASSERT_TRUE(ListRateRecords(kSection13b, left));
  ASSERT_TRUE(left.empty());

  // The entry checks: the proposal keeps the class, the check names the record.
  BookingDraft d;
  d.documentDate = "15.06.26";
  d.documentNumber = "E-15";
  d.debit = "3125";
  d.credit = "70000";
  d.gross = "1000,00";
  AccountRef debit, credit;
  ASSERT_TRUE(ProposeDraftTax(d, debit, credit));
  EXPECT_EQ(d.proposal.taxClass, kSection13b);
  std::vector<char> record(bat::kLayout.recordLength);
  CheckResult check = CheckBooking(d, {}, record.data());
  EXPECT_FALSE(check);
  EXPECT_EQ(check.message, 794);
  EXPECT_EQ(check.control, buclau::kRate);
  EXPECT_EQ(check.argument, "15.06.2026");

  // The engine, for paths without the checks.
  messages_.Clear();
  EXPECT_FALSE(Service("3125", S, "70000", K, "000001000,00").Post());
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{794});
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(Net("3125"), 0);
  EXPECT_EQ(Total(K, "70000", 6, 1), "000000000,00");
}

// ---- One account pair per rate, in SKR 03 and SKR 04 -------------------------------------
//
// A reverse charge at the reduced rate was written on the standard-rate
// pair: the EG and § 13b rate records held one pair for every rate.

class ChargePairTest : public ReverseChargeTest, public ::testing::WithParamInterface<char> {
 protected:
  char Chart() const override { return GetParam(); }
  void SetUp() override {
    ReverseChargeTest::SetUp();
    if (Chart() == '4') {
      std::strcpy(CurrentMandant().receivablesAccount, "   1200");
      std::strcpy(CurrentMandant().payablesAccount, "   3300");
    }
  }
  // An acquisition account like `model` with an own EG rate the chart has
  // no account for (16 % and 5 % of the second half of 2020).
  void AddEcAccount(const char* model, const char* number, const char* rate) {
    namespace sako = layouts::sako;
    std::vector<char> r = Account(S, model);
    char padded[8];
    std::snprintf(padded, sizeof padded, "%7s", number);
    layouts::SetRawText(r.data(), sako::kAccountNo, padded);
    layouts::SetText(r.data(), sako::kShortCode, number);
    layouts::SetRawText(r.data(), sako::kRate, rate);
    ASSERT_TRUE(Insert(r.data(), kSlotSako));
  }
  // The booking's tax pairs of both kinds, in the chart's numbers.
  std::vector<const char*> Pairs() const {
    if (Chart() == '4') return {"1402", "1403", "1404", "1407", "1408", "1409", "3802", "3803", "3804", "3835", "3836", "3837"};
    return {"1572", "1573", "1574", "1577", "1578", "1772", "1773", "1774", "1785", "1787"};
  }
};

struct ChargeCase {
  char chart;
  const char* name;
  const char* account;       // the purchase, 1.000,00 from Kreditor 70000
  int taxClass;              // EG (0x80) or § 13b
  const char* rate;          // typed (§ 13b); EG takes the account's own rate
  const char* documentDate;  // posted 15.06.2026
  const char* input;
  const char* output;
  long long tax;
};

// Worked by hand: 1.000,00 at the rate, on the pair the chart keeps for it.
const ChargeCase kChargeCases[] = {
    {'3', "EG acquisition at 19 %", "3425", 0x80, "", "150646", "1574", "1774", 19000},
    {'3', "EG acquisition at 7 %", "3420", 0x80, "", "150646", "1572", "1772", 7000},
    {'3', "section 13b service at 19 %", "3125", kSection13b, "19,00", "150646", "1577", "1787", 19000},
    {'3', "section 13b EU service at 7 %", "3113", kSection13b, "07,00", "150646", "1578", "1785", 7000},
    {'3', "EG acquisition at 16 % in 2020 on the 16 % pair", "3426", 0x80, "", "150840", "1573", "1773", 16000},
    {'3', "EG acquisition at 5 % in 2020 on the reduced pair (no 5 % pair)", "3427", 0x80, "", "150840", "1572",
     "1772", 5000},
    {'3', "section 13b at 16 % in 2020 on the general pair (no 16 % pair)", "3125", kSection13b, "16,00", "150840",
     "1578", "1785", 16000},
    {'3', "section 13b at 19 % in 2020 keeps the 19 % pair", "3125", kSection13b, "19,00", "150840", "1577", "1787",
     19000},
    {'4', "EG acquisition at 19 %", "5425", 0x80, "", "150646", "1404", "3804", 19000},
    {'4', "EG acquisition at 7 %", "5420", 0x80, "", "150646", "1402", "3802", 7000},
    {'4', "section 13b service at 19 %", "5925", kSection13b, "19,00", "150646", "1407", "3837", 19000},
    {'4', "section 13b EU service at 7 %", "5913", kSection13b, "07,00", "150646", "1408", "3835", 7000},
    {'4', "EG acquisition at 16 % in 2020 on the 16 % pair", "5426", 0x80, "", "150840", "1403", "3803", 16000},
    {'4', "section 13b at 16 % in 2020 on the 16 % pair", "5925", kSection13b, "16,00", "150840", "1409", "3836",
     16000},
    {'4', "section 13b at 5 % in 2020 on the reduced pair (no 5 % pair)", "5910", kSection13b, "05,00", "150840",
     "1408", "3835", 5000},
};

TEST_P(ChargePairTest, ReducedRateChargeWentToTheStandardRatePair) {
  // Cause: the EG and § 13b rate records held one account pair for all rates.
  AddEcAccount(Chart() == '4' ? "5425" : "3425", Chart() == '4' ? "5426" : "3426", "16,00");
  AddEcAccount(Chart() == '4' ? "5420" : "3420", Chart() == '4' ? "5427" : "3427", "05,00");
  for (const ChargeCase& c : kChargeCases) {
    if (c.chart != Chart()) continue;
    SCOPED_TRACE(c.name);
    Booking b("150646", "Einkauf", "E-20");
    b.Line(c.account, S, "70000", K, "000001000,00", nullptr, 2, c.taxClass, c.rate).DocumentDate(c.documentDate);
    long number = Post(b);
    for (const char* account : Pairs()) {
      long long expected = std::string(account) == c.input ? c.tax : std::string(account) == c.output ? -c.tax : 0;
      EXPECT_EQ(Net(account), expected) << account;
    }
    // The storno finds the same pair again.
    EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
    for (const char* account : Pairs()) EXPECT_EQ(Net(account), 0) << account;
  }
  ExpectBalanced();
}

// One booking with both kinds at both rates: each rate its own charge on
// its own pair, the return as before (each pair of a kind carries the same
// Kennzahl), and the storno takes every charge back.
TEST_P(ChargePairTest, SplitBookingChargesEachRateOnItsOwnPair) {
  bool skr04 = Chart() == '4';
  Booking b("150646", "Material und Montage", "E-21");
  b.Line(skr04 ? "5425" : "3425", S, "70000", K, "000001000,00", nullptr, 2, 0x80, "")
      .Line(skr04 ? "5420" : "3420", S, "70000", K, "000000500,00", nullptr, 2, 0x80, "")
      .Line(skr04 ? "5925" : "3125", S, "70000", K, "000000200,00", nullptr, 2, kSection13b, "19,00")
      .Line(skr04 ? "5913" : "3113", S, "70000", K, "000000100,00", nullptr, 2, kSection13b, "07,00");
  long number = Post(b);
  // 19 % of 1.000 = 190,00; 7 % of 500 = 35,00; 19 % of 200 = 38,00; 7 % of 100 = 7,00.
  struct Pair {
    const char *input, *output;
    long long tax;
  } pairs[] = {{skr04 ? "1404" : "1574", skr04 ? "3804" : "1774", 19000},
               {skr04 ? "1402" : "1572", skr04 ? "3802" : "1772", 3500},
               {skr04 ? "1407" : "1577", skr04 ? "3837" : "1787", 3800},
               {skr04 ? "1408" : "1578", skr04 ? "3835" : "1785", 700}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(Net(p.input), p.tax) << p.input;
    EXPECT_EQ(Net(p.output), -p.tax) << p.output;
  }
  ExpectBalanced();
  // 89 = 1.000 (its tax computed), 93 = 500 (computed), 61 = 225,00;
  // 84 = 200, 85 = 38,00; 46 = 100, 47 = 7,00; 67 = 45,00.
  ExpectReturn({{"89", 100000}, {"St89", 19000}, {"93", 50000}, {"St93", 3500}, {"61", 22500}, {"84", 20000},
                {"85", 3800}, {"46", 10000}, {"47", 700}, {"67", 4500}},
               0);
  EXPECT_EQ(CancelBooking(number, ""), StornoResult::kPosted);
  for (const Pair& p : pairs) {
    EXPECT_EQ(Net(p.input), 0) << p.input;
    EXPECT_EQ(Net(p.output), 0) << p.output;
  }
  ExpectBalanced();
}

INSTANTIATE_TEST_SUITE_P(Charts, ChargePairTest, ::testing::Values('3', '4'),
                         [](const auto& info) { return std::string("SKR0") + info.param; });

}  // namespace
}  // namespace talvera::testing
