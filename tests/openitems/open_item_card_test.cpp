// The open-item card driven by control id on the small SKR 03 Mandant: a
// customer's payment with discount typed in the entry dialog and settled
// through the card at once, a settlement from the menu into batch 14, and
// the questions on leaving. The books are checked against hand figures.
//
// The invoice: 1.190,00 (1.000,00 + 190,00 VAT) to Meier (10000) on
// 15.03.2026, 2 % discount within 10 days: 23,80 until 25.03.2026. Paid on
// 20.03. with 1.166,20: the discount 23,80 is 20,00 net on 8736 and 3,80
// off the output tax 1776; Meier is credited 1.190,00 and the item is gone.
#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <map>

#include "core/layouts/bank.h"
#include "core/layouts/bankiban.h"
#include "core/layouts/fista.h"
#include "openitems/dunning_letter_print.h"
#include "openitems/dunning_letters.h"
#include "core/message_numbers.h"
#include "openitems/dunning_mark_dialog.h"
#include "openitems/open_item.h"
#include "openitems/open_item_dialog.h"
#include "openitems/open_item_card_dialog.h"
#include "posting/batch_bookings.h"
#include "posting/booking_controls.h"
#include "posting/booking_list_dialog_view.h"
#include "posting/invariants.h"
#include "posting/posting_dialog.h"
#include "posting/posting_fixture.h"

