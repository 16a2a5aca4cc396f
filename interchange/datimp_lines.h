// The line formats of the text import (DATIMP), read without touching the
// books: each line becomes the values of one account, cost centre or
// posting line, or the number of the error text the error file gets for
// it. What needs the books (does the account exist, is the date in an open
// year) is decided when the line is stored (datimp.h).
//
// Fields come from the text file reader (Windows-1252). Texts are cut to
// their field; a number, an amount or a date that does not fit its field
// refuses the line, as a number cut short would name another account or
// post another amount.
#pragma once

#include <string>

#include "interchange/text_file_reader.h"

namespace talvera::interchange {

enum class ImportKind { kSachkonten, kBuchungen, kKreditoren, kDebitoren, kStapel, kKostenstellen };

// The radio buttons of "Datenart" and the command line's --art, in the
// order of ImportKind.
const char* ImportKindName(ImportKind kind);  // "sachkonten", "buchungen", ...
bool ImportKindOfName(const std::string& name, ImportKind& kind);

struct SachkontoLine {
  std::string number;       // right-aligned to 7
  std::string shortCode, name;
  std::string openingDate;  // as written; empty, wrong or outside the open years: today
  int accountClass = 0;     // 2, 4, 8 or 0
  int taxKey = 0;
  std::string rate;         // rate text (5), empty when none
  bool revenue = false, fixedAsset = false;
  int ustvaKey = 0;         // 21..99, else 0
};

struct PersonLine {
  std::string number, shortCode, name, extra, street, postalCode, town, country;
  std::string openingDate;
  std::string counterAccount;  // right-aligned, empty unless all digits
  std::string bankName, bankCode, bankAccount;
  int discountDays = 0, paymentDays = 0;
  std::string discountPercent;  // rate text, empty when none or wrong
  int dunningKey = 0;           // 0 dunnable, -1 not
  std::string vatId, currency;
  bool contractProcessing = false;
};

struct CostCentreLine {
  std::string number;  // right-aligned to 7
  std::string shortCode, name;
};

struct PostingLine {
  char kind = 'L';           // L, I, U, A, E
  std::string date;          // as written
  std::string documentNumber;
  std::string debit, credit;  // right-aligned to 7
  std::string text;
  std::string gross;          // amount text (12)
  std::string rate, tax;      // rate text (5), amount text (12); empty when not given
  std::string cashTurnover;   // kind I
  int cashTaxCode = 0;        // kind I
  std::string costCentre1, costCentre2;  // right-aligned, empty when not given
  bool variable = false;      // distribution "V"
  std::string currency, ownAmount;
};

// Each returns 0 or the message number of the error text (5300 and on).
int ReadSachkontoLine(const TextLine& line, SachkontoLine& out);
int ReadPersonLine(const TextLine& line, PersonLine& out);
int ReadCostCentreLine(const TextLine& line, CostCentreLine& out);
// `batch`: a line for a batch, which takes only the kinds L and I.
int ReadPostingLine(const TextLine& line, bool batch, PostingLine& out);

// The document number of a posting line as the lines of one booking share
// it: field 3, with the blanks around it removed; empty for no line of
// postings. `line` is a line of the file (in its character set); only the
// separator is needed to find the field.
std::string DocumentNumberOf(std::string_view line, unsigned char separator);

// The error-file text of a message: its table text, or "Fehlertext nicht
// ermittelbar" when the table has none.
std::string ErrorTextOf(int message);

}  // namespace talvera::interchange
