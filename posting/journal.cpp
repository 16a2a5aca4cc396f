// Journal keys: YYPPDDnnnn, the posting date year first and a running
// number within the day, so that key order is date order.
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/layouts/bube.h"
#include "core/record_store.h"
#include "core/transaction_kept.h"
#include "posting/posting_state.h"

namespace talvera {

using namespace posting;
namespace bube = layouts::bube;

namespace {

constexpr FileId kByKey = MakeFileId(kSlotBube, 0);
constexpr FileId kByKeyDescending = MakeFileId(kSlotBube, 4);

void DayPrefix(const char* date, char* key) {
  key[0] = date[4];
  key[1] = date[5];
  key[2] = date[2];
  key[3] = date[3];
  key[4] = date[0];
  key[5] = date[1];
}

bool SameAccount(const char* a, const char* b) { return a[0] && std::strncmp(a, b, 7) == 0; }

int RunningNumber(const char* key) {
  int running = 0;
  for (int i = 6; i < 10; ++i) running = running * 10 + (key[i] - '0');
  return running;
}

// Per day (the key's first six characters): the running number of the
// last record noted, and the accounts of the booking it belongs to, from
// its first record on. Until a first record has been noted, the booking
// may have begun before the notes did: `whole` is false.
struct Chain {
  int lastRunning = -1;
  bool whole = false;
  std::set<std::string> accounts;
};
std::optional<std::map<std::string, Chain>>& Chains() {
  static std::optional<std::map<std::string, Chain>> chains;
  return chains;
}

std::string AccountOf(const char* field) { return std::string(field, strnlen(field, 7)); }

// The running number last handed out per day (the key's first six
// characters), so that a transaction posting many records on a day reads
// the day's last key once. A day's keys come only from NextJournalKey.
using LastKeys = std::map<std::string, int>;
KeptForTransaction<LastKeys>& KeptKeys() {
  static KeptForTransaction<LastKeys> kept;
  return kept;
}

void FormatRunning(int running, char* key) {
  for (int i = 9; i >= 6; --i, running /= 10) key[i] = static_cast<char>('0' + running % 10);
  key[10] = '\0';
}

// The day's next key as the journal has it: one past its last record of
// the day, 0000 for a day without records.
bool NextKeyInJournal(const char* postingDate, char* keyOut) {
  char probe[11];
  DayPrefix(postingDate, probe);
  std::memcpy(probe + 6, "9999", 5);
  char r[bube::kLayout.recordLength];
  bool found = false;
  // Descending key: "greater or equal" finds the highest key up to the probe.
  if (!GetGreaterOrEqualFound(r, KeyValue(probe, 10), found, kByKeyDescending)) return false;
  std::memcpy(keyOut, probe, 6);
  std::memcpy(keyOut + 6, "0000", 5);
  const char* key = layouts::FieldBytes(r, bube::kPostingKey);
  if (found && std::strncmp(key, probe, 6) == 0 &&
      std::strcmp(layouts::FieldBytes(r, bube::kPostingDate), postingDate) == 0) {
    std::memcpy(keyOut + 6, key + 6, 4);
    // Carry from the last digit leftwards; 9999 wraps to 0000 and the
    // insert then fails on the unique key: a day holds 10,000 records.
    for (int i = 9; i >= 6; --i) {
      if (keyOut[i] < '9') {
        ++keyOut[i];
        break;
      }
      keyOut[i] = '0';
    }
  }
  return true;
}

}  // namespace

JournalChainsKept::JournalChainsKept() { Chains().emplace(); }
JournalChainsKept::~JournalChainsKept() { Chains().reset(); }

void NoteJournalRecord(const void* record) {
  auto& chains = Chains();
  if (!chains) return;
  const char* r = static_cast<const char*>(record);
  const char* key = layouts::FieldBytes(r, bube::kPostingKey);
  Chain& chain = (*chains)[std::string(key, 6)];
  unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
  if ((flags & kFirstOfBooking) && !(flags & kCollectiveRecord)) {
    chain.accounts.clear();
    chain.whole = true;
  }
  chain.lastRunning = RunningNumber(key);
  for (const layouts::Field& side : {bube::kDebitAccount, bube::kCreditAccount, bube::kTaxAccount}) {
    const char* account = layouts::FieldBytes(r, side);
    if (account[0]) chain.accounts.insert(AccountOf(account));
  }
}

bool NextJournalKey(const char* postingDate, char* keyOut) {
  const std::string journal = SlotPath(kSlotBube);
  LastKeys* kept = KeptKeys().Find(journal);
  if (!kept) {
    KeptKeys().Keep(journal, {});
    kept = KeptKeys().Find(journal);  // none outside a transaction
  }
  char day[7];
  DayPrefix(postingDate, day);
  const std::string dayKey(day, 6);
  auto it = kept ? kept->find(dayKey) : LastKeys::iterator{};
  if (kept && it != kept->end()) {
    std::memcpy(keyOut, day, 6);
    FormatRunning((it->second + 1) % 10000, keyOut);
  } else if (!NextKeyInJournal(postingDate, keyOut)) {
    return false;
  }
  if (kept) (*kept)[dayKey] = RunningNumber(keyOut);
  return true;
}

void ForgetJournalKeys() { KeptKeys().Forget(); }

bool AlreadyCounted(const char* account, const char* journalKey, bool& counted) {
  counted = false;
  int running = RunningNumber(journalKey);
  if (auto& chains = Chains()) {
    // Noted up to the record before this one: the notes hold the answer.
    auto it = chains->find(std::string(journalKey, 6));
    if (it != chains->end() && it->second.whole && it->second.lastRunning == running - 1) {
      counted = account[0] && it->second.accounts.count(AccountOf(account)) > 0;
      return true;
    }
  }
  char key[11];
  std::memcpy(key, journalKey, 6);
  char r[bube::kLayout.recordLength];
  for (int n = running - 1; n >= 0; --n) {
    for (int i = 9, v = n; i >= 6; --i, v /= 10) key[i] = static_cast<char>('0' + v % 10);
    key[10] = '\0';
    bool found = false;
    if (!GetEqual(r, KeyValue(key, 10), found, kByKey)) return false;
    if (!found) return true;
    if (SameAccount(account, layouts::FieldBytes(r, bube::kDebitAccount)) ||
        SameAccount(account, layouts::FieldBytes(r, bube::kCreditAccount)) ||
        SameAccount(account, layouts::FieldBytes(r, bube::kTaxAccount))) {
      counted = true;
      return true;
    }
    unsigned flags = static_cast<unsigned>(layouts::GetNumber(r, bube::kFlags));
    if ((flags & kFirstOfBooking) && !(flags & kCollectiveRecord)) return true;
  }
  return true;
}

}  // namespace talvera
