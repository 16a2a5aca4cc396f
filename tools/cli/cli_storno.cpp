/*
 * Cancels the one booking of the working year whose document number is the given one, optionally
 * on a given storno date. The date goes through the dialog's own date reader by way of DateField.
 * The journal is searched by prefix, and the exact matches are kept. The call is refused when
 * there is no match, when any match is already cancelled, or when the number is carried by several
 * bookings. Only a single match is cancelled, and the working year is then set back to the
 * Mandant's current year.
 */
#include "tools/cli/cli_storno.h"

#include <map>

#include "core/dialog_fields.h"
#include "core/field_readers.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "core/journal_search.h"
#include "posting/posting_state.h"
#include "posting/storno.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

// The most bookings FindBookings is asked to return for the prefix.
constexpr std::size_t kListLimit = 5000;

// Strips only spaces, not tabs: "  A1 " gives "A1", and a text of spaces alone gives an empty
// string.
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  // For "  A1 ": b = 2 and the last non-space is at 3, so the length is 3 - 2 + 1 = 2.
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Answers every control id with the same text and ignores writes and enabling, so ReadDateField
// reads `date` whichever field it asks for.
class DateField : public DialogFields {
 public:
  explicit DateField(std::string text) : text_(std::move(text)) {}
  std::string FieldText(int) const override { return text_; }
  void SetFieldText(int, std::string_view) override {}
  void EnableField(int, bool) override {}

 private:
  std::string text_;
};

}  // namespace

int CancelByDocumentNumber(const std::string& documentNumber, const std::string& date, std::string& error) {
  std::string stornoDate;
  if (!date.empty()) {
    // Room for ten characters and the terminator.
    char parsed[11] = "";
    DateField field(date);
    if (!ReadDateField(field, 1, parsed)) return kExitRefused;
    stornoDate = parsed;
  }
  JournalFilter filter;
  filter.voucherPrefix = documentNumber;
  std::vector<JournalBooking> found;
  bool more = false;
  // A prefix search also finds longer numbers ("A1" finds "A10"); the loop below keeps only exact
  // ones, compared after trimming the stored number's spaces.
  if (!FindBookings(filter, kListLimit, found, more)) return kExitRefused;
  std::vector<JournalBooking> matching;
  for (JournalBooking& b : found)
    if (!b.lines.empty() && Trimmed(b.lines.front().voucherNo) == documentNumber) matching.push_back(std::move(b));
  if (matching.empty()) {
    error = "Im Geschäftsjahr " + WorkingYear() + " gibt es keine Buchung mit dem Beleg " + documentNumber + ".";
    return kExitRefused;
  }
  // A storno carries the document number of the booking it cancels: once a
  // booking of the number is cancelled, which one is meant is the user's
  // choice in the storno list.
  for (const JournalBooking& b : matching) {
    if (b.lines.front().flags & posting::kCancelled) {
      error = "Eine Buchung mit dem Beleg " + documentNumber +
              " ist bereits storniert; wählen Sie im Programm (Buchen › Stornieren), welche gemeint ist.";
      return kExitRefused;
    }
  }
  if (matching.size() > 1) {
    error = "Den Beleg " + documentNumber + " tragen " + std::to_string(matching.size()) +
            " Buchungen; stornieren Sie diese im Programm (Buchen › Stornieren).";
    return kExitRefused;
  }
  // An empty stornoDate is handed on as it is when no date was given.
  StornoRun run = CancelSelectedBookings(matching, stornoDate);
  SwitchWorkingYear(CurrentMandant().currentYear);
  // Success needs exactly one posted storno; a skipped booking gets the lock message unless an
  // error was already set.
  if (run.posted == 1) return kExitOk;
  if (run.skipped == 1 && error.empty()) error = "Die Buchung liegt im gesperrten Zeitraum und wird nicht storniert.";
  return kExitRefused;
}

}  // namespace talvera::cli
