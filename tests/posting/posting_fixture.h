// A small Mandant for posting tests, built from the real SKR 03 template:
// fiscal years 2025 (previous) and 2026 (current), Debitor 10000 (30 days,
// 2 % discount within 10 days), Kreditor 70000, cost centres 100 and 200.
#pragma once

#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/layouts/bat.h"
#include "core/layouts/bube.h"
#include "core/layouts/create_file.h"
#include "core/layouts/kore.h"
#include "core/layouts/open_item.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/mandant_values.h"
#include "core/message_recorder.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "posting/posting_engine.h"
#include "recman/recman.h"
#include "support/journal_records.h"
#include "support/post_record.h"
#include "support/small_mandant.h"
#include "support/temp_dir.h"
#include "core/tax_rates.h"

namespace talvera::testing {

namespace bat = layouts::bat;
namespace bl = layouts::bat_line;
namespace bube = layouts::bube;

// A booking record built line by line.
class Booking {
 public:
  // Posting date and voucher date start out equal; DocumentDate can change the voucher date later.
  // InitRecord runs first so every field not set here keeps the layout's initial value.
  explicit Booking(const char* date, const char* text = "Testbuchung", const char* voucher = "R-1")
      : r_(bat::kLayout.recordLength) {
    layouts::InitRecord(bat::kLayout, r_.data());
    layouts::SetRawText(r_.data(), bat::kPostingDate, date);
    layouts::SetRawText(r_.data(), bat::kVoucherDate, date);
    layouts::SetRawText(r_.data(), bat::kVoucherNo, voucher);
    layouts::SetText(r_.data(), bat::kText, text);
  }
  // taxSide 1: the credit account carries the net amount, 2: the debit account.
  Booking& Line(const char* debit, int debitKind, const char* credit, int creditKind, const char* gross,
                const char* net = nullptr, int taxSide = 0, int taxClass = 0, const char* rate = "00,00") {
    // Each call fills the next free line slot, and lines_ counts the slots used so that
    // CostCentres can find the last one.
    int i = lines_++;
    auto f = [i](const layouts::Field& field) { return bat::kLine.In(i, field); };
    char number[8];
    // "%7s" pads the account number with leading spaces to width 7, e.g. "1200" becomes "   1200".
    // The 8-byte buffer holds those 7 characters plus the terminator.
    std::snprintf(number, sizeof number, "%7s", debit);
    layouts::SetRawText(r_.data(), f(bl::kDebitAccount), number);
    std::snprintf(number, sizeof number, "%7s", credit);
    layouts::SetRawText(r_.data(), f(bl::kCreditAccount), number);
    layouts::SetNumber(r_.data(), f(bl::kDebitKind), debitKind);
    layouts::SetNumber(r_.data(), f(bl::kCreditKind), creditKind);
    layouts::SetRawText(r_.data(), f(bl::kGross), gross);
    // Without a net amount the line gets net equal to gross, as for lines that carry no tax.
    layouts::SetRawText(r_.data(), f(bl::kNet), net ? net : gross);
    layouts::SetNumber(r_.data(), f(bl::kTaxSide), taxSide);
    layouts::SetNumber(r_.data(), f(bl::kTaxClass), taxClass);
    layouts::SetRawText(r_.data(), f(bl::kRate), rate);
    return *this;
  }
  Booking& CostCentres(const char* cc1, const char* cc2, int kind = 1) {
    // Applies to the line added last, so it needs at least one earlier Line call.
    int i = lines_ - 1;
    layouts::SetRawText(r_.data(), bat::kLine.In(i, bl::kCostCentre1), cc1);
    layouts::SetRawText(r_.data(), bat::kLine.In(i, bl::kCostCentre2), cc2);
    layouts::SetNumber(r_.data(), bat::kLine.In(i, bl::kCostCentreKind), kind);
    return *this;
  }
  Booking& Currency(const char* code, const char* homeAmount) {
    // Currency and home amount are fields of the whole record, not of a line.
    layouts::SetRawText(r_.data(), bat::kCurrency, code);
    layouts::SetRawText(r_.data(), bat::kHomeAmount, homeAmount);
    return *this;
  }
  // A document date other than the posting date.
  Booking& DocumentDate(const char* date) {
    layouts::SetRawText(r_.data(), bat::kVoucherDate, date);
    return *this;
  }
  // Raw record for callers that set fields Booking has no method for, such as kNoOpenItem, or that
  // pass the record to PostRecord themselves.
  void* data() { return r_.data(); }
  // The booking as a value, as the engine takes it.
  talvera::Booking Typed() const {
    talvera::Booking b;
    // A record that does not decode fails the test here, but b is still returned.
    EXPECT_TRUE(layouts::DecodeBooking(r_.data(), b));
    return b;
  }
  bool Post(const PostingOptions& options) { return PostRecord(r_.data(), options); }
  // Only startsBooking is set; every other option keeps its default.
  bool Post(bool startsBooking = true) {
    PostingOptions options;
    options.startsBooking = startsBooking;
    return Post(options);
  }

