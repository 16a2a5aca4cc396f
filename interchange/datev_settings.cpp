/*
 * Keeps the DATEV adviser number, client number and Sachkonten length of the open Mandant as
 * settings keyed by the Mandant's number. SaveDatevIdentity writes the values only after
 * CheckDatevIdentity accepts all three. After the settings file is written, it passes the old and
 * new values to the change log. TakeGivenDatevIdentity merges the values given with an export into
 * the stored ones, and then requires the adviser and client numbers to be present.
 */
#include "interchange/datev_settings.h"

#include <utility>

#include "core/change_log.h"
#include "core/mandant_values.h"
#include "core/record_store.h"
#include "core/settings.h"

namespace talvera::datev {

namespace {

constexpr char kAdviserKey[] = "DatevBerater";
constexpr char kClientKey[] = "DatevMandant";
constexpr char kLengthKey[] = "DatevKontenlaenge";

// Each key gets the open Mandant's number, so every Mandant keeps values of its own.
std::string Key(const char* key) { return MandantKey(key, CurrentMandant().number); }

// Digits only, at most `digits` of them, within min..max.
bool NumberIn(const std::string& text, std::size_t digits, long min, long max, long& out) {
  // The length counts characters, leading zeros included: a client "0012" passes as 12, but
  // "000012" fails although it is also 12.
  if (text.empty() || text.size() > digits) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= min && out <= max;
}

// As the change log names the values.
SettingValues Logged(const DatevIdentity& id) {
  return {{"DATEV-Beraternummer", id.adviser},
          {"DATEV-Mandantennummer", id.client},
          {"DATEV-Sachkontenlänge", id.accountLength}};
}

}  // namespace

DatevIdentity ReadDatevIdentity() {
  DatevIdentity id;
  id.adviser = ReadSetting(Key(kAdviserKey));
  id.client = ReadSetting(Key(kClientKey));
  // When nothing is stored, the length is "4".
  id.accountLength = ReadSetting(Key(kLengthKey), "4");
  return id;
}

bool CheckDatevIdentity(const DatevIdentity& id, long& adviser, long& client, int& accountLength, std::string& error) {
  long length = 0;
  if (!NumberIn(id.adviser, 7, 1001, 9999999, adviser)) {
    error = "Die Beraternummer muss eine Zahl von 1001 bis 9999999 sein.";
    return false;
  }
  if (!NumberIn(id.client, 5, 1, 99999, client)) {
    error = "Die Mandantennummer bei DATEV muss eine Zahl von 1 bis 99999 sein.";
    return false;
  }
  // Only one character is allowed, so "10" fails on its length before the range is checked.
  if (!NumberIn(id.accountLength, 1, 4, 8, length)) {
    error = "Die Sachkontenlänge muss zwischen 4 und 8 liegen.";
    return false;
  }
  accountLength = static_cast<int>(length);
  return true;
}

bool SaveDatevIdentity(const DatevIdentity& id, std::string& error) {
  long adviser = 0, client = 0;
  int length = 0;
  if (!CheckDatevIdentity(id, adviser, client, length, error)) return false;
  // The old values are read before writing, so the log can show what changed.
  const DatevIdentity before = ReadDatevIdentity();
  if (!WriteSetting(Key(kAdviserKey), id.adviser) || !WriteSetting(Key(kClientKey), id.client) ||
      !WriteSetting(Key(kLengthKey), id.accountLength)) {
    error = "Die Einstellungen können nicht gespeichert werden (TALVI.INI).";
    return false;
  }
  // TALVI.INI cannot take part in a transaction: the log follows the file.
  if (MainFilesOpen() && !LogChangedSettings(Logged(before), Logged(id))) {
    error = "Die Einstellungen sind gespeichert, aber das Änderungsprotokoll konnte sie nicht aufnehmen.";
    return false;
  }
  return true;
}

bool TakeGivenDatevIdentity(const DatevIdentity& given, const std::string& howToGive, std::string& error) {
  DatevIdentity identity = ReadDatevIdentity();
  bool changed = false;
  // Each pair points at a given value and the stored value it replaces. An empty given value never
  // clears a stored one.
  for (auto [value, kept] : {std::pair{&given.adviser, &identity.adviser}, std::pair{&given.client, &identity.client},
                             std::pair{&given.accountLength, &identity.accountLength}}) {
    if (value->empty() || *value == *kept) continue;
    *kept = *value;
    changed = true;
  }
  // Saving checks all three values, so a bad given value is refused. When nothing changed, the
  // stored values are taken without any check.
  if (changed && !SaveDatevIdentity(identity, error)) return false;
  if (identity.adviser.empty() || identity.client.empty()) {
    error = "Für den DATEV-Export fehlen Berater- oder Mandantennummer: " + howToGive;
    return false;
  }
  return true;
}

}  // namespace talvera::datev
