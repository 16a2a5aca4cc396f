// The booking files taken into the books (budatei): a file is recognised
// by the hash of its content, so that posting the same file twice by
// mistake is refused, and bookings that look like ones already in the
// journal are pointed out.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talvera {

struct PostedFile {
  std::string hash;      // SHA-256, 64 hex digits
  std::string postedOn;  // DD.MM.YYYY
  long bookings = 0;
  long lines = 0;
  std::string fileName;
};

// The postings of a file with this hash, oldest first; none when the file
// of the list does not exist yet. False when the store failed (reported).
bool FindPostedFile(const std::string& hash, std::vector<PostedFile>& postings);

// Creates the list when it is missing and keeps it open, so that its
// directory is attached before the posting transaction begins. False when
// it could not be created (reported).
class PostedFilesKeptOpen {
 public:
  PostedFilesKeptOpen();
  ~PostedFilesKeptOpen();
  PostedFilesKeptOpen(const PostedFilesKeptOpen&) = delete;
  PostedFilesKeptOpen& operator=(const PostedFilesKeptOpen&) = delete;
  bool ok() const { return ok_; }
  // The record manager's status when the list could not be had (84 and 85:
  // another program holds the books).
  int status() const { return status_; }

 private:
  bool wasOpen_ = false, ok_ = false;
  int status_ = 0;
};

// Adds a posting of a file to the list, inside the caller's transaction
// (the one that posts its bookings). False when the store failed (reported).
bool RecordPostedFile(const PostedFile& file);

// Finds bookings of the working year's journal, not cancelled, by
// document number, document date (DDPPYY) and the gross amount of their
// first line. A document number many bookings share (a bank statement's)
// is read from the journal once per run and kept; others are looked up
// each time, so a run over a large file keeps little.
class JournalLookalikes {
 public:
  // False when the store failed (reported).
  bool Holds(const std::string& voucherNo, const std::string& date, const char* gross, bool& holds);
  // Bookings with this posting number or a later one are the caller's own,
  // posted in its still open transaction: they do not count.
  void IgnoreFrom(long postingNumber) { ownFrom_ = postingNumber; }

 private:
  std::unordered_map<std::string, std::unordered_set<std::string>> shared_;  // voucher -> date + gross
  long ownFrom_ = 0;
};

}  // namespace talvera
