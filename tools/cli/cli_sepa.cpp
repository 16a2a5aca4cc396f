#include "tools/cli/cli_sepa.h"

#include <cstdio>
#include <cstring>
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
#include "openitems/open_item.h"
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
  int d = 0, m = 0, y = 0;
  char rest = 0;
  if (std::sscanf(typed.c_str(), "%2d.%2d.%4d%c", &d, &m, &y, &rest) != 3 || y < 1000) {
    error = "Ungültiges Datum \"" + typed + "\" (TT.MM.JJJJ).";
    return false;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  if (DayNumberOf(text) < 0) {
    error = "Ungültiges Datum \"" + typed + "\".";
    return false;
  }
  out = text;
  return true;
}

std::string TodayYyyymmdd() {
  const Today& t = DayToday();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", t.y, t.m, t.d);
  return text;
}

std::string Iso(const std::string& yyyymmdd) {
  return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

std::string Shown(Money m) {
  AmountText t;
  if (!m.ToText(t)) return "?";
  AmountFormat(t);
  std::string s = t;
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

bool BankNumber(const std::string& typed, long& out, std::string& error) {
  char* end = nullptr;
  out = std::strtol(typed.c_str(), &end, 10);
  if (typed.empty() || *end != '\0' || out <= 0) {
    error = "Geben Sie das Bankkonto mit --bank KONTO an (Sachkontonummer).";
    return false;
  }
  return true;
}

int List(long bank) {
  const auto orders = ReadOrdersOf(bank);
  if (!orders) return kExitRefused;
  std::printf("%s\n", kOrderListHeader);
  for (const TransferOrder& o : *orders) std::printf("%s\n", OrderListLine(o).c_str());
  return kExitOk;
}

int Reported(const ExportResult& result, const std::string& why, std::string& error) {
  switch (result.outcome) {
    case ExportOutcome::kDone:
      std::printf("%s\n%zu Aufträge exportiert.\n", result.path.c_str(), result.count);
      return kExitOk;
    case ExportOutcome::kNothingToExport: error = "Es liegen keine offenen Aufträge dieser Art vor."; break;
    case ExportOutcome::kCannotRead: error = "Die Überweisungen können nicht gelesen werden."; break;
    case ExportOutcome::kRefused: error = why.empty() ? "Die Datei kann nicht erstellt werden." : why; break;
    case ExportOutcome::kCannotWrite: error = "Die Datei kann im Zielverzeichnis nicht geschrieben werden."; break;
    case ExportOutcome::kCannotMark:
      error = "Die Aufträge konnten nicht als exportiert vermerkt werden; es wurde keine Datei geschrieben.";
      break;
  }
  return kExitRefused;
}

// Exported orders older than the settings' number of days go; 0 keeps them.
void RemoveOldExports(long bank) {
  const int days = CurrentSettings().ueberwTage;
  if (days <= 0) return;
  if (const auto removed = RemoveExportedBefore(bank, DayNumberOf(TodayYyyymmdd()) - days); removed && *removed > 0)
    std::printf("%zu exportierte Aufträge entfernt (älter als %d Tage).\n", *removed, days);
}

int ExportSepa(long bank, const SepaCliRequest& r, std::string& error) {
  SepaExportSetup setup;
  setup.bankAccount = bank;
  setup.kind = r.directDebits ? TransferKind::kDirectDebit : TransferKind::kCreditTransfer;
  setup.targetDir = r.target;
  setup.date = TodayYyyymmdd();
  std::string requested = setup.date;
  if (!r.date.empty() && !CalendarDate(r.date, requested, error)) return kExitUsage;
  setup.requestedDate = Iso(requested);
  setup.createdAt = Iso(setup.date) + "T00:00:00";
  if (!SepaOwnSide(bank, setup.own, setup.creditorId, &error)) return kExitRefused;
  auto why = std::make_shared<std::string>();
  const int status = Reported(ExportOrders(SepaExportRequest(setup, why)), *why, error);
  RemoveOldExports(bank);
  return status;
}

int ExportDta(long bank, const SepaCliRequest& r, std::string& error) {
  if (CurrentSettings().austria) {
    error = "Österreichische Banken nehmen keine DTA-Dateien an; exportieren Sie mit \"sepa export\".";
    return kExitRefused;
  }
  std::vector<BankConnection> banks;
  if (!ListBankConnections(banks)) return kExitRefused;
  char fista[layouts::fista::kLayout.recordLength];
  if (!ReadCompanyRecord(fista)) return kExitRefused;
  for (const BankConnection& b : banks) {
    if (std::strtol(b.account, nullptr, 10) != bank) continue;
    const Today& t = DayToday();
    char ddmmyy[8];
    std::snprintf(ddmmyy, sizeof ddmmyy, "%02d%02d%02d", t.d, t.m, t.y % 100);
    const DtaHeader header{b.bankCode, b.bankAccount, layouts::GetText(fista, layouts::fista::kCompanyName), "",
                           ddmmyy};
    const int status =
        Reported(ExportOrders(DtaExportRequest(bank, header, r.target, TodayYyyymmdd(), false)), "", error);
    RemoveOldExports(bank);
    return status;
  }
  error = "Das Konto " + std::to_string(bank) + " ist kein Bankkonto.";
  return kExitRefused;
}

int Propose(long bank, const SepaCliRequest& r, std::string& error) {
  char due[32] = {};
  std::strncpy(due, r.dueBy.c_str(), 10);
  if (r.dueBy.empty() || r.dueBy.size() > 10 || ParseDate(due) != kDateOk) {
    error = "Geben Sie das Fälligkeitsdatum mit --bis DATUM an.";
    return kExitUsage;
  }
  char today[32] = {};
  std::strncpy(today, DayToday().text, 10);
  if (ParseDate(today) != kDateOk) return kExitRefused;
  std::vector<openitems::OpenItem> items;
  if (!openitems::ReadOpenItems(openitems::kKreditor, {}, items)) {
    error = "Die offenen Posten können nicht gelesen werden.";
    return kExitRefused;
  }
  const std::vector<ProposedPayment> proposed = ProposePayments(items, due, today);
  if (proposed.empty()) {
    std::printf("Keine Kreditorenposten fällig.\n");
    return kExitOk;
  }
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
  if (r.reference.size() > 35) {
    error = "Die Mandatsreferenz hat höchstens 35 Zeichen.";
    return kExitUsage;
  }
  char account[16];
  std::snprintf(account, sizeof account, "%7s", r.account.c_str());
  Mandate m{r.reference, Iso(signedOn), r.b2b ? DebitScheme::kB2b : DebitScheme::kCore, !r.oneOff};
  bool found = false;
  char debitor[layouts::personal::kLayout.recordLength];
  if (!GetEqual(debitor, KeyValue(account, 8), found, MakeFileId(kSlotDebi, 0))) return kExitRefused;
  if (!found) {
    error = "Der Debitor " + r.account + " ist nicht vorhanden.";
    return kExitRefused;
  }
  Mandate old;
  if (!EnsureMandateFile() || !ReadMandate(account, old, found)) return kExitRefused;
  // The same mandate keeps its state; a new reference starts unused.
  if (found && old.id == m.id) {
    m.state = old.state;
    m.lastCollection = old.lastCollection;
  }
  if (!StoreMandate(account, m)) return kExitRefused;
  std::printf("Mandat %s für Debitor %s gespeichert.\n", m.id.c_str(), r.account.c_str());
  return kExitOk;
}

int StoreCreditorIdCli(const SepaCliRequest& r, std::string& error) {
  const std::string id = IbanElectronic(r.creditorId);
  if (!IsValidCreditorId(id)) {
    error = "Die Gläubiger-Identifikationsnummer \"" + r.creditorId + "\" ist ungültig.";
    return kExitUsage;
  }
  if (!ChangeMandantRecord(CurrentMandant().number, [&](void* record) {
        return layouts::SetText(record, layouts::fista::kCreditorId, id);
      }))
    return kExitRefused;
  std::printf("Gläubiger-ID %s gespeichert.\n", id.c_str());
  return kExitOk;
}

}  // namespace

int RunSepaCli(const SepaCliRequest& r, std::string& error) {
  if (r.what == "mandat") return StoreMandateCli(r, error);
  if (r.what == "glaeubiger-id") return StoreCreditorIdCli(r, error);
  long bank = 0;
  if (r.what == "auftraege") {
    if (!BankNumber(r.bank, bank, error)) return kExitUsage;
    return List(bank);
  }
  if (!BankNumber(r.bank, bank, error)) return kExitUsage;
  if ((r.what == "export" || r.what == "dta") && r.target.empty()) {
    error = "Geben Sie das Zielverzeichnis mit --ziel VERZEICHNIS an.";
    return kExitUsage;
  }
  if (r.what == "export") return ExportSepa(bank, r, error);
  if (r.what == "dta") return ExportDta(bank, r, error);
  if (r.what == "vorschlag") return Propose(bank, r, error);
  error = "Geben Sie \"sepa auftraege\", \"sepa export\", \"sepa dta\", \"sepa vorschlag\", \"sepa mandat\" "
          "oder \"sepa glaeubiger-id\" an.";
  return kExitUsage;
}

}  // namespace talvera::cli
