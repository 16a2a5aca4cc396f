/*
 * Builds dunning letters as values from the due items. CollectDunningLetters groups the items,
 * which arrive in account order, into one letter per account. Each letter takes its address from
 * the account record and lists every item's voucher, value date, amounts and days overdue. A
 * letter's level is the highest level among its items. That level's text and fee are read per
 * Mandant from the settings, with built-in texts as fallback, and are filled in only after all
 * items are grouped. The sender comes from the company master record and the first bank connection
 * that has an IBAN.
 */
#include "openitems/dunning_letters.h"

#include <chrono>
#include <cstdlib>

#include "accounts/bank_connections.h"
#include "accounts/bank_iban.h"
#include "core/cp1252.h"
#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/layouts/personal.h"
#include "core/mandant_values.h"
#include "core/settings.h"
#include "openitems/item_text.h"

namespace talvera::openitems {
namespace {

namespace personal = layouts::personal;
namespace fista = layouts::fista;

// The texts used for a level whose setting is empty.
constexpr const char* kDefaultTexts[3] = {
    "Sehr geehrte Damen und Herren,\n\nbei der Durchsicht unserer Buchhaltung haben wir festgestellt, dass die "
    "folgenden Rechnungen noch offen sind. Sicher handelt es sich um ein Versehen. Bitte überweisen Sie den "
    "Betrag innerhalb der nächsten 7 Tage.",
    "Sehr geehrte Damen und Herren,\n\nleider haben Sie auf unsere Zahlungserinnerung nicht reagiert. Die "
    "folgenden Rechnungen sind weiterhin offen. Bitte überweisen Sie den Betrag umgehend.",
    "Sehr geehrte Damen und Herren,\n\ntrotz zweifacher Mahnung sind die folgenden Rechnungen noch immer offen. "
    "Begleichen Sie den Betrag bitte innerhalb von 5 Tagen; danach geben wir die Forderung ohne weitere "
    "Ankündigung ab.",
};

std::string TextKey(int level) { return "MahnText" + std::to_string(level); }
std::string FeeKey(int level) { return "MahnGebuehr" + std::to_string(level); }

// Settings keep one line; the letter's line breaks are kept as "\n".
std::string ToSetting(const std::string& text) {
  // A backslash becomes two backslashes, a line break becomes backslash-n, and carriage returns
  // are dropped; the text a\b, a line break, c is stored as a\\b\nc.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c != '\r') out += c;
  }
  return out;
}

std::string FromSetting(const std::string& text) {
  std::string out;
  // Undoes ToSetting. Backslash-n becomes a line break, a backslash before any other character
  // keeps only that character, and a lone backslash at the end stays as it is.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Field(const void* record, const layouts::Field& f) {
  // The record bytes are trimmed, then converted from Windows-1252 to UTF-8.
  return Cp1252ToUtf8(TrimmedText(layouts::FieldBytes(record, f)));
}

std::chrono::sys_days Day(const std::string& date) {
  std::string shown = ShownDate(date);  // DD.MM.YYYY
  // A date that does not show as DD.MM.YYYY becomes the clock's epoch day.
  if (shown.size() != 10) return {};
  int d = std::atoi(shown.substr(0, 2).c_str()), m = std::atoi(shown.substr(3, 2).c_str());
  int y = std::atoi(shown.substr(6, 4).c_str());
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(m)) /
                               std::chrono::day(static_cast<unsigned>(d)));
}

std::string Filled(std::string text, const std::string& name) {
  const std::string mark = "%KUNDE%";
  // Each %KUNDE% is replaced by the name; the search resumes after the inserted name, so a mark
  // inside the name is not replaced again.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
    text.replace(at, mark.size(), name);
  return text;
}

}  // namespace

LetterTexts CurrentLetterTexts() {
  LetterTexts t;
  int mandant = CurrentMandant().number;
  for (int level = 1; level <= 3; ++level) {
    std::string text = ReadSetting(MandantKey(TextKey(level), mandant));
    // An empty setting falls back to the built-in text.
    t.text[level - 1] = text.empty() ? kDefaultTexts[level - 1] : FromSetting(text);
    // A missing or unreadable fee reads as zero.
    t.fee[level - 1] = TypedMoney(ReadSetting(MandantKey(FeeKey(level), mandant)), false).value_or(Money());
  }
  return t;
}

