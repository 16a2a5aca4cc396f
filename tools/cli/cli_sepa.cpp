/*
 * Dispatches the sepa subcommands: mandat and glaeubiger-id need no bank account, while listing
 * orders, exporting and proposing all start by reading the bank's general-ledger number. A
 * proposal reads the Kreditor open items, drops those an order already pays, stores orders for the
 * rest and prints them. An export hands a BankExportChoice to RunBankExport and prints its report
 * only when the file was written. With --faellig-bis an export first runs a proposal, so the new
 * transfer orders are stored before the export reads them. Typed dates arrive as DD.MM.YYYY and
 * are turned into YYYYMMDD for the payments code.
 */
#include "tools/cli/cli_sepa.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "accounts/bank_connections.h"
#include "accounts/bank_iban.h"
#include "core/amount.h"
#include "core/layouts/fista.h"
#include "core/layouts/personal.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/today.h"
#include "openitems/item_text.h"
#include "openitems/open_item.h"
#include "payments/bank_export.h"
#include "payments/mandate_file.h"
#include "payments/payment_proposal.h"
#include "payments/proposal_orders.h"
#include "payments/sepa_export.h"
#include "payments/sepa_orders.h"
#include "payments/transfer_export.h"
#include "tools/cli/cli_session.h"

namespace talvera::cli {
namespace {

using namespace payments;

// YYYYMMDD of a typed date (DD.MM.YYYY); false with a German reason.
bool CalendarDate(const std::string& typed, std::string& out, std::string& error) {
  out = CalendarDay(typed);
  // CalendarDay signals an unreadable date only by an empty result.
  if (out.empty()) error = "Ungültiges Datum \"" + typed + "\" (TT.MM.JJJJ).";
  return !out.empty();
}

std::string TodayYyyymmdd() { return TodayCalendarDay(); }

std::string Iso(const std::string& yyyymmdd) {
  // Slices at fixed offsets 4 and 6, so it expects the eight characters CalendarDate produces.
  return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

std::string Shown(Money m) { return openitems::ShownMoney(m); }

bool BankNumber(const std::string& typed, long& out, std::string& error) {
  char* end = nullptr;
  out = std::strtol(typed.c_str(), &end, 10);
  // Empty text, trailing characters such as "12a", zero and negative numbers fail; "1200" passes.
  if (typed.empty() || *end != '\0' || out <= 0) {
    error = "Geben Sie das Bankkonto mit --bank KONTO an (Sachkontonummer).";
    return false;
  }
  return true;
}

int List(long bank) {
  const auto orders = ReadOrdersOf(bank);
  // An empty optional means the orders could not be read; an empty list still prints the header.
  if (!orders) return kExitRefused;
  std::printf("%s\n", kOrderListHeader);
  for (const TransferOrder& o : *orders) std::printf("%s\n", OrderListLine(o).c_str());
  return kExitOk;
}

// The report on stdout when the file is written, else in `error`.
int Reported(const ExportResult& result, const std::string& report, std::string& error) {
  // Only kDone counts as written; any other outcome hands the report text back as the error with
  // kExitRefused.
  if (result.outcome == ExportOutcome::kDone) {
    std::printf("%s\n", report.c_str());
    return kExitOk;
  }
  error = report;
  return kExitRefused;
}

int Export(long bank, const SepaCliRequest& r, bool dta, std::string& error) {
  // DTA is refused under Austrian settings before anything else is set up.
  if (dta && CurrentSettings().austria) {
    error = "Österreichische Banken nehmen keine DTA-Dateien an; exportieren Sie mit \"sepa export\".";
    return kExitRefused;
  }
  BankExportChoice choice;
  choice.bankAccount = bank;
  choice.dta = dta;
  choice.directDebits = r.directDebits;
  choice.targetDir = r.target;
  if (!r.file.empty()) {
    // A script names its file: never one that is there already.
    const std::filesystem::path file(r.file);
    if (std::filesystem::exists(file)) {
      error = "Die Datei " + r.file + " gibt es schon; sie wird nicht überschrieben.";
      return kExitRefused;
    }
    choice.fixedPath = r.file;
    // The target directory becomes the named file's parent, or "." for a bare name: "out/pay.xml"
    // gives "out", "pay.xml" gives ".".
    choice.targetDir = file.has_parent_path() ? file.parent_path().string() : ".";
  }
  choice.today = TodayYyyymmdd();
  // requestedDate stays empty when no date was typed; a typed but unreadable one is a usage error.
  if (!r.date.empty() && !CalendarDate(r.date, choice.requestedDate, error)) return kExitUsage;
  std::string report;
  return Reported(RunBankExport(choice, &report), report, error);
}

int Propose(long bank, const SepaCliRequest& r, std::string& error) {
  char due[32] = {};
  // At most ten characters go into the zero-filled buffer so ParseDate gets a terminated string;
  // longer input fails the size check below.
  std::strncpy(due, r.dueBy.c_str(), 10);
  if (r.dueBy.empty() || r.dueBy.size() > 10 || ParseDate(due) != kDateOk) {
    error = "Geben Sie das Fälligkeitsdatum mit --bis DATUM an.";
    return kExitUsage;
  }
  char today[32] = {};
  std::strncpy(today, DayToday().text, 10);
  // Today's date goes through ParseDate the same way; if that fails, nothing is proposed and no
  // error text is set.
  if (ParseDate(today) != kDateOk) return kExitRefused;
  std::vector<openitems::OpenItem> items;
  if (!openitems::ReadOpenItems(openitems::kKreditor, {}, items)) {
    error = "Die offenen Posten können nicht gelesen werden.";
    return kExitRefused;
  }
  // MarkOrdered flags proposals already covered by stored orders; erase_if removes them and
  // returns their count for the note.
  std::vector<ProposedPayment> proposed = ProposePayments(items, due, today);
  if (!MarkOrdered(proposed)) {
    error = "Die gespeicherten Überweisungsaufträge können nicht gelesen werden.";
    return kExitRefused;
  }
  // An item an earlier proposal's order pays already is not paid twice.
  const auto ordered = std::erase_if(proposed, [](const ProposedPayment& p) { return p.ordered; });
  if (ordered > 0) std::printf("%zu Posten haben schon einen Überweisungsauftrag.\n", ordered);
  // Items covered by unassigned payments or credits are only reported, with the covered amount and
  // either the rest or "nicht vorgeschlagen" when nothing is left.
  for (const SetOffItem& s : SetOffItems(items, due, today))
    std::printf("%s\t%s: %s durch Zahlungen oder Gutschriften ohne Zuordnung gedeckt, %s\n", s.item.account.c_str(),
                s.item.voucherNo.c_str(), Shown(s.covered).c_str(),
                s.left.IsZero() ? "nicht vorgeschlagen" : ("Rest " + Shown(s.left)).c_str());
  if (proposed.empty()) {
    std::printf("Keine Kreditorenposten fällig.\n");
    return kExitOk;
  }
  // Orders are stored before any payment line is printed, so a failed store prints none.
  if (!StoreProposedOrders(bank, proposed, &error)) return kExitRefused;
  for (const ProposedPayment& p : proposed)
    std::printf("%s\t%s\t%s\t%s\n", p.item.account.c_str(), p.item.voucherNo.c_str(), Shown(p.payment).c_str(),
                Shown(p.discount).c_str());
  std::printf("%zu Überweisungsaufträge angelegt.\n", proposed.size());
  return kExitOk;
}

int StoreMandateCli(const SepaCliRequest& r, std::string& error) {
  if (r.account.empty() || r.reference.empty() || r.signedOn.empty()) {
    error = "Geben Sie --konto, --referenz und --unterschrieben an.";
    return kExitUsage;
  }
  std::string signedOn;
  if (!CalendarDate(r.signedOn, signedOn, error)) return kExitUsage;
  char account[16];
  // The account is right-aligned in seven characters, e.g. "10001" becomes "  10001".
  std::snprintf(account, sizeof account, "%7s", r.account.c_str());
  // Holds the reference, the signature day as YYYY-MM-DD, the B2B or core scheme, and as last
  // value the opposite of oneOff.
  Mandate m{r.reference, Iso(signedOn), r.b2b ? DebitScheme::kB2b : DebitScheme::kCore, !r.oneOff};
  if (!SaveMandate(account, m, &error)) return kExitRefused;
  std::printf("Mandat %s für Debitor %s gespeichert.\n", m.id.c_str(), r.account.c_str());
  return kExitOk;
}

int StoreCreditorIdCli(const SepaCliRequest& r, std::string& error) {
  // The typed identifier is converted before checking and storing; the error message still quotes
  // it as typed.
  const std::string id = IbanElectronic(r.creditorId);
  if (!IsValidCreditorId(id)) {
    error = "Die Gläubiger-Identifikationsnummer \"" + r.creditorId + "\" ist ungültig.";
    return kExitUsage;
  }
  // The identifier is written into the current Mandant's record through the fista layout field; a
  // failed change refuses without a text of its own here.
  if (!ChangeMandantRecord(CurrentMandant().number, [&](void* record) {
        return layouts::SetText(record, layouts::fista::kCreditorId, id);
      }))
    return kExitRefused;
  std::printf("Gläubiger-ID %s gespeichert.\n", id.c_str());
  return kExitOk;
}

}  // namespace

int RunSepaCli(const SepaCliRequest& r, std::string& error) {
  // These two are handled before any bank number is read, since they need none.
  if (r.what == "mandat") return StoreMandateCli(r, error);
  if (r.what == "glaeubiger-id") return StoreCreditorIdCli(r, error);
  long bank = 0;
  if (r.what == "auftraege") {
    if (!BankNumber(r.bank, bank, error)) return kExitUsage;
    return List(bank);
  }
  // Every remaining word, an unknown one too, needs a valid bank first, so an unknown word without
  // --bank reports the bank message.
  if (!BankNumber(r.bank, bank, error)) return kExitUsage;
  const bool exporting = r.what == "export" || r.what == "dta";
  // Exactly one of --ziel and --datei is required: both empty or both given is a usage error.
  if (exporting && r.target.empty() == r.file.empty()) {
    error = "Geben Sie das Zielverzeichnis mit --ziel VERZEICHNIS oder die Datei mit --datei DATEI an.";
    return kExitUsage;
  }
  if (exporting && !r.dueFirst.empty()) {
    // The payment proposal first, taking every item due: transfers only.
    if (r.directDebits) {
      error = "--faellig-bis legt Überweisungen an; es passt nicht zu --lastschriften.";
      return kExitUsage;
    }
    // The proposal runs on a copy whose dueBy is --faellig-bis; any status but kExitOk ends the
    // call before the export.
    SepaCliRequest proposal = r;
    proposal.dueBy = r.dueFirst;
    if (int status = Propose(bank, proposal, error); status != kExitOk) return status;
  }
  if (r.what == "export") return Export(bank, r, false, error);
  if (r.what == "dta") return Export(bank, r, true, error);
  if (r.what == "vorschlag") return Propose(bank, r, error);
  error = "Geben Sie \"sepa auftraege\", \"sepa export\", \"sepa dta\", \"sepa vorschlag\", \"sepa mandat\" "
          "oder \"sepa glaeubiger-id\" an.";
  return kExitUsage;
}

}  // namespace talvera::cli
