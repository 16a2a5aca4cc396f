// Dunning letters of today, beside the serial-letter file: one letter per
// customer with items due for a reminder, listing each with its voucher,
// date, amount and days overdue, the level's text and fee from the
// Mandant's settings, the company and its bank (IBAN) as sender, the
// customer in the address window. This part builds the letters as values;
// the screen side draws them onto a PDF file or the printer. The levels are
// raised only after the letters were written (RaiseDunningLevels).
#pragma once

#include <string>
#include <vector>

#include "core/money.h"
#include "openitems/dunning.h"

namespace talvera::openitems {

// Per level 1..3: the letter's text (UTF-8, "%KUNDE%" becomes the customer's
// name) and a fee; settings "MahnText<n>" and "MahnGebuehr<n>" per Mandant.
struct LetterTexts {
  std::string text[3];
  Money fee[3];
};
LetterTexts CurrentLetterTexts();
void SaveLetterTexts(const LetterTexts& texts);

struct LetterItem {
  std::string voucher;       // UTF-8
  std::string date;          // value date, DD.MM.YYYY
  Money amount, outstanding;
  int daysOverdue = 0;
};

struct DunningLetter {
  std::string account;                 // right-aligned
  int level = 1;                       // the highest new level of its items
  std::vector<std::string> recipient;  // the address window's lines (UTF-8)
  std::string salutationName;          // the customer's name
  std::string text;                    // the level's text, filled in
  std::vector<LetterItem> items;
  Money total, fee;
  std::vector<DueItem> due;            // what is raised once the letter is out
};

// The company as sender: name lines, street, town, and its bank.
struct LetterSender {
  std::vector<std::string> lines;  // UTF-8
  std::string bankName, iban, bic;
};
LetterSender CurrentSender();

// The letters of every customer with items due on `today` (DDPPYY), in
// account order. False after a store failure.
bool CollectDunningLetters(const std::string& today, std::vector<DunningLetter>& out);

// Days from `due` to `today` (both DDPPYY); 0 when not past.
int DaysOverdue(const std::string& due, const std::string& today);

}  // namespace talvera::openitems