 private:
  std::vector<char> r_;
  int lines_ = 0;
};

class PostingTest : public ::testing::Test {
 protected:
  // The letter of the chart template the Mandant is built from.
  virtual char Chart() const { return '3'; }
  // The day is fixed through TALVERA_TODAY before ResetDayToday, so the test runs on 09.12.2026.
  // Settings are reset so that a change such as transAus does not carry over into the next test.
  void SetUp() override {
    ::setenv("TALVERA_TODAY", "09.12.2026", 1);
    ResetDayToday();
    CurrentSettings() = Settings{};
    SetDataRoot(data_.path());
    UseTestEngine(data_.path());
    SetSmallMandantValues("2026", "2025");
    for (const char* year : {"2025", "2026"})
      ASSERT_TRUE(BuildSmallMandantYear(TALVERA_CHARTS, year, Chart())) << year;
    InstallRateLoading();
    // The main files are opened only after both years exist.
    ASSERT_TRUE(OpenMainFiles());
  }
  void TearDown() override {
    // Any transaction a failed test left open is aborted before the files are closed and the
    // engine is shut down.
    SetMainFilesSeams({});
    Transaction(kAbort);
    CloseAll();
    recman::Shutdown();
    LeaveTestEngine();
    ::unsetenv("TALVERA_TODAY");
    ResetDayToday();
  }

  // The journal of the working year in key order.
  std::vector<std::vector<char>> Journal() { return JournalRecords(); }
  // J returns a field's raw bytes as a string, and JN returns the field's numeric value.
  static std::string J(const std::vector<char>& r, const layouts::Field& f) {
    return layouts::FieldBytes(r.data(), f);
  }
  static long JN(const std::vector<char>& r, const layouts::Field& f) { return layouts::GetNumber(r.data(), f); }

  // An account record of the working year (kind 2, 4 or 8).
  std::vector<char> Account(int kind, const char* number) {
    // Kind 2 maps to the Sachkonten slot, 4 to the Kreditoren slot, and any other kind to the
    // Debitoren slot.
    int slot = kind == 2 ? kSlotSako : kind == 4 ? kSlotKred : kSlotDebi;
    std::vector<char> r(layouts::personal::kLayout.recordLength);
    char key[8];
    std::snprintf(key, sizeof key, "%7s", number);
    bool found = false;
    EXPECT_TRUE(GetEqual(r.data(), KeyValue(key, 8), found, MakeFileId(slot, 0)));
    // A missing account only fails the test; the buffer is returned all the same.
    EXPECT_TRUE(found) << number;
    return r;
  }
  // Period total of an account: side 0 debit, 1 credit.
  std::string Total(int kind, const char* number, int period, int side) {
    // Periods count from 1: Total(S, "1200", 3, 0) reads the debit field at index 2.
    std::vector<char> r = Account(kind, number);
    // Sachkonten use the sako layout's period fields, while personal accounts use the personal
    // layout's.
    if (kind == 2)
      return layouts::FieldBytes(r.data(), (side ? layouts::sako::kPeriodCredit : layouts::sako::kPeriodDebit).At(period - 1));
    return layouts::FieldBytes(r.data(), (side ? layouts::personal::kPeriodCredit : layouts::personal::kPeriodDebit).At(period - 1));
  }
  // Open items of a file in number order.
  std::vector<std::vector<char>> OpenItems(int slot) {
    std::vector<std::vector<char>> out;
    std::vector<char> r(layouts::open_item::kLayout.recordLength);
    bool found = false;
    bool ok = GetFirstFound(r.data(), found, slot);
    // The loop stops on the first read that finds nothing or fails. Each push copies the buffer,
    // so every entry is a separate snapshot of a record.
    while (ok && found) {
      out.push_back(r);
      ok = GetNextFound(r.data(), found, slot);
    }
    // The slot is closed so that the scan leaves no open position behind.
    CloseSlot(slot);
    return out;
  }

  // Temporary settings directory; the notices test reads notices.log from it and writes its
  // receiver script there.
  TempSettingsDir settings_;
  TempDir data_;
  // Collects the messages the engine shows; tests read their numbers and texts.
  MessageRecorder messages_;
};

}  // namespace talvera::testing
