/*
 * Runs a day's dunning from the command line. RunDunningCall checks the date and target directory,
 * then collects the letters. It then lists them (dry run), writes one text file per letter through
 * WriteLetterFiles, or hands off to the openitems serial-letter run. Letter files are staged first
 * and placed together with the level raise, so letters and levels stay in step. DunningLetterText
 * and DunningLetterFileName build each letter's content and name, and Summary gives the
 * tab-separated line printed per letter.
 */
#include "tools/cli/cli_dunning.h"

#include <cstdio>
#include <filesystem>

#include "core/message.h"
#include "core/message_numbers.h"
#include "core/staged_files.h"
#include "openitems/dunning.h"
#include "openitems/item_text.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using openitems::DunningLetter;
using openitems::ShownMoney;
using openitems::TrimmedText;

// Indexed by letter.level - 1, so levels 1 to 3 pick the reminder, the second and the third
// notice.
constexpr const char* kSubjects[3] = {"Zahlungserinnerung", "2. Mahnung", "3. Mahnung"};

// A text left-aligned in `width` columns, counted in characters, not bytes.
std::string Padded(const std::string& text, std::size_t width) {
  std::size_t shown = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Gebühr" (7 bytes)
  // counts as 6 columns.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++shown;
  // A text already as wide as the column still gets one trailing space, so it does not run into
  // the next column.
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

std::string RightAligned(const std::string& text, std::size_t width) {
  // Counts bytes, not characters, and a text at or over the width gets one leading space.
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

std::string Summary(const DunningLetter& letter, const std::string& where) {
  // Fields: account, name, level, item count, amount due including the fee, and the file path
  // (empty in a dry run).
  return TrimmedText(letter.account) + "\t" + letter.salutationName + "\t" + std::to_string(letter.level) + "\t" +
         std::to_string(letter.items.size()) + "\t" + ShownMoney(letter.total + letter.fee) + "\t" + where;
}

int SayNothingToDun() {
  std::printf("%s\n", MessageText(msg::kNothingToDun).value_or("Keine Posten zu mahnen.").c_str());
  return kExitOk;
}

// The letters into the directory, all or none; the levels rise only when
// every letter is in place, and a failed raise takes the letters back.
int WriteLetterFiles(const std::string& directory, const std::vector<DunningLetter>& letters,
                     const std::string& today, const std::string& shownDate, std::string& error) {
  openitems::LetterSender sender = openitems::CurrentSender();
  // Each letter goes to a temporary file first, and nothing appears under a target name until
  // PlaceThen.
  StagedFiles files;
  std::vector<openitems::DueItem> due;
  for (const DunningLetter& letter : letters) {
    std::string target = (std::filesystem::path(directory) / DunningLetterFileName(letter, shownDate)).string();
    std::string temporary = files.Add(target, error);
    // A failed Add or write stops the run before any level is raised; the fallback text covers a
    // failure that left error empty.
    if (temporary.empty() || !WriteFileBytes(temporary, DunningLetterText(letter, sender, shownDate))) {
      if (error.empty()) error = "Der Mahnbrief " + target + " kann nicht geschrieben werden.";
      error += " Keine Mahnstufe erhöht.";
      return kExitRefused;
    }
    // The due items of all letters are gathered so that the levels rise in one call, after every
    // letter is written.
    due.insert(due.end(), letter.due.begin(), letter.due.end());
  }
  bool placed = PlaceThen(
      files,
      [&](std::string& why) {
        if (openitems::RaiseDunningLevels(due, today)) return true;
        why = "Die Mahnstufen können nicht erhöht werden; die Mahnbriefe sind entfernt.";
        return false;
      },
      error);
  if (!placed) return kExitRefused;
  for (const DunningLetter& letter : letters)
    std::printf("%s\n",
                Summary(letter, (std::filesystem::path(directory) / DunningLetterFileName(letter, shownDate)).string())
                    .c_str());
  std::printf("%zu Mahnbrief(e) geschrieben.\n", letters.size());
  return kExitOk;
}

}  // namespace

std::string DunningLetterFileName(const DunningLetter& letter, const std::string& shownDate) {
  // DD.MM.YYYY takes characters 6–9, 3–4 and 0–1 and becomes YYYY-MM-DD; a date of any other
  // length is used as it is.
  std::string iso = shownDate.size() == 10
                        ? shownDate.substr(6, 4) + "-" + shownDate.substr(3, 2) + "-" + shownDate.substr(0, 2)
                        : shownDate;
  return "Mahnung-" + TrimmedText(letter.account) + "-" + iso + ".txt";
}

std::string DunningLetterText(const DunningLetter& letter, const openitems::LetterSender& sender,
                              const std::string& shownDate) {
  std::string t;
  auto line = [&t](const std::string& text) { t += text + "\n"; };
  std::string back;
  // The sender lines are joined with " · " into one return-address line, with no separator before
  // the first.
  for (const std::string& l : sender.lines) back += (back.empty() ? "" : " · ") + l;
  line(back);
  line("");
  for (const std::string& l : letter.recipient) line(l);
  line("");
  line("Datum: " + shownDate);
  line("Kundennummer: " + TrimmedText(letter.account));
  line("");
  line(kSubjects[letter.level - 1]);
  line("");
  line(letter.text);
  line("");
  line(Padded("Beleg", 14) + Padded("Datum", 12) + RightAligned("Betrag", 14) + RightAligned("offen", 14) +
       RightAligned("Tage überfällig", 17));
  for (const openitems::LetterItem& i : letter.items)
    line(Padded(i.voucher, 14) + Padded(i.date, 12) + RightAligned(ShownMoney(i.amount), 14) +
         RightAligned(ShownMoney(i.outstanding), 14) + RightAligned(std::to_string(i.daysOverdue), 16));
  // The fee line is left out when there is no fee, while the total below always adds the fee.
  if (!letter.fee.IsZero()) line(Padded("Mahngebühr", 40) + RightAligned(ShownMoney(letter.fee), 14));
  line(Padded("Zu zahlender Betrag", 40) + RightAligned(ShownMoney(letter.total + letter.fee), 14));
  line("");
  if (!sender.iban.empty()) {
    line("Bitte überweisen Sie auf unser Konto IBAN " + sender.iban + ".");
    line("Bankverbindung: " + sender.bankName + "  IBAN " + sender.iban +
         (sender.bic.empty() ? "" : "  BIC " + sender.bic));
    line("");
  }
  line("Mit freundlichen Grüßen");
  return t;
}

int RunDunningCall(const DunningCall& call, std::string& error) {
  std::optional<std::string> today = openitems::TypedDate(call.date);
  // The date must parse as a date and be at most 10 characters long.
  if (!today || call.date.size() > 10) {
    error = "Ungültiges Datum \"" + call.date + "\".";
    return kExitUsage;
  }
  std::error_code ec;
  // An empty target skips the check because it selects the serial-letter file. With ec,
  // is_directory does not throw, and an error counts as a missing directory.
  if (!call.target.empty() && !std::filesystem::is_directory(call.target, ec)) {
    error = "Das Verzeichnis \"" + call.target + "\" ist nicht vorhanden.";
    return kExitUsage;
  }
  const std::string shownDate = openitems::ShownDate(*today);
  std::vector<DunningLetter> letters;
  if (!openitems::CollectDunningLetters(*today, letters)) {
    error = "Die offenen Posten können nicht gelesen werden.";
    return kExitRefused;
  }
  if (letters.empty()) return SayNothingToDun();
  if (call.dryRun) {
    for (const DunningLetter& letter : letters) std::printf("%s\n", Summary(letter, "").c_str());
    std::printf("%zu Mahnbrief(e) wären zu schreiben; nichts geschrieben, keine Mahnstufe erhöht.\n", letters.size());
    return kExitOk;
  }
  if (!call.target.empty()) return WriteLetterFiles(call.target, letters, *today, shownDate, error);
  // The serial-letter file, as the dunning window writes it by default.
  openitems::DunningRun run = openitems::DunningRunFor(*today);
  int message = openitems::WriteDunningLetters(run);
  std::string text = MessageText(message).value_or("");
  if (message != msg::kDunningFileCreated) {
    // Nothing to dun from the writer is not an error and ends like an empty collection.
    if (message == msg::kNothingToDun) return SayNothingToDun();
    error = text.empty() ? "Die Serienbriefdatei kann nicht erstellt werden." : text;
    return kExitRefused;
  }
  for (const DunningLetter& letter : letters) std::printf("%s\n", Summary(letter, run.path).c_str());
  std::printf("%s\n", text.c_str());
  return kExitOk;
}

}  // namespace talvera::cli