namespace talvera::testing {
namespace {

using namespace opkartei;
using openitems::OpenItem;
constexpr int S = 2, D = 8;

class OpenItemCardTest : public PostingTest {
 public:
  void SetUp() override {
    PostingTest::SetUp();
    for (const char* file : {"butext", "buscha"}) ASSERT_TRUE(layouts::CreateFile(YearDirectory("2026"), file));
    // 1200 is the bank account the payments go through.
    SlotKeptOpen keep(kSlotBank);
    char r[layouts::bank::kLayout.recordLength];
    layouts::InitRecord(layouts::bank::kLayout, r);
    layouts::SetRawText(r, layouts::bank::kAccountNo, "   1200");
    layouts::SetText(r, layouts::bank::kBankName, "Sparkasse");
    ASSERT_TRUE(Insert(r, MakeFileId(kSlotBank, 0)));
    CurrentSettings().opKartei = 12;
    ASSERT_TRUE(Booking("150346", "Rechnung", "RE-1")
                    .Line("10000", D, "8400", S, "000001190,00", "000001000,00", 1, 2, "19,00")
                    .Post());
  }
  void TearDown() override {
    InstallSettlementCard({});
    PostingTest::TearDown();
  }
  std::vector<OpenItem> Items() {
    std::vector<OpenItem> items;
    EXPECT_TRUE(openitems::ReadOpenItems(openitems::kDebitor, "  10000", items));
    return items;
  }
  // The payment area filled for the first item as a user would: the
  // amount typed key by key, so that the discount is proposed.
  static void TypePayment(OpenItemCard& card, const char* date, const char* payment) {
    EXPECT_TRUE(card.SelectRow(0));
    card.SetFieldText(kPayDate, date);
    card.Combo(kPayBank)->setCurrentIndex(0);
    card.Edit(kPayAmount)->clear();
    QTest::keyClicks(card.Edit(kPayAmount), payment);
  }
  std::string Net(int kind, const char* account, int period) {
    Money m = *Money::FromText(Total(kind, account, period, 0).c_str()) -
              *Money::FromText(Total(kind, account, period, 1).c_str());
    AmountText t;
    EXPECT_TRUE(m.ToText(t));
    return t;
  }
  void ExpectConsistent() {
    std::vector<std::string> problems;
    ASSERT_TRUE(CheckTotalsAgainstJournal(problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
};

TEST_F(OpenItemCardTest, PaymentWithDiscountFromTheEntryDialogReplacesTheBooking) {
  // The card the entry dialog opens, driven while it is open.
  std::vector<std::string> shown;
  InstallSettlementCard([&](const SettlementRequest& request) {
    EXPECT_EQ(request.account, "  10000");
    EXPECT_EQ(request.bankAccount, "   1200");
    OpenItemCardOptions options;
    options.personalKind = request.personalKind;
    options.payment = request;
    OpenItemCard card(nullptr, options);
    card.show();
    EXPECT_EQ(card.FieldText(kBookingAmount), "1.166,20");
    EXPECT_EQ(card.FieldText(kPayDate), "20.03.2026") << "the payment date is the booking's";
    EXPECT_EQ(card.model()->rowCount(), 1) << "only the paying customer's items";
    TypePayment(card, "20.03.2026", "1166,20");
    shown.push_back(card.FieldText(kPayDiscount));
    EXPECT_TRUE(card.EnterPayment());
    shown.push_back(card.FieldText(kSum));
    shown.push_back(card.FieldText(kRest));
    shown.push_back(card.FieldText(kCount));
    EXPECT_TRUE(card.Leave());
    return card.result();
  });
  PostingDialogOptions o;
  o.user = "anna";
  o.month = MonthOf(3, 2026);
  PostingDialog dialog(nullptr, std::move(o));
  dialog.show();
  ASSERT_TRUE(dialog.Start());
  dialog.SetFieldText(buclau::kDate, "20.03.26");
  dialog.SetFieldText(buclau::kDocumentNumber, "Z-1");
  dialog.SetFieldText(buclau::kDebit, "1200");
  dialog.SetFieldText(buclau::kCredit, "10000");
  dialog.EvaluateAccounts();
  dialog.SetFieldText(buclau::kGross, "1166,20");
  dialog.Combo(buclau::kText)->setEditText("Zahlung Meier");
  ASSERT_TRUE(dialog.ConfirmBooking()) << (messages_.Numbers().empty() ? 0 : messages_.Numbers().front());
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{});
  EXPECT_EQ(shown, (std::vector<std::string>{"23,80", "1.166,20", "0,00", "1"}));

  // Posted at once, nothing waits: the settlement cannot be taken back.
  // The list holds the month's invoice and the settlement.
  const auto& entries = dialog.list()->model()->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(entries.back().pending);
  EXPECT_TRUE(entries.back().fromThisDialog);
  EXPECT_NE(entries.back().postingNumber, 0);
  EXPECT_FALSE(dialog.TakeBack());
  EXPECT_TRUE(Items().empty()) << "payment less discount closes the item";
  EXPECT_EQ(Total(S, "1200", 3, 0), "000001166,20");
  EXPECT_EQ(Total(S, "8736", 3, 0), "000000020,00");
  EXPECT_EQ(Net(S, "1776", 3), "000000186-20") << "190,00 less the discount's 3,80";
  EXPECT_EQ(Net(D, "10000", 3), "000000000,00");
  ExpectConsistent();
  std::vector<std::string> texts;
  for (const auto& r : Journal())
    if (J(r, bube::kVoucherNo) == "Z-1") texts.push_back(J(r, bube::kText));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Zahlung Meier");
  EXPECT_TRUE(dialog.End());
}

// A bank statement line taken over into the entry dialog carries its mark
// with the first posting. The card's settlement replaced that posting and
// left the mark out, so the line stayed "not taken over" and was offered
// again; the mark now goes into the settlement's transaction, and a mark
// that cannot be written takes the settlement back.
TEST_F(OpenItemCardTest, StatementMarkWentMissingWhenTheCardSettledThePayment) {
  struct Row {
    const char* name;
    bool markWritten;
  };
  // Refused first: it leaves the item open for the second row.
  for (Row row : {Row{"mark refused", false}, Row{"mark written", true}}) {
    SCOPED_TRACE(row.name);
    bool leftCard = false;
    InstallSettlementCard([&](const SettlementRequest& request) {
      OpenItemCardOptions options;
      options.personalKind = request.personalKind;
      options.payment = request;
      OpenItemCard card(nullptr, options);
      card.show();
      TypePayment(card, "20.03.2026", "1166,20");
      EXPECT_TRUE(card.EnterPayment());
      leftCard = card.Leave();
      // Left open, the user gives up the booking there.
      return leftCard ? card.result() : FollowUpResult{FollowUp::kCancelled, {}};
    });
    int marks = 0;
    PostingDialogOptions o;
    o.user = "anna";
    o.month = MonthOf(3, 2026);
    o.withFirstPosting = [&marks, &row] {
      ++marks;
      return row.markWritten;
    };
    PostingDialog dialog(nullptr, std::move(o));
    dialog.show();
    ASSERT_TRUE(dialog.Start());
    dialog.SetFieldText(buclau::kDate, "20.03.26");
    dialog.SetFieldText(buclau::kDocumentNumber, "Z-1");
    dialog.SetFieldText(buclau::kDebit, "1200");
    dialog.SetFieldText(buclau::kCredit, "10000");
    dialog.EvaluateAccounts();
    dialog.SetFieldText(buclau::kGross, "1166,20");
    EXPECT_EQ(dialog.ConfirmBooking(), row.markWritten);
    EXPECT_EQ(marks, 1) << "asked once, inside the settlement";
    EXPECT_EQ(leftCard, row.markWritten);
    EXPECT_EQ(Items().empty(), row.markWritten) << "the item is settled exactly when the mark is written";
    EXPECT_EQ(Total(S, "1200", 3, 0), row.markWritten ? "000001166,20" : "000000000,00");
    ExpectConsistent();
    messages_.Clear();
    dialog.End();
  }
}

// From the entry dialog the card checks its sum and the year on leaving.
TEST_F(OpenItemCardTest, LeavingTheCardOfAPayment) {
  struct Row {
    const char* name;
    const char* date;        // the booking's and the payment's
    const char* payment;     // typed in the card; "" none
    std::vector<int> answers;
    std::vector<int> messages;
    bool left;               // the card was left
    FollowUp result;
    long long outstanding;   // of the item afterwards
  } rows[] = {
      {"sums agree", "200346", "1166,20", {}, {}, true, FollowUp::kSettled, -1},
      {"sums differ, stay", "200346", "500,00", {kIdNo}, {194}, false, FollowUp::kKeep, 119000},
      // The discount is proposed in full while within its days.
      {"sums differ, leave and settle", "200346", "500,00", {kIdYes}, {194}, true, FollowUp::kSettled, 66620},
      {"nothing paid, leave", "200346", "", {kIdYes}, {194}, true, FollowUp::kKeep, 119000},
      // Paid in the previous year: only the card from the menu may do that.
      {"previous year", "201245", "1166,20", {}, {767}, false, FollowUp::kKeep, 119000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    SettlementRequest request;
    request.personalKind = D;
    request.account = "  10000";
    request.bankAccount = "   1200";
    request.amount = Money::FromCents(116620);
    request.date = row.date;
    request.voucherNo = "Z-1";
    request.text = "Zahlung";
    OpenItemCardOptions options;
    options.personalKind = D;
    options.payment = request;
    OpenItemCard card(nullptr, options);
    card.show();
    if (*row.payment) {
      TypePayment(card, card.FieldText(kPayDate).c_str(), row.payment);
      ASSERT_TRUE(card.EnterPayment()) << (messages_.Numbers().empty() ? 0 : messages_.Numbers().front());
    }
    messages_.Clear();
    for (int a : row.answers) messages_.answers.push_back(a);
    EXPECT_EQ(card.Leave(), row.left);
    EXPECT_EQ(messages_.Numbers(), row.messages);
    EXPECT_EQ(card.result().what, row.result);
    std::vector<OpenItem> items;
    ASSERT_TRUE(openitems::ReadOpenItems(D, "  10000", items));
    if (row.outstanding < 0) {
      EXPECT_TRUE(items.empty());
    } else {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].outstanding.cents(), row.outstanding);
    }
    ExpectConsistent();
  }
}

// From the menu the card asks 170: Yes puts the settlement into batch 14
// and changes the item in the same step; No leaves everything as it was;
// Cancel stays in the card.
TEST_F(OpenItemCardTest, MenuCardSettlesIntoTheBatch) {
  struct Row {
    const char* name;
    int answer;
    bool left;
    std::size_t batchBookings;
    std::size_t items;
  } rows[] = {
      {"yes", kIdYes, true, 1, 0},
      {"no", kIdNo, true, 0, 1},
      {"cancel", kIdCancel, false, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    OpenItemCardOptions options;
    options.personalKind = D;
    OpenItemCard card(nullptr, options);
    card.show();
    ASSERT_EQ(card.model()->rowCount(), 1);
    TypePayment(card, "20.03.2026", "1166,20");
    EXPECT_EQ(card.FieldText(kPayDiscount), "23,80");
    ASSERT_TRUE(card.EnterPayment());
    EXPECT_EQ(card.FieldText(kShownRemainder), "0,00");
    EXPECT_FALSE(card.Control(kChange)->isEnabled()) << "a paid item is not changed under its payment";
    messages_.Clear();
    messages_.answers.push_back(row.answer);
    EXPECT_EQ(card.Leave(), row.left);
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{170});
    std::vector<BatchRecord> batch;
    ASSERT_TRUE(ListBatchBookings(14, batch));
    EXPECT_EQ(batch.size(), row.batchBookings);
    EXPECT_EQ(Items().size(), row.items);
    EXPECT_EQ(Net(D, "10000", 3), "000001190,00") << "nothing is posted before the batch is";
  }
}

// Refusals of the payment area, each naming its control.
TEST_F(OpenItemCardTest, PaymentRefusals) {
  struct Row {
    const char* name;
    const char* date;
    int bank;  // combo index, -1 none
    const char* payment;
    int message;
    int control;
  } rows[] = {
      {"no date", "", 0, "100,00", msg::kMarkedFieldEmpty, kPayDate},
      {"year not open", "01.01.2024", 0, "100,00", msg::kYearNotPostable, kPayDate},
      {"no bank", "20.03.2026", -1, "100,00", msg::kChooseBankWithConnection, kPayBank},
      {"no amount", "20.03.2026", 0, "12x", msg::kAmountFormat, kPayAmount},
  };
  OpenItemCardOptions options;
  options.personalKind = D;
  OpenItemCard card(nullptr, options);
  card.show();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    messages_.Clear();
    card.SelectRow(0);
    card.SetFieldText(kPayDate, row.date);
    card.Combo(kPayBank)->setCurrentIndex(row.bank);
    card.SetFieldText(kPayAmount, row.payment);
    EXPECT_FALSE(card.EnterPayment());
    ASSERT_EQ(messages_.Numbers(), std::vector<int>{row.message});
    EXPECT_EQ(messages_.shown[0].controlId, row.control);
    EXPECT_TRUE(card.payments().empty());
  }
  // More than outstanding: the reason in words, nothing entered.
  messages_.Clear();
  TypePayment(card, "20.03.2026", "1200,00");
  EXPECT_FALSE(card.EnterPayment());
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_NE(messages_.shown[0].text.find("Ausstand"), std::string::npos);
  EXPECT_TRUE(card.payments().empty());
}

// "&Mahnen..." and "Mahnkennzi&ffer..." need the right "OPs mahnen".
TEST_F(OpenItemCardTest, DunningNeedsItsRight) {
  for (bool mayDun : {true, false}) {
    SCOPED_TRACE(mayDun);
    OpenItemCardOptions options;
    options.personalKind = D;
    options.mayDun = mayDun;
    OpenItemCard card(nullptr, options);
    card.show();
    ASSERT_TRUE(card.SelectRow(0));
    EXPECT_EQ(card.Control(kDun)->isEnabled(), mayDun);
    EXPECT_EQ(card.Control(kDunningMark)->isEnabled(), mayDun);
    if (!mayDun) EXPECT_FALSE(card.DunningMark()) << "refused, no dialog opens";
  }
}

// Both cards, Debitoren and Kreditoren: two controls sharing an Alt letter
// sent the key to the dunning mark instead of "&Zahlung:", so a payment could
// not be typed from the keyboard; every letter leads to one control only.
TEST_F(OpenItemCardTest, AmbiguousAltLettersKeptThePaymentFromTheKeyboard) {
  for (int kind : {D, 4}) {
    SCOPED_TRACE(kind);
    OpenItemCardOptions options;
    options.personalKind = kind;
    OpenItemCard card(nullptr, options);
    std::map<QChar, QString> seen;
    auto note = [&seen](QString text) {
      text.replace("&&", "");
      int at = text.indexOf('&');
      if (at < 0 || at + 1 >= text.size()) return;
      QChar letter = text[at + 1].toLower();
      EXPECT_FALSE(seen.count(letter)) << "Alt+" << QString(letter).toStdString() << ": "
                                       << seen[letter].toStdString() << " and " << text.toStdString();
      seen[letter] = text;
    };
    for (QAbstractButton* b : card.findChildren<QAbstractButton*>()) note(b->text());
    for (QLabel* l : card.findChildren<QLabel*>())
      if (l->buddy()) note(l->text());
    EXPECT_TRUE(seen.count('z') && seen.count('s') && seen.count('a')) << "payment, discount and bank by key";
  }
}

// OPNEU: a new item takes its first account's terms; changing the account
// asks 907 whether the other account's terms replace them. Schulz (10001)
// pays within 14 days with 3 % discount within 7.
TEST_F(OpenItemCardTest, ChangedAccountOffersItsTerms) {
  ASSERT_TRUE(AddPersonalAccount(YearDirectory("2026"), "debi", "  10001", "Schulz", "Schulz KG", 7, 14, "03,00"));
  struct Row {
    const char* name;
    int answer;
    const char* percent, *discountDays, *paymentDays;
  } rows[] = {
      {"terms taken", kIdYes, "3,00", "7", "14"},
      {"terms kept", kIdNo, "2,00", "10", "30"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    messages_.Clear();
    OpenItemDialog dialog(nullptr, D, nullptr);
    dialog.show();
    dialog.SetFieldText(opneu::kAccount, "10000");
    dialog.AccountLeft();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{}) << "the first account's terms come unasked";
    EXPECT_EQ(dialog.FieldText(opneu::kDiscountDays), "10");
    messages_.answers.push_back(row.answer);
    dialog.SetFieldText(opneu::kAccount, "10001");
    dialog.AccountLeft();
    EXPECT_EQ(messages_.Numbers(), std::vector<int>{907});
    EXPECT_EQ(dialog.FieldText(opneu::kDiscountPercent), row.percent);
    EXPECT_EQ(dialog.FieldText(opneu::kDiscountDays), row.discountDays);
    EXPECT_EQ(dialog.FieldText(opneu::kPaymentDays), row.paymentDays);
  }
  // An account that is none: 171 on the field.
  messages_.Clear();
  OpenItemDialog dialog(nullptr, D, nullptr);
  dialog.SetFieldText(opneu::kAccount, "70000");
  dialog.AccountLeft();
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{171});
  EXPECT_EQ(messages_.shown[0].controlId, opneu::kAccount);
}

// MAHNKZ by control id: a level above 3 is refused on "Stufe" (173).
TEST_F(OpenItemCardTest, DunningMarkDialogRefusesLevelFour) {
  DunningMarkDialog dialog(nullptr, D, Items().front());
  dialog.show();
  dialog.SetFieldText(mahnkz::kLevel, "4");
  dialog.accept();
  ASSERT_EQ(messages_.Numbers(), std::vector<int>{173});
  EXPECT_EQ(messages_.shown[0].controlId, mahnkz::kLevel);
  EXPECT_TRUE(dialog.isVisible());
  messages_.Clear();
  dialog.SetFieldText(mahnkz::kLevel, "2");
  dialog.accept();
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{});
  EXPECT_EQ(Items().front().dunningLevel, 2);
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

// Today's letters: Meier's invoice of 15.03. was due on 14.04.2026; on
// 09.12.2026 it is 239 days overdue and gets its first reminder, with the
// level's fee of 5,00: 1.195,00 to pay. The letter names the company, its
// IBAN and Meier in the window; the level rises only once the PDF exists.
TEST_F(OpenItemCardTest, DunningLettersAsOnePdf) {
  if (RunCommand("command -v pdftotext >/dev/null && echo yes") != "yes\n") GTEST_SKIP() << "pdftotext is not installed";
  layouts::SetText(CurrentMandant().masterRecord, layouts::fista::kCompanyName, "Muster GmbH");
  layouts::SetText(CurrentMandant().masterRecord, layouts::fista::kCompanyStreet, "Hauptstraße 1");
  layouts::SetText(CurrentMandant().masterRecord, layouts::fista::kCompanyTown, "50667 Köln");
  ASSERT_TRUE(layouts::CreateFile(YearDirectory("2026"), "bankiban"));
  {
    SlotKeptOpen keep(kSlotBankIban);
    char r[layouts::bankiban::kLayout.recordLength];
    layouts::InitRecord(layouts::bankiban::kLayout, r);
    layouts::SetRawText(r, layouts::bankiban::kAccountNo, "   1200");
    layouts::SetText(r, layouts::bankiban::kIban, "DE89370400440532013000");
    ASSERT_TRUE(Insert(r, MakeFileId(kSlotBankIban, 0)));
  }
  openitems::LetterTexts texts = openitems::CurrentLetterTexts();
  texts.fee[0] = Money::FromCents(500);
  openitems::SaveLetterTexts(texts);

  std::vector<openitems::DunningLetter> letters;
  ASSERT_TRUE(openitems::CollectDunningLetters("091246", letters));
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].level, 1);
  ASSERT_EQ(letters[0].items.size(), 1u);
  EXPECT_EQ(letters[0].items[0].daysOverdue, 239);
  std::string pdf = data_.path() + "/mahnungen.pdf";
  ASSERT_TRUE(WriteDunningLettersPdf(pdf, letters, openitems::CurrentSender(), "09.12.2026"));
  std::string text = RunCommand("pdftotext -layout '" + pdf + "' -");
  for (const char* expected : {"Muster GmbH", "Meier", "Zahlungserinnerung", "RE-1", "15.03.2026", "1.190,00", "239",
                               "Mahngebühr", "5,00", "1.195,00", "DE89 3704 0044 0532 0130 00", "09.12.2026"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(Items().front().dunningLevel, 0) << "nothing is raised by writing";
  std::vector<openitems::DueItem> due = letters[0].due;
  ASSERT_TRUE(openitems::RaiseDunningLevels(due, "091246"));
  EXPECT_EQ(Items().front().dunningLevel, 1);
  // A second run on the same day finds nothing to dun.
  letters.clear();
  ASSERT_TRUE(openitems::CollectDunningLetters("091246", letters));
  EXPECT_TRUE(letters.empty());
}

}  // namespace
}  // namespace talvera::testing
