// The gallery's sample data: what a new user has after the first steps,
// made the way the program makes it (Mandant creation, posting engine).
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/account_store.h"
#include "core/layouts/bat.h"
#include "core/layouts/bat_booking.h"
#include "core/layouts/layouts.h"
#include "core/mandant/create_mandant.h"
#include "core/mandant/data_conversion.h"
#include "core/mandant/open_mandant.h"
#include "core/profile.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "posting/posting_engine.h"
#include "recman/recman.h"
#include "shell/frame_commands.h"
#include "shell/shell_state.h"
#include "core/tax_rates.h"
#include "tools/gallery/gallery.h"
#include "users/user_file.h"

namespace talvera::gallery {
namespace {

namespace bat = layouts::bat;
namespace bl = layouts::bat_line;

// Account-kind codes that Post writes into a booking line's debit and credit kind fields, next to
// each account number.
constexpr int kSachkonto = 2, kKreditor = 4, kDebitor = 8;

// Always returns false, so a bool function can report and stop with one statement such as return
// Fail("...").
bool Fail(const char* what) {
  std::fprintf(stderr, "talvi-gallery: %s\n", what);
  return false;
}

// Copies every file listed in the source directory. An empty listing counts as failure, so a
// missing charts directory stops the preparation. Copying stops at the first result other than
// kOk, and files already copied stay in place.
bool CopyTemplates(const std::string& from, const std::string& to) {
  std::vector<std::string> files = recman::ListFiles(from);
  if (files.empty()) return false;
  for (const std::string& file : files)
    if (recman::CopyFile(from + "/" + file, to + "/" + file) != recman::kOk) return false;
  return true;
}

// Returns the number that CreateMandant assigned, or 0 when creation fails. PrepareSampleData
// relies on the first call getting 1 and the second 2. The tax number and VAT id are the same for
// both Mandanten.
int Create(const char* name, const char* taxOffice) {
  NewMandant in;
  in.year = "2026";
  in.name = name;
  in.taxOffice = taxOffice;
  in.taxNumber = "12/345/67890";
  in.vatId = "DE123456789";
  int number = 0;
  return CreateMandant(in, &number) ? number : 0;
}

// One booking line: debit and credit account, gross amount and, with a
// tax class, the net amount and the rate.
bool Post(const char* date, const char* text, const char* voucher, const char* debit, int debitKind,
          const char* credit, int creditKind, const char* gross, const char* net = nullptr,
          int taxSide = 0, int taxClass = 0, const char* rate = "00,00") {
  // The line is built as a raw bat record and decoded into a Booking, so the sample passes through
  // the same decoding and PostBooking path as an entered booking. A failed decode returns false
  // without posting.
  std::vector<char> r(bat::kLayout.recordLength);
  layouts::InitRecord(bat::kLayout, r.data());
  layouts::SetRawText(r.data(), bat::kPostingDate, date);
  layouts::SetRawText(r.data(), bat::kVoucherDate, date);
  layouts::SetRawText(r.data(), bat::kVoucherNo, voucher);
  layouts::SetText(r.data(), bat::kText, text);
  auto f = [](const layouts::Field& field) { return bat::kLine.In(0, field); };
  char number[8];
  // Account numbers are right-aligned to 7 characters, e.g. "1200" becomes "   1200", which
  // matches the padded numbers in the account records below.
  std::snprintf(number, sizeof number, "%7s", debit);
  layouts::SetRawText(r.data(), f(bl::kDebitAccount), number);
  std::snprintf(number, sizeof number, "%7s", credit);
  layouts::SetRawText(r.data(), f(bl::kCreditAccount), number);
  layouts::SetNumber(r.data(), f(bl::kDebitKind), debitKind);
  layouts::SetNumber(r.data(), f(bl::kCreditKind), creditKind);
  layouts::SetRawText(r.data(), f(bl::kGross), gross);
  // Without a net amount the gross is stored as net too, e.g. the rent line stores 800,00 twice
  // with tax class 0 and rate "00,00".
  layouts::SetRawText(r.data(), f(bl::kNet), net ? net : gross);
  layouts::SetNumber(r.data(), f(bl::kTaxSide), taxSide);
  layouts::SetNumber(r.data(), f(bl::kTaxClass), taxClass);
  layouts::SetRawText(r.data(), f(bl::kRate), rate);
  Booking booking;
  if (!layouts::DecodeBooking(r.data(), booking)) return false;
  PostResult result = PostBooking(booking, {});
  // ShowPostMessages reports the result's messages before ok() decides the return value, so a
  // failed posting still shows its reason.
  ShowPostMessages(result);
  return result.ok();
}

bool AddUser(const char* name, unsigned rights) {
  UserRecord user;
  user.name = name;
  user.rights = rights;
  return InsertUser(user);
}

}  // namespace

namespace {

// Customers, vendors and cost centres for the account windows.
bool AddSampleAccounts() {
  namespace P = layouts::personal;
  namespace K = layouts::kore;
  struct Person {
    AccountFile file;
    const char* number;
    const char* code;
    const char* name;
    const char* postal;
    const char* town;
  };
  const Person persons[] = {
      {AccountFile::kDebi, "  10000", "Mueller", "Müller & Söhne OHG", "50667", "Köln"},
      {AccountFile::kDebi, "  10001", "Schmidt", "Schmidt Bau GmbH", "40210", "Düsseldorf"},
      {AccountFile::kDebi, "  10002", "Weber", "Weber Textil KG", "44135", "Dortmund"},
      {AccountFile::kKred, "  70000", "Buero", "Bürobedarf Krause", "53111", "Bonn"},
      {AccountFile::kKred, "  70001", "Stadtw", "Stadtwerke Köln", "50823", "Köln"},
  };
  // One buffer serves all persons; InitRecord resets it each time, so no field from the previous
  // person carries over.
  std::vector<char> r(P::kLayout.recordLength);
  for (const Person& p : persons) {
    layouts::InitRecord(P::kLayout, r.data());
    layouts::SetRawText(r.data(), P::kAccountNo, p.number);
    layouts::SetText(r.data(), P::kShortCode, p.code);
    layouts::SetText(r.data(), P::kName, p.name);
    layouts::SetText(r.data(), P::kPostalCode, p.postal);
    layouts::SetText(r.data(), P::kTown, p.town);
    layouts::SetText(r.data(), P::kCountry, "D");
    // Stops at the first account that cannot be saved; the accounts saved before it stay.
    if (!SaveNewAccount(p.file, r.data(), false)) return false;
  }
  std::vector<char> k(K::kLayout.recordLength);
  // Cost-centre numbers are padded to 7 characters like the personal account numbers.
  for (auto [number, code, name] : {std::tuple{"    100", "Verw", "Verwaltung"}, std::tuple{"    200", "Vertr", "Vertrieb"},
                                    std::tuple{"    300", "Lager", "Lager und Versand"}}) {
    layouts::InitRecord(K::kLayout, k.data());
    layouts::SetRawText(k.data(), K::kNumber, number);
    layouts::SetText(k.data(), K::kShortCode, code);
    layouts::SetText(k.data(), K::kName, name);
    if (!SaveNewAccount(AccountFile::kKore, k.data(), false)) return false;
  }
  return true;
}

}  // namespace

bool PrepareSampleData(const QString& chartsDir, const QString& rootDir, const QString& settingsDir) {
  ::setenv("TALVERA_WINDIR", settingsDir.toLocal8Bit().constData(), 1);
  ::setenv("TALVERA_TODAY", "15.05.2026", 1);
  // The day is reset only after TALVERA_TODAY is set to 15.05.2026. TALVERA_WINDIR points settings
  // at the temporary settings directory, so WriteSetting below does not touch a real installation.
  ResetDayToday();
  std::string root = rootDir.toStdString();
  if (!CopyTemplates(chartsDir.toStdString(), root)) return Fail("die Kontenrahmen fehlen");
  WriteSetting(keys::kPfad, root);
  // Printing goes to a PDF file under the data root.
  WriteSetting("Drucker", "PDF-Datei," + root + "/ausdruck.pdf");
  // Both settings are written before PrepareStart, and the data root is set and the master file
  // converted before any Mandant is created.
  if (!PrepareStart()) return Fail("der Start ist gescheitert");
  SetDataRoot(root);
  if (!ConvertMasterFile()) return Fail("die Mandantendatei fehlt");
  InstallRateLoading();
  // Both Mandanten must be created in this order on an empty root to receive numbers 1 and 2.
  if (Create("Muster GmbH", "Finanzamt Mitte") != 1 || Create("Beispiel KG", "Finanzamt Nord") != 2)
    return Fail("die Mandanten wurden nicht angelegt");
  // Post and AddSampleAccounts take no Mandant, so they work on the one opened and synced with the
  // shell here.
  if (!OpenMandant(1)) return Fail("der Mandant lässt sich nicht öffnen");
  SyncShellWithMandant();
  // A few bookings of March: a sale, a purchase, a payment received, rent.
  bool posted = Post("020346", "Ausgangsrechnung", "AR-1", "1200", kSachkonto, "8400", kSachkonto,
                     "000001190,00", "000001000,00", 1, 2, "19,00") &&
                Post("050346", "Wareneinkauf", "ER-1", "3400", kSachkonto, "1200", kSachkonto,
                     "000000595,00", "000000500,00", 2, 2, "19,00") &&
                Post("100346", "Miete März", "K-1", "4210", kSachkonto, "1000", kSachkonto,
                     "000000800,00") &&
                Post("150346", "Bareinlage", "K-2", "1000", kSachkonto, "0880", kSachkonto,
                     "000002000,00");
  // Missing bookings or accounts only print a note. Preparation goes on, so the windows are still
  // built, just with less data.
  if (!posted) std::fprintf(stderr, "talvi-gallery: die Beispielbuchungen fehlen\n");
  if (!AddSampleAccounts()) std::fprintf(stderr, "talvi-gallery: die Beispielkonten fehlen\n");
  // Customer invoices for the open-item card.
  bool invoiced = Post("120346", "Rechnung 4711", "AR-2", "10000", kDebitor, "8400", kSachkonto,
                       "000000595,00", "000000500,00", 1, 2, "19,00") &&
                  Post("180346", "Rechnung 4712", "AR-3", "10001", kDebitor, "8400", kSachkonto,
                       "000002380,00", "000002000,00", 1, 2, "19,00");
  if (!invoiced) std::fprintf(stderr, "talvi-gallery: die Beispielrechnungen fehlen\n");
  // The users go into the user file of Mandant 1. Anna gets every bit of ~0u as rights, while
  // Bernd and Clara get single right flags.
  OpenUserFile(1);
  if (!AddUser("Anna", ~0u) || !AddUser("Bernd", kRightBuchungenErfassen | kRightVerbuchen) ||
      !AddUser("Clara", kRightAuswerten))
    return Fail("die Benutzer wurden nicht angelegt");
  // Closing the file here lets SampleCopyRights open user file 1 again on its own.
  CloseUserFile();
  return true;
}

}  // namespace talvera::gallery
