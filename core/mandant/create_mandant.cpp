/*
 * Creates a Mandant in steps. CreateMandant validates the input. InsertMasterRecord checks that
 * the name is new, takes the next free number and inserts the filled master record inside one
 * transaction. CreateFileSet then fills the first year directory, and WriteChartSettings stores
 * the chart's per-Mandant setting keys. If the file set is incomplete, the inserted master record
 * is deleted again and no settings are written. The chart's special accounts come from the current
 * special-account set for the basic chart and from the chart catalog's defaults for any other
 * chart.
 */
#include "core/mandant/create_mandant.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "core/charts/chart_catalog.h"
#include "core/layouts/fista.h"
#include "core/layouts/layout.h"
#include "core/mandant/company_master.h"
#include "core/mandant/file_set.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant/mandant_seams.h"
#include "core/mandant/special_accounts.h"
#include "core/message.h"
#include "core/message_numbers.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "recman/recman.h"

namespace talvera {
namespace {

namespace F = layouts::fista;

// A number of 13 or more characters is written to the long field; a shorter one goes to the short
// field.
constexpr int kLongTaxNumber = 13;  // from this length on the number lives at offset 134
// RoomForNewMandant needs strictly more than this, so exactly 1023 KB free is refused.
constexpr long long kMinimumFreeKb = 1023;

std::size_t Characters(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Only leading spaces are removed; a string of spaces becomes empty.
std::string Trimmed(const char* account) {
  std::string s(account);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

// Reads every master record: the name must be new; the number is one more
// than the highest.
bool CheckNameAndNumber(const char* record, int* number) {
  // The scan starts from 0, so the first Mandant gets 1, and gaps are not reused: with 1, 2 and 5
  // present, the new one gets 6.
  std::vector<MandantEntry> all;
  if (!ListMandants(all)) return false;
  std::string name = layouts::GetText(record, F::kCompanyName);
  int highest = 0;
  for (const MandantEntry& e : all) {
    // The name is taken from the record, so it is compared as stored, not as typed.
    if (e.name == name) {
      ShowMessage(msg::kMandantAlreadyInstalled, mandanlegen::kName);
      return false;
    }
    highest = std::max(highest, e.number);
  }
  *number = highest + 1;
  return true;
}

// The texts of the master record that come from the input, with the field
// that holds them. The tax number is placed by its length (TakeTaxData).
struct TextInput {
  std::string NewMandant::*member;
  layouts::Field field;
  // The control that the too-long message focuses.
  int control;
};
const TextInput kTexts[] = {
    {&NewMandant::name, F::kCompanyName, mandanlegen::kName},
    {&NewMandant::taxOffice, F::kTaxOffice, mandanlegen::kTaxOffice},
    {&NewMandant::taxNumber, F::kTaxNumberLong, mandanlegen::kTaxNumber},
    {&NewMandant::vatId, F::kVatId, mandanlegen::kVatId},
    {&NewMandant::nameExtra, F::kCompanyNameExtra, mandanlegen::kNameExtra},
    {&NewMandant::street, F::kCompanyStreet, mandanlegen::kStreet},
    {&NewMandant::town, F::kCompanyTown, mandanlegen::kTown},
    {&NewMandant::phone, F::kTelephone, mandanlegen::kPhone},
    {&NewMandant::taxOfficeStreet, F::kTaxOfficeStreet, mandanlegen::kTaxOfficeStreet},
    {&NewMandant::taxOfficeTown, F::kTaxOfficeTown, mandanlegen::kTaxOfficeTown},
};

// The dialog's fields stop at their width; input from elsewhere is refused
// rather than cut, so a name or number is never stored as another one.
bool TextsFit(const NewMandant& in) {
  // A scratch record is used only to test whether each text fits; it is thrown away afterwards.
  char probe[F::kLayout.recordLength] = {};
  for (const TextInput& t : kTexts) {
    if (!layouts::SetText(probe, t.field, in.*t.member)) {
      // Stops at the first field that does not fit and reports its width minus one as the allowed
      // length.
      ShowMessage(msg::kEntryTooLong, t.control, static_cast<long long>(t.field.width - 1));
      return false;
    }
  }
  return true;
}

// Runs inside InsertMasterRecord's transaction; returning false leaves that transaction
// uncommitted.
bool TakeTaxData(const NewMandant& in, char* record) {
  using namespace mandanlegen;
  if (Blank(in.taxOffice)) {
    ShowMessage(msg::kTaxOfficeMissing, kTaxOffice);
    return false;
  }
  if (Blank(in.taxNumber)) {
    ShowMessage(msg::kTaxNumberMissing, kTaxNumber);
    return false;
  }
  for (const TextInput& t : kTexts)
    if (t.member != &NewMandant::taxNumber) layouts::SetText(record, t.field, in.*t.member);
  // A 13-character number goes to the long field, and the short field keeps what InitRecord gave
  // it.
  bool longNumber = Characters(in.taxNumber) >= kLongTaxNumber;
  layouts::SetText(record, longNumber ? F::kTaxNumberLong : F::kTaxNumberShort, in.taxNumber);
  // Stores 1 for cash basis and 0 for accrual.
  layouts::SetNumber(record, F::kTaxationBasis, in.cashBasis ? 1 : 0);
  layouts::SetNumber(record, F::kFederalState, in.federalState);
  return true;
}

// The collective, carry-forward and VAT-not-due accounts of the chart.
void TakeChartAccounts(char chart, char* record) {
  // The order is receivables, payables, carry-forward and VAT not due, matching the four
  // SetRawText calls below.
  const char* accounts[4];
  if (chart == kBasicChart) {
    const SpecialAccountSet& s = CurrentSpecialAccounts();
    accounts[0] = s[kSpecialReceivables].number;
    accounts[1] = s[kSpecialPayables].number;
    accounts[2] = s[kSpecialCarryForward].number;
    accounts[3] = s[kSpecialVatNotDue].number;
  } else {
    // This is not null, because CreateMandant refused an unknown chart letter before any record
    // was built.
    const charts::ChartDefinition* c = charts::ChartByLetter(chart);
    accounts[0] = c->defaults[charts::kReceivablesRow];
    accounts[1] = c->defaults[charts::kPayablesRow];
    accounts[2] = c->defaults[charts::kCarryForwardRow];
    accounts[3] = c->defaults[charts::kVatNotDueRow];
  }
  layouts::SetRawText(record, F::kReceivablesAccount, accounts[0]);
  layouts::SetRawText(record, F::kPayablesAccount, accounts[1]);
  layouts::SetRawText(record, F::kCarryForwardAccount, accounts[2]);
  layouts::SetRawText(record, F::kVatNotDueAccount, accounts[3]);
}

// The settings every chart expects. Keys of a chart without the value are
// written empty, so nothing of an earlier Mandant with this number remains.
void WriteChartSettings(char chart, int number) {
  const charts::ChartDefinition* c = charts::ChartByLetter(chart);
  std::string eust = chart == kBasicChart ? CurrentSpecialAccounts()[kSpecialImportVat].number
                                          : charts::ImportVatAccount(*c);
  WriteSetting(MandantKey(keys::kEust, number), Trimmed(eust.c_str()));
  // The six kAb keys get suffixes 0..5 from settingAccounts[0..5], trimmed; entries 6 and 7 (win
  // and loss) are written as they stand.
  for (int i = 0; i < 6; ++i)
    WriteSetting(MandantKey(std::string(keys::kAb) + std::to_string(i), number),
                 Trimmed(c->settingAccounts[i]));
  WriteSetting(MandantKey(keys::kWGewinn, number), c->settingAccounts[6]);
  WriteSetting(MandantKey(keys::kWVerlust, number), c->settingAccounts[7]);
}

// True only when the record was found, deleted and committed; the slot is closed in every case.
bool DeleteMasterRecord(int number) {
  StoreTransaction transaction;
  char record[F::kLayout.recordLength];
  bool found = false;
  bool ok = transaction.began() && OpenSlot(kSlotFista) &&
            ReadMandantRecord(number, record, found) && found && Delete(kSlotFista) &&
            transaction.Commit();
  CloseSlot(kSlotFista);
  return ok;
}

// Steps up to the inserted master record and the created directory.
bool InsertMasterRecord(const NewMandant& in, int year, char* record, int* number,
                        std::string* directory) {
  // The record manager works in the data root, where the master file lives, before the transaction
  // starts.
  recman::UseDirectory(DataRoot());
  StoreTransaction transaction;
  // The number is chosen inside the same transaction as the insert.
  if (!transaction.began() || !CheckNameAndNumber(record, number)) return false;
  if (!TakeTaxData(in, record)) return false;
  TakeChartAccounts(in.chart, record);
  layouts::SetNumber(record, F::kMandantNo, *number);
  layouts::SetText(record, F::kCurrentYear, std::to_string(year));
  layouts::SetNumber(record, F::kDataVersion, F::kDataVersionCurrent);
  layouts::SetNumber(record, F::kFiscalStartMonth, in.startMonth);
  *directory = MandantYearDirectory(std::to_string(year), *number);
  if (!MakeDirectories(*directory)) {
    ShowMessage(msg::kMandantDirectoryNotCreated);
    return false;
  }
  // The slot is closed whether or not the insert and commit succeeded.
  bool ok = Insert(record, MakeFileId(kSlotFista, 0)) && transaction.Commit();
  CloseSlot(kSlotFista);
  if (!ok) ShowMessage(msg::kCompanyMasterNotStored);
  return ok;
}

}  // namespace

// Trims both ends and accepts 1 to 4 digits. "96" becomes 1996; "2075", "996" and "0096" (read as
// 96) all give 0.
int ParseFoundingYear(const std::string& text) {
  std::string t = text;
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty() || t.size() > 4 ||
      !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  int year = std::stoi(t);
  if (t.size() == 2) year += 1900;
  return year >= 1984 && year <= 2074 ? year : 0;
}

bool RoomForNewMandant() {
  if (FreeDiskKilobytes(DataRoot()) > kMinimumFreeKb) return true;
  ShowMessage(msg::kDiskBelow1MBWarning);
  return false;
}

// The order of the checks decides which message appears: year, month, name, text widths, Land,
// then chart, where an unknown chart fails without a message.
bool CreateMandant(const NewMandant& in, int* number) {
  using namespace mandanlegen;
  int year = ParseFoundingYear(in.year);
  if (year == 0) {
    ShowMessage(msg::kBadYear, kYear);
    return false;
  }
  if (in.startMonth < 1 || in.startMonth > 12) {
    ShowMessage(msg::kBadMonth, kMonth);
    return false;
  }
  if (Blank(in.name)) {
    ShowMessage(msg::kCompanyNameMissing, kName);
    return false;
  }
  if (!TextsFit(in)) return false;
  if (in.federalState < 0 || in.federalState > kFederalStates) {
    ShowMessage(msg::kChooseFromList, kFederalState);
    return false;
  }
  if (!charts::ChartByLetter(in.chart)) return false;
  char record[F::kLayout.recordLength];
  // The name must be in the record before InsertMasterRecord, since CheckNameAndNumber reads it
  // from there.
  layouts::InitRecord(F::kLayout, record);
  layouts::SetText(record, F::kCompanyName, in.name);

  // The notice goes before the result is shown, so it does not stay behind it.
  bool filesComplete = false;
  {
    NoticeScope notice("MANDNEU", "Der Mandant wird angelegt...");
    std::string directory;
    if (!InsertMasterRecord(in, year, record, number, &directory)) return false;
    filesComplete = CreateFileSet(in.chart, directory, in.startMonth, CurrentSpecialAccounts());
    // The result of the deletion is not checked; the message below appears either way.
    if (!filesComplete) DeleteMasterRecord(*number);
  }
  if (!filesComplete) {
    ShowMessage(msg::kMandantFilesIncomplete);
    return false;
  }
  // Settings are written only after a complete file set.
  WriteChartSettings(in.chart, *number);
  // A new Mandant counts its document numbers up; the settings dialog turns it off.
  WriteFlagSetting(MandantKey(keys::kIncBelnr, *number), true);
  ShowMessage(msg::kMandantInstalled);
  return true;
}

}  // namespace talvera
