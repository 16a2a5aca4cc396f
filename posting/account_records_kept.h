// Account records kept in memory for one transaction. A run that posts
// many bookings in one transaction (a booking file) reads the same few
// accounts for every line and adds to their totals each time; while an
// AccountRecordsKept lives, the account reads of the posting and of the
// entry checks keep what they read, the totals are added in memory, and
// each changed record is written once, just before the transaction
// commits. The records kept are valid only inside the transaction that
// read them: its write locks keep other workstations out of the files, and
// the next transaction reads afresh.
#pragma once

namespace talvera {

class AccountRecordsKept {
 public:
  AccountRecordsKept();
  ~AccountRecordsKept();
  AccountRecordsKept(const AccountRecordsKept&) = delete;
  AccountRecordsKept& operator=(const AccountRecordsKept&) = delete;
};

namespace posting {

// An account record of a slot (sako, debi, kred or kore, by number, key 0)
// of the working year; found = false when there is none. Through the kept
// records while they are kept. `record` holds the slot's record length.
bool ReadAccountRecordOf(int slot, const char* number, void* record, bool& found);
// Writes back a record just read by ReadAccountRecordOf: into the kept
// records while they are kept, to the file at once otherwise.
bool WriteAccountRecordOf(int slot, const char* number, const void* record);
// Writes every kept change now and forgets the kept records: before work
// that reads or writes the account files by other ways.
bool WriteKeptAccountRecords();

}  // namespace posting
}  // namespace talvera
