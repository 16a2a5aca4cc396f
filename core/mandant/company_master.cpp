/*
 * Reads the open Mandant's company master from its in-memory record and saves a changed one back
 * to the master file. The table kTextFields pairs each text member with its record field, so
 * reading and writing walk the same list. The tax number alone is split between a short and a long
 * field by its character count. SaveCompanyMaster checks the required fields first, then lists
 * every Mandant to refuse a name another one already holds, then changes the stored record and
 * hands the bytes it wrote to the in-memory values. The Land names map codes 1..16 both ways, with
 * names compared case-folded.
 */
#include "core/mandant/company_master.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

// Counted in characters, not bytes: a 13-character number goes to the long field and a
// 12-character one to the short field.
constexpr std::size_t kLongTaxNumber = 13;

// An empty string is blank too, since all_of holds on no characters.
bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "Thüringen" has 10 bytes
// but 9 characters.
std::size_t Characters(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Entry code-1 holds Land code, so the order must stay that of the stored codes 1..16.
const char* const kFederalStateNames[kFederalStates] = {
    "Baden-Württemberg", "Bayern",  "Berlin",   "Brandenburg", "Bremen",
    "Hamburg",           "Hessen",  "Mecklenburg-Vorpommern", "Niedersachsen",
    "Nordrhein-Westfalen", "Rheinland-Pfalz", "Saarland", "Sachsen", "Sachsen-Anhalt",
    "Schleswig-Holstein", "Thüringen"};

// Lower case of ASCII letters and of the umlauts the names hold (UTF-8).
std::string Folded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // 0xC3 leads the two-byte UTF-8 letters that hold the umlauts; an upper-case second byte
    // 0x80..0x9E moves up by 0x20, so Ü (C3 9C) becomes ü (C3 BC).
    if (c == 0xC3 && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      out += '\xC3';
      out += static_cast<char>(next >= 0x80 && next <= 0x9E ? next + 0x20 : next);
      // The second byte is already copied, so the loop skips it.
      ++i;
      continue;
    }
    // Any other byte goes through tolower as an unsigned char, which lowers only ASCII letters
    // here.
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

// A pointer to member lets one table drive both CurrentCompanyMaster and Write.
struct TextField {
  std::string CompanyMaster::*member;
  layouts::Field field;
};
const TextField kTextFields[] = {
    {&CompanyMaster::name, F::kCompanyName},
    {&CompanyMaster::nameExtra, F::kCompanyNameExtra},
    {&CompanyMaster::street, F::kCompanyStreet},
    {&CompanyMaster::town, F::kCompanyTown},
    {&CompanyMaster::phone, F::kTelephone},
    {&CompanyMaster::vatId, F::kVatId},
    {&CompanyMaster::taxOffice, F::kTaxOffice},
    {&CompanyMaster::taxOfficeStreet, F::kTaxOfficeStreet},
    {&CompanyMaster::taxOfficeTown, F::kTaxOfficeTown},
    {&CompanyMaster::creditorId, F::kCreditorId},
};

// Checks name, tax office and tax number in that order and reports only the first blank one, with
// the message focused on its control.
bool CheckRequired(const CompanyMaster& c) {
  using namespace stammdat;
  for (auto [text, id] : {std::pair{&c.name, kName}, {&c.taxOffice, kTaxOffice},
                          {&c.taxNumber, kTaxNumber}}) {
    if (Blank(*text)) {
      ShowMessage(msg::kMarkedFieldEmpty, id);
      return false;
    }
  }
  return true;
}

// Returns false only when the Mandants cannot be listed; `used` is meaningful only on true. The
// Mandant's own number is skipped, so saving under its own name is allowed.
bool NameUsedByOther(const std::string& name, int number, bool& used) {
  std::vector<MandantEntry> all;
  if (!ListMandants(all)) return false;
  // Compared as the record would hold it.
  char probe[F::kLayout.recordLength] = {};
  // Writing and reading back gives the name as the field's width and padding store it, so an
  // overlong input is compared the way it would be kept.
  layouts::SetText(probe, F::kCompanyName, name);
  std::string stored = layouts::GetText(probe, F::kCompanyName);
  used = std::any_of(all.begin(), all.end(),
                     [&](const MandantEntry& e) { return e.number != number && e.name == stored; });
  return true;
}

// The tax number goes to one of its two fields and the other is cleared, so a number that changes
// length leaves no stale copy behind.
void Write(const CompanyMaster& c, void* record) {
  for (const TextField& t : kTextFields) layouts::SetText(record, t.field, c.*t.member);
  bool longNumber = Characters(c.taxNumber) >= kLongTaxNumber;
  layouts::SetText(record, F::kTaxNumberShort, longNumber ? "" : c.taxNumber);
  layouts::SetText(record, F::kTaxNumberLong, longNumber ? c.taxNumber : "");
  layouts::SetNumber(record, F::kFederalState, c.federalState);
}

}  // namespace

// Code 0 (none) and anything outside 1..16 give nullptr.
const char* FederalStateName(int code) {
  return code >= 1 && code <= kFederalStates ? kFederalStateNames[code - 1] : nullptr;
}

// Both sides are folded, so "bayern" and "BAYERN" both give 2.
int FederalStateByName(const std::string& name) {
  for (int code = 1; code <= kFederalStates; ++code)
    if (Folded(name) == Folded(kFederalStateNames[code - 1])) return code;
  return 0;
}

CompanyMaster CurrentCompanyMaster() {
  const char* record = CurrentMandant().masterRecord;
  CompanyMaster c;
  for (const TextField& t : kTextFields) c.*t.member = layouts::GetText(record, t.field);
  // The short field wins; the long one is read only when the short one comes back empty.
  c.taxNumber = layouts::GetText(record, F::kTaxNumberShort);
  if (c.taxNumber.empty()) c.taxNumber = layouts::GetText(record, F::kTaxNumberLong);
  c.federalState = static_cast<int>(layouts::GetNumber(record, F::kFederalState));
  return c;
}

// Any failed check or write returns false before the in-memory values are touched.
bool SaveCompanyMaster(const CompanyMaster& master) {
  if (!CheckRequired(master)) return false;
  int number = CurrentMandant().number;
  bool used = false;
  if (!NameUsedByOther(master.name, number, used)) return false;
  if (used) {
    ShowMessage(msg::kMandantNameExists, stammdat::kName);
    return false;
  }
  // Filled inside the change callback with exactly the bytes stored, so the in-memory values match
  // the file and not just the input.
  char written[F::kLayout.recordLength];
  bool ok = ChangeMandantRecord(number, [&](void* record) {
    Write(master, record);
    std::memcpy(written, record, sizeof written);
    return true;
  });
  if (!ok) {
    ShowMessage(msg::kCompanyMasterNotChanged);
    return false;
  }
  // Reached only after the record change succeeded.
  TakeMandantValues(number, written);
  return true;
}

}  // namespace talvera