void SaveLetterTexts(const LetterTexts& texts) {
  int mandant = CurrentMandant().number;
  for (int level = 1; level <= 3; ++level) {
    WriteSetting(MandantKey(TextKey(level), mandant), ToSetting(texts.text[level - 1]));
    Money fee = texts.fee[level - 1];
    // A zero fee is stored as an empty setting, which reads back as zero.
    WriteSetting(MandantKey(FeeKey(level), mandant), fee.IsZero() ? std::string() : ShownMoney(fee));
  }
}

LetterSender CurrentSender() {
  LetterSender s;
  const char* master = CurrentMandant().masterRecord;
  for (const layouts::Field& f : {fista::kCompanyName, fista::kCompanyNameExtra, fista::kCompanyStreet, fista::kCompanyTown}) {
    std::string line = Field(master, f);
    // Empty master fields are left out, so the sender lines have no gaps.
    if (!line.empty()) s.lines.push_back(line);
  }
  std::vector<BankConnection> banks;
  // Only the first bank with an IBAN is used. When listing fails or no bank has one, the bank
  // fields stay empty and the letters print no bank line.
  if (ListBankConnections(banks))
    for (const BankConnection& b : banks)
      if (!b.iban.empty()) {
        s.bankName = b.bankName;
        s.iban = IbanPaperForm(b.iban);
        s.bic = b.bic;
        break;
      }
  return s;
}

int DaysOverdue(const std::string& due, const std::string& today) {
  auto days = (Day(today) - Day(due)).count();
  // A difference of zero or less counts as 0, so an item due tomorrow shows 0 days.
  return days > 0 ? static_cast<int>(days) : 0;
}

bool CollectDunningLetters(const std::string& today, std::vector<DunningLetter>& out) {
  std::vector<DueItem> due;
  if (!CollectDueItems(today, due)) return false;
  LetterTexts texts = CurrentLetterTexts();
  for (DueItem& d : due) {
    // A new letter starts whenever the account changes. This relies on CollectDueItems ordering
    // the items by account; otherwise one account would get several letters.
    if (out.empty() || out.back().account != d.item.account) {
      DunningLetter letter;
      letter.account = d.item.account;
      const char* a = d.account.data();
      // The name field alone fills %KUNDE%. The window gets name, extra name and street, then
      // postal code with town.
      letter.salutationName = Field(a, personal::kName);
      for (const layouts::Field& f : {personal::kName, personal::kNameExtra, personal::kStreet}) {
        std::string line = Field(a, f);
        if (!line.empty()) letter.recipient.push_back(line);
      }
      // The line is trimmed, so a missing postal code or town leaves no stray space, and when both
      // are missing there is no line at all.
      std::string town = TrimmedText(Field(a, personal::kPostalCode) + " " + Field(a, personal::kTown));
      if (!town.empty()) letter.recipient.push_back(town);
      out.push_back(std::move(letter));
    }
    DunningLetter& letter = out.back();
    // The letter takes the highest level among its items and never drops below its starting level
    // of 1.
    letter.level = std::max(letter.level, d.level);
    letter.items.push_back({Cp1252ToUtf8(TrimmedText(d.item.voucherNo)), ShownDate(d.item.valueDate), d.item.amount,
                            d.item.outstanding, DaysOverdue(d.item.dueDate, today)});
    // total sums only the outstanding amounts; the fee is added when the letter is drawn.
    letter.total = letter.total + d.item.outstanding;
    // The due item moves into the letter, so RaiseDunningLevels later gets exactly the items that
    // were written.
    letter.due.push_back(std::move(d));
  }
  // Texts and fees are picked only now, because a letter's level is final once all its account's
  // items are in.
  for (DunningLetter& letter : out) {
    letter.text = Filled(texts.text[letter.level - 1], letter.salutationName);
    letter.fee = texts.fee[letter.level - 1];
  }
  return true;
}

}  // namespace talvera::openitems
