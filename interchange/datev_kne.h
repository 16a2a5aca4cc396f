// The DATEV diskette format: a control file (DV01., or KF01. for the OBE
// variant; the name is all that differs) and numbered data files DE001,
// DE002, ... Each data file is a header record followed by letter-tagged
// records, packed into 256-byte blocks.
//
// Control file, volume header (64 bytes, 0-based positions):
//    0– 2  Datenträgernummer            6–12  adviser number, 7 digits
//    3– 5  blanks                      13–21  adviser name, blank-filled
//   22     blank                       23–25  number of data files written
//   26–28  last data-file number       29–63  kept as read (blanks when new)
// then one 64-byte entry per data file:
//    0     "V"                          1– 3  data-file number
//    4– 5  record kind "11"/"12"/"13"   6– 7  DFV-KZ
//    8–14  adviser number              15–19  client number
//   20–25  Abrechnungsnummer + year    26–31  first date DDMMYY
//   32–37  last date DDMMYY            38–40  "001"
//   41–44  password                    45–63  blanks
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvera::datev {

// What identifies an export: the dialog's fields.
struct KneIdentity {
  std::string volume;       // Datenträgernummer, up to 3 characters
  std::string adviserName;  // up to 9 characters
  long adviser = 0;         // up to 7 digits
  long client = 0;          // up to 5 digits
  std::string dfvKz;        // 2 characters
  std::string password;     // up to 4 characters, never kept
};

// The Kontrollzahl, when given, is the adviser number minus the client number.
bool KontrollzahlFits(const std::string& typed, long adviser, long client);

// Records are packed into 256-byte blocks: a record goes into the current
// block only while the block's fill plus the record stays below 250 bytes;
// otherwise the block is filled with zero bytes and the record opens the
// next one. The last block ends with "z" and zero bytes.
class BlockWriter {
 public:
  void Add(std::string_view record);
  std::string Finish();

 private:
  std::string bytes_;
  std::size_t fill_ = 0;
};

enum class KneKind { kPostings = 11, kEvaluations = 12, kAccounts = 13 };

struct KneBatch {
  KneKind kind = KneKind::kPostings;
  int abrNr = 0;              // Abrechnungsnummer, 1..9999
  int year = 0;               // two digits
  std::string firstDate, lastDate;  // DDMMYY (the evaluation request: its one date in firstDate)
};

// The header record of a data file (65, 80 or 75 bytes).
std::string KneHeaderRecord(const KneIdentity& id, const KneBatch& batch);

// "t" number 0x1E name 0x1C "y"; the name from Windows-1252 into the DOS code page.
std::string KneAccountRecord(const std::string& number, std::string_view nameCp1252);

// The tax digit in front of the contra account: reduced rate 2 (input
// tax 8), standard rate 3 (input tax 9); 0 for none.
int KneTaxDigit(int rateClass, bool inputTax, bool hasTax);

struct KnePosting {
  long long cents = 0;        // > 0: the account is debited
  std::string account;        // "e": the debit account
  std::string contraAccount;  // "a": the credit account
  int taxDigit = 0;
  std::string voucher;
  int day = 0, month = 0;
  std::string textCp1252;
};
std::string KnePostingRecord(const KnePosting& p);

// The control file after a data file was added: `before` as read (empty
// for a new one), the number of the new data file in `number`.
std::string NextControlFile(std::string_view before, const KneIdentity& id, const KneBatch& batch, int& number);

}  // namespace talvera::datev
