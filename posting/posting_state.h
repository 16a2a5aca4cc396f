// State of the posting engine shared by its parts (not for other code).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "core/text_helpers.h"
#include "posting/posting_engine.h"

namespace talvera::posting {

struct EngineOptions {
  PostingMode mode = PostingMode::kOrdinary;
  bool suppressCollectiveRecords = false;
  bool fromBatch = false;
  std::function<bool()> withinTransaction;
  std::vector<BalanceChangeListener> balanceListeners;
  BookingListener bookingListener = nullptr;
};
EngineOptions& Options();

// The options of one posting, in force while it lasts (its steps read them).
class OptionsInForce {
 public:
  explicit OptionsInForce(const PostingOptions& options)
      : mode_(Options().mode),
        suppress_(Options().suppressCollectiveRecords),
        fromBatch_(Options().fromBatch),
        within_(std::move(Options().withinTransaction)) {
    Options().mode = options.mode;
    Options().suppressCollectiveRecords = options.suppressCollectiveRecords;
    Options().fromBatch = options.fromBatch;
    Options().withinTransaction = options.withinTransaction;
  }
  ~OptionsInForce() {
    Options().mode = mode_;
    Options().suppressCollectiveRecords = suppress_;
    Options().fromBatch = fromBatch_;
    Options().withinTransaction = std::move(within_);
  }
  OptionsInForce(const OptionsInForce&) = delete;
  OptionsInForce& operator=(const OptionsInForce&) = delete;

 private:
  PostingMode mode_;
  bool suppress_, fromBatch_;
  std::function<bool()> within_;
};

// The caller's part of the transaction (PostingOptions::withinTransaction).
inline bool RunWithinTransaction() { return !Options().withinTransaction || Options().withinTransaction(); }

// Journal flags, declared with the journal layout.
using enum layouts::bube::JournalFlag;

// Reads an account record of a kind (2, 4, 8) by number from the working
// year; found = false when missing. record must hold the kind's length.
bool ReadAccount(int kind, const char* number, void* record, bool& found);
int SlotOfKind(int kind);
// Sachkonto type (2, 4, 8) of an account; 0 when it is no Sachkonto.
bool SachkontoType(const char* number, int& type);
void NotifyBalanceChange(const char* account, unsigned periodMask);
// Period of a date as a 1-based number.
int PeriodOf(const char* date);
// Shows message 799 naming the account.
void ReportMissingAccount(const char* account);
// Reads an account that must exist in the working year: message 799 when it does not.
bool ReadExistingAccount(int kind, const char* number, void* record);

}  // namespace talvera::posting
