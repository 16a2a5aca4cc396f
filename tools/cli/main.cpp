// talvi-cli: postings and evaluations from the command line, over the same
// code as the screen. German texts; exit status 0 done, 1 refused by the
// books, 2 the call is wrong or cannot run.
//
//   talvi-cli mandanten
//   talvi-cli buchen --mandant N --csv DATEI [--dry-run] [--erneut]
//   talvi-cli auswertung ART --mandant N [...] [--pdf DATEI | --text]
//   talvi-cli stornieren --mandant N --beleg NR [--datum DATUM]
//   talvi-cli pruefen --mandant N
//   talvi-cli jahreswechsel --mandant N [--dry-run]
//   talvi-cli op liste --mandant N [--debitoren|--kreditoren] [--faellig-bis DATUM]
//   talvi-cli op zahlung --mandant N --konto K --beleg B --betrag X [--skonto Y] --datum D --bank KONTO
//   talvi-cli mandant anlegen --name NAME --kontenrahmen skr03|skr04|rlg|basis --jahr J [...]
//
// A command on a Mandant with users runs for the user of --benutzer NAME,
// when that user has the rights of the menu command it stands for
// (CommandEntry::needs); passwords come from the environment or the
// terminal (cli_login.h).
//   talvi-cli datev --mandant N --von DATUM --bis DATUM --ziel VERZEICHNIS [--stammdaten]
//   talvi-cli import --mandant N --art ART --datei DATEI [...]
//   talvi-cli export --mandant N --art ART --datei DATEI [...]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/mandant/company_master.h"
#include "core/mandant/load_mandant.h"
#include "core/mandant/mandant_directory.h"
#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/settings.h"
#include "core/staged_files.h"
#include "core/today.h"
#include "reports/printer_setting.h"
#include "reports/report.h"
#include "reports/report_state.h"
#include "tools/cli/cli_evaluations.h"
#include "tools/cli/cli_login.h"
#include "tools/cli/cli_mandant.h"
#include "tools/cli/cli_export.h"
#include "tools/cli/cli_import.h"
#include "tools/cli/cli_open_items.h"
#include "tools/cli/cli_pdf.h"
#include "tools/cli/cli_dunning.h"
#include "tools/cli/booking_csv.h"
#include "tools/cli/cli_bank_details.h"
#include "users/rights.h"
#include "tools/cli/cli_session.h"
#include "tools/cli/cli_storno.h"
#include "tools/cli/cli_backup.h"
#include "tools/cli/consistency.h"
#include "tools/cli/csv_posting.h"
#include "tools/cli/cli_year_change.h"
#include "tools/cli/cli_datev.h"
#include "tools/cli/cli_festschreiben.h"
#include "tools/cli/cli_protokoll.h"
#include "tools/cli/cli_z3.h"
#include "tools/cli/cli_sepa.h"
#include "tools/cli/cli_bank_statement.h"
#include "tools/cli/cli_version2.h"

namespace {

using namespace talvera;
using namespace talvera::cli;

// Set once in main before any command runs. Every Run function and OpenMandantOption dereference
// it without a check, so nothing may use it before main has set it.
CliPresenter* g_presenter = nullptr;
// Holds main's argv unchanged, with the program name and the command name, so RunAuswertung can
// pass the whole call to HandOverToPdfHelper.
char** g_argv = nullptr;  // the call as given, for the PDF helper

// ---- options ----------------------------------------------------------------

struct Arguments {
  std::vector<std::string> words;             // arguments that are no options
  std::map<std::string, std::string> values;  // --name WERT
  std::set<std::string> flags;                // --name
  // Set by --help, --hilfe or -h anywhere after the command name. main then prints the command's
  // help instead of running it, even when other options were given.
  bool help = false;
  // Filled by main after Parse: userName from --benutzer and menuCommand from MenuCommandOf.
  // RunKontoauszug changes the menu command on a copy.
  Access access;                              // --benutzer and what the command needs
};

// The menu command of the program whose rights a command needs
// (shell/command_table), or kNoMandant. A command whose first word chooses
// what it does names it by that word (kUnnamed for a word it does not know).
struct Needs {
  // kNoMandant here means the command opens no Mandant. OpensMandant is false, Parse refuses
  // --benutzer, and the help leaves out the login text.
  int menuCommand;
  // When set, menuCommand is ignored. MenuCommandOf calls this with the first word, or with an
  // empty string when there is none, so "op zahlung" resolves through OpMenuCommand.
  int (*byWord)(const std::string& word) = nullptr;
};

// One row of the table in Commands(). main picks the row whose name equals argv[1], Parse accepts
// only the options listed here, and run gets the parsed Arguments and returns the exit status.
struct CommandEntry {
  const char* name;
  const char* usage;
  const char* description;
  // Names without the leading dashes. Each takes its value from the next argument or from after
  // "=".
  std::vector<const char*> valueOptions;
  // A flag must be written bare; "--dry-run=ja" is not taken as a flag by Parse and is an unknown
  // option unless the same name is also a value option.
  std::vector<const char*> flagOptions;
  Needs needs;
  int (*run)(const Arguments&);
};

// False only when the row has no byWord and names kNoMandant, as for "mandanten" and "mandant".
// Parse uses this to accept --benutzer, and CommandHelp uses it to add the login text.
bool OpensMandant(const CommandEntry& c) { return c.needs.byWord || c.needs.menuCommand != kNoMandant; }

// Called in main after Parse, because the byWord lookup needs the words already collected.
int MenuCommandOf(const CommandEntry& c, const Arguments& a) {
  if (!c.needs.byWord) return c.needs.menuCommand;
  return c.needs.byWord(a.words.empty() ? std::string() : a.words.front());
}

// Compares each C string of the list with the std::string by value, one after another.
bool Contains(const std::vector<const char*>& list, const std::string& name) {
  for (const char* n : list)
    if (name == n) return true;
  return false;
}

// Walks argv from `first` (2 in main, past the program and command names). Each argument is a help
// switch, an option starting with "--", or a word. Parse stops at the first error, leaving `out`
// partly filled and a German message in `error`.
bool Parse(const CommandEntry& command, int argc, char** argv, int first, Arguments& out, std::string& error) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    // The help switch is only recorded, so the rest of the call is still parsed and a bad option
    // after --help still makes Parse fail.
    if (a == "--help" || a == "--hilfe" || a == "-h") {
      out.help = true;
    } else if (a.rfind("--", 0) == 0) {
      std::string name = a.substr(2), value;
      // "--mandant=7" splits into the name "mandant" and the value "7". Only the first '=' splits,
      // so "--datei=a=b" gives the value "a=b".
      std::size_t eq = name.find('=');
      bool inlineValue = eq != std::string::npos;
      if (inlineValue) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      // Flags are tested first, so a name in both lists is a flag when written bare and a value
      // option when written with "=".
      if (Contains(command.flagOptions, name) && !inlineValue) {
        out.flags.insert(name);
      } else if (Contains(command.valueOptions, name) || (name == "benutzer" && OpensMandant(command))) {
        if (!inlineValue) {
          // The option is the last argument and has no value after it. "--mandant" alone fails
          // here, while "--mandant --csv" takes "--csv" as the Mandant's value.
          if (i + 1 >= argc) {
            error = "Die Option --" + name + " braucht einen Wert.";
            return false;
          }
          // Moves i past the value it takes, so the loop does not read the value again as a word
          // or an option.
          value = argv[++i];
        }
        // A line break or another control character has no place in a
        // name, a number or a path; only the separator may be a tab.
        std::size_t control = ControlCharacterAt(value);
        // The tab is exempt only when the whole value is a single tab, so a --trenner of two tabs
        // is still refused.
        if (control != std::string::npos && !(name == "trenner" && value == "\t")) {
          error = "Die Option --" + name + ": " + ControlCharacterText(value, control);
          return false;
        }
        // A repeated option overwrites the earlier one: "--mandant 3 --mandant 4" leaves 4.
        out.values[name] = value;
      } else {
        // A name that is neither a flag nor a value option ends the parse, and so does a bare
        // "--", whose name is empty.
        error = "Unbekannte Option " + a + " für \"" + command.name + "\".";
        return false;
      }
    } else {
      // Words keep their order. Commands with byWord read words.front() as the sub-command.
      out.words.push_back(a);
    }
  }
  return true;
}

// An absent option and an empty value both give an empty string, so callers testing empty() cannot
// tell "--konto ''" from no --konto. Given keeps that difference.
std::string Value(const Arguments& a, const char* name) {
  auto it = a.values.find(name);
  return it == a.values.end() ? std::string() : it->second;
}

// Prints the message and the hint on how to get help, then returns kExitUsage. So `return
// Usage(...)` both reports the problem and ends a command with the wrong-call status.
int Usage(const std::string& error) {
  Say(error);
  Say("\"talvi-cli --help\" nennt die Befehle.");
  return kExitUsage;
}

// The Mandant of --mandant, opened; kExitOk or the status to end with.
int OpenMandantOption(const Arguments& a) {
  // Returns kExitOk only when the data root and the Mandant are open. Callers write `if (int
  // status = OpenMandantOption(a)) return status;`, so any other status ends the command before it
  // touches the books.
  std::string text = Value(a, "mandant");
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a decimal number from 1 to 999. "7" and "007" pass; "7a", "0" and
  // "1000" get the invalid-number message; an empty value asks for --mandant.
  if (text.empty() || !end || *end != '\0' || number < 1 || number > 999)
    return Usage(text.empty() ? "Geben Sie den Mandanten mit --mandant NR an." : "Ungültige Mandantennummer \"" + text + "\".");
  std::string error;
  // OpenCliMandant is reached only when OpenDataRoot succeeded. It gets the user and the menu
  // command in a.access for the login and the rights check.
  if (!OpenDataRoot(error) || !OpenCliMandant(static_cast<int>(number), a.access, *g_presenter, error)) {
    Say(error);
    // A data root or Mandant that cannot be opened, or a refused login, counts as a wrong call,
    // not as a refusal by the books.
    return kExitUsage;
  }
  return kExitOk;
}

// ---- commands ---------------------------------------------------------------

int RunMandanten(const Arguments&) {
  // Needs only the data root, not a Mandant, since it lists all of them.
  std::string error;
  if (!OpenDataRoot(error)) {
    Say(error);
    return kExitUsage;
  }
  std::vector<MandantEntry> mandants;
  if (!ListMandants(mandants)) {
    Say("Die Mandanten des Datenpfads " + DataRoot() + " können nicht gelesen werden.");
    // An unreadable Mandant list gives kExitRefused, while a data root that cannot be opened gives
    // the usage status.
    return kExitRefused;
  }
  if (mandants.empty()) std::printf("Im Datenpfad %s gibt es keinen Mandanten.\n", DataRoot().c_str());
  // Each Mandant is loaded in turn to read its years. One that fails to load is still listed, with
  // an empty years column.
  for (const MandantEntry& e : mandants) {
    std::string years;
    if (LoadMandant(e.number)) {
      const MandantValues& m = CurrentMandant();
      years = FiscalYearLabel(m.currentYear);
      // A previous year is shown only when the first character of previousYear is set. It comes
      // before the current year, separated by a comma.
      if (m.previousYear[0]) years = FiscalYearLabel(m.previousYear) + ", " + years;
    }
    // The number is right-aligned in three places and the name padded to 40 characters, so the
    // columns line up for every number up to 999.
    std::printf("%3d  %-40s  Geschäftsjahre: %s\n", e.number, e.name.c_str(), years.c_str());
  }
  // Closes the Mandant the loop loaded last, as the other commands close the one they opened.
  CloseCliMandant();
  return kExitOk;
}

// Progress on standard error for long files: every tenth of the way.
// The file is read once, so its length in bookings is estimated from the
// share of its bytes read.
class Progress {
 public:
  // The text after the running count depends on whether the run only checks or also posts.
  explicit Progress(bool dryRun) : doing_(dryRun ? " Buchungen geprüft ..." : " Buchungen gebucht ...") {}
  void operator()(long done, int thousandths) {
    // Reacts only when the file share enters a new tenth. At 100 to 199 thousandths step_ becomes
    // 1, and later calls in the same tenth return here; at 0 to 99 nothing passes.
    if (thousandths / 100 <= step_) return;
    step_ = thousandths / 100;
    // Prints only when the estimated length, done*1000/thousandths, reaches kLongRun. At 100
    // thousandths, 1200 bookings estimate 12000 and print, while 500 estimate 5000 and stay
    // silent. Either way that tenth is used up.
    if (done * 1000 < kLongRun * static_cast<long>(thousandths)) return;
    Say(std::to_string(done) + doing_);
  }

 private:
  // Files whose estimated length stays below this many bookings show no progress at all.
  static constexpr long kLongRun = 10000;
  const char* doing_;
  // The last tenth that was reported or skipped. Starting at 0 means nothing is said before a
  // tenth of the file is read.
  int step_ = 0;
};

// --csv is checked before the Mandant is opened, so a missing file name is a usage error with
// nothing opened.
int RunBuchen(const Arguments& a) {
  std::string path = Value(a, "csv");
  if (path.empty()) return Usage("Geben Sie die Buchungsdatei mit --csv DATEI an.");
  if (int status = OpenMandantOption(a)) return status;
  PostingOptions options;
  options.dryRun = a.flags.count("dry-run") > 0;
  options.again = a.flags.count("erneut") > 0;
  // Kept here and called through the lambda because PostBookingFile takes a std::function, and
  // step_ must keep its value from one call to the next.
  Progress progress(options.dryRun);
  PostingRun run =
      PostBookingFile(path, options, *g_presenter, [&](long done, int thousandths) { progress(done, thousandths); });
  // The Mandant is closed before any message, so the report below reads only from `run`.
  CloseCliMandant();
  for (const std::string& w : run.warnings) Say("Warnung: " + w);
  // A refusal with line number 0 carries a file error and is printed as its text alone. The others
  // get RefusalText's line and field prefix.
  for (const Refusal& r : run.refusals) Say(r.lineNumber > 0 ? RefusalText(r) : r.text);
  // Any refusal, from a line or from the file, refuses the whole run. This test comes before the
  // zero-bookings case, so a file error is refused even when no booking was read.
  if (!run.refusals.empty()) {
    Say("Nichts gebucht: die Datei " + path + " wird als Ganzes abgewiesen.");
    return kExitRefused;
  }
  // A file with a header and no booking is not an error. The warning is printed and the status is
  // kExitOk.
  if (run.bookings == 0) {
    Say("Warnung: Die Datei " + path + " enthält nach der Kopfzeile keine Buchung: 0 Buchungen.");
    return kExitOk;
  }
  if (options.dryRun) {
    // Both bookings and lines are reported because bookings with the same "Buchung" value share
    // several lines.
    std::printf("%ld Buchungen (%ld Zeilen) geprüft, keine abgewiesen; nichts gebucht (--dry-run).\n", run.bookings,
                run.lines);
  } else {
    std::printf("%ld Buchungen (%ld Zeilen) gebucht.\n", run.bookings, run.lines);
  }
  return kExitOk;
}

// Checks everything that needs no Mandant first and hands PDF output to the helper before anything
// is opened. Only then does it open the Mandant, choose the year, and run the evaluation into a
// PDF or text sink.
int RunAuswertung(const Arguments& a) {
  if (a.words.empty()) return Usage("Welche Auswertung? \"talvi-cli auswertung --help\" nennt sie.");
  const EvaluationEntry* entry = FindEvaluation(a.words.front());
  if (!entry) return Usage("Unbekannte Auswertung \"" + a.words.front() + "\".");
  // An evaluation takes exactly one word, its name.
  if (a.words.size() > 1) return Usage("Zu viele Angaben: " + a.words[1]);
  std::string pdf = Value(a, "pdf");
  bool text = a.flags.count("text") > 0;
  if (!pdf.empty() && text) return Usage("--pdf und --text schließen einander aus.");
  EvaluationRequest r;
  r.year = Value(a, "jahr");
  r.period = Value(a, "periode");
  r.from = Value(a, "von");
  r.to = Value(a, "bis");
  r.account = Value(a, "konto");
  // Assigned only when --arten was given, so an absent option leaves the request's own value,
  // while an empty --arten sets an empty text.
  if (a.values.count("arten")) r.kinds = Value(a, "arten");
  r.byShortCode = a.flags.count("kuerzel") > 0;
  r.withUnposted = a.flags.count("unbebucht") > 0;
  r.byDocumentDate = a.flags.count("belegdatum") > 0;
  r.resolveCollective = a.flags.count("aufloesen") > 0;
  r.depth = Value(a, "tiefe");
  r.accountLines = Value(a, "konten");
  r.evaluation = Value(a, "darstellung");
  r.yearValues = a.flags.count("jahreswerte") > 0;
  r.previousYear = a.flags.count("vorjahr") > 0;
  r.opening = a.flags.count("eroeffnung") > 0;
  r.firstSide = Value(a, "erste");
  r.secondSide = Value(a, "zweite");
  r.cumulative = Value(a, "kumuliert");
  r.xmlPath = Value(a, "xml");
  r.formPath = Value(a, "formular");
  r.csvPath = Value(a, "csv");
  // Marks PDF output for the evaluation. --text and the default text output leave it false.
  r.printed = !pdf.empty();
  r.debtors = a.flags.count("debitoren") > 0;
  r.creditors = a.flags.count("kreditoren") > 0;
  r.minimum = Value(a, "mindestumsatz");
  r.country = Value(a, "land");
  r.postalArea = Value(a, "plz");
  r.costCentre = Value(a, "kostenstelle");
  r.allCostTypes = a.flags.count("alle-guv-konten") > 0;
  // Each file output belongs to one evaluation: --xml and --formular to "ustva", --csv to "zm".
  // Giving them to another evaluation is a usage error.
  if ((!r.xmlPath.empty() || !r.formPath.empty()) && std::string(entry->name) != "ustva")
    return Usage("--xml und --formular gibt es nur für die UStVA.");
  if (!r.csvPath.empty() && std::string(entry->name) != "zm")
    return Usage("--csv gibt es nur für die Zusammenfassende Meldung.");
  // Only the helper writes PDF; it takes the call whole, before anything is opened.
  if ((!pdf.empty() || !r.formPath.empty()) && !HasPdfOutput()) return HandOverToPdfHelper(g_argv);
  // Set only after the hand-over test, so the form writer is used only in a process that has PDF
  // output.
  r.writeFormPdf = WriteFormPdf;
  // An evaluation without a build function is listed as not yet available. RunEvaluation still
  // runs with a sink writing nowhere so that it fills `error`, and the call ends with the usage
  // status without opening a Mandant.
  if (!entry->build) {
    std::string error;
    TextSink none(nullptr);
    RunEvaluation(*entry, r, none, error);
    Say(error);
    return kExitUsage;
  }
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  // An archived year given with --jahr is chosen after the Mandant is open. A year that cannot be
  // chosen closes the Mandant again and is refused.
  if (!SelectArchivedYear(r.year, error)) {
    CloseCliMandant();
    Say(error);
    return kExitRefused;
  }
  int status = kExitOk;
  // The presenter's message count before the run shows afterwards whether the evaluation already
  // explained a failure.
  const int printedBefore = g_presenter->printed();
  if (!pdf.empty()) {
    std::unique_ptr<PdfReportSink> sink = MakePdfSink(pdf);
    status = RunEvaluation(*entry, r, *sink, error);
    // Finish runs even after a failed evaluation. Its failure turns only a status that was still
    // kExitOk into kExitRefused.
    bool finished = sink->Finish();
    if (status == kExitOk && !finished) status = kExitRefused;
    // Place runs only when everything before it succeeded, so a failed run places no PDF. Its
    // message lands in `error`.
    if (status == kExitOk && !sink->Place(error)) status = kExitRefused;
  } else {
    // With only --xml, --formular or --csv the files are the output.
    TextSink sink(text || (r.xmlPath.empty() && r.formPath.empty() && r.csvPath.empty()) ? stdout : nullptr);
    status = RunEvaluation(*entry, r, sink, error);
  }
  CloseCliMandant();
  // A check that refused has said why already.
  if (status != kExitOk && !error.empty()) Say(error);
  else if (status != kExitOk && g_presenter->printed() == printedBefore) Say("Die Auswertung kann nicht erstellt werden.");
  return status;
}

// --beleg is required. --datum may be empty and is passed on as given.
int RunStornieren(const Arguments& a) {
  std::string number = Value(a, "beleg");
  if (number.empty()) return Usage("Geben Sie den Beleg der Buchung mit --beleg NR an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  int status = CancelByDocumentNumber(number, Value(a, "datum"), error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  // Success is printed only for kExitOk, after any error text, which is printed whatever the
  // status.
  if (status == kExitOk) std::printf("Die Buchung %s ist storniert.\n", number.c_str());
  return status;
}

int RunPruefen(const Arguments& a) {
  if (int status = OpenMandantOption(a)) return status;
  // With --kette-anlegen the chains are started before the check, so the same run checks the new
  // chains. A failure here ends the command before any check.
  if (a.flags.count("kette-anlegen")) {
    std::vector<std::string> started;
    if (!StartJournalChains(started)) {
      CloseCliMandant();
      Say("Die Hash-Kette konnte nicht angelegt werden; das Journal ist unverändert.");
      return kExitRefused;
    }
    for (const std::string& year : started)
      std::printf("Jahr %s: Die Hash-Kette des Journals ist angelegt.\n", year.c_str());
  }
  std::vector<std::string> notes, findings;
  // CheckBooks runs only when JournalChainNotes succeeded, because && stops at the first false.
  bool ran = JournalChainNotes(notes) && CheckBooks(findings);
  CloseCliMandant();
  // Notes and findings are printed even when the check did not finish, so a partial result is
  // still shown.
  for (const std::string& n : notes) std::printf("%s\n", n.c_str());
  for (const std::string& f : findings) std::printf("%s\n", f.c_str());
  if (!ran) {
    Say("Die Prüfung konnte nicht vollständig durchgeführt werden.");
    return kExitRefused;
  }
  if (findings.empty()) {
    std::printf("Keine Abweichungen gefunden.\n");
    return kExitOk;
  }
  // Findings make the command refused, so a script sees a non-zero status for books that differ.
  std::printf("%zu Abweichungen gefunden.\n", findings.size());
  return kExitRefused;
}

int RunJahreswechsel(const Arguments& a) {
  if (int status = OpenMandantOption(a)) return status;
  // RunYearChange returns the status itself. The Mandant is closed afterwards in any case.
  int status = RunYearChange(a.flags.count("dry-run") > 0);
  CloseCliMandant();
  return status;
}

int RunSichern(const Arguments& a) {
  std::string target = Value(a, "ziel");
  // --ziel is tested before the Mandant is opened, so a missing target is a usage error with
  // nothing opened.
  if (target.empty()) return Usage("Geben Sie das Zielverzeichnis mit --ziel VERZEICHNIS an.");
  if (int status = OpenMandantOption(a)) return status;
  int status = RunArchiveBackup(target);
  CloseCliMandant();
  return status;
}

// Opens only the data root, not a Mandant. The restore gets the access data and the presenter and
// handles the login itself.
int RunZuruecksichern(const Arguments& a) {
  std::string file = Value(a, "datei");
  if (file.empty()) return Usage("Geben Sie die Sicherungsdatei mit --datei DATEI an.");
  std::string error;
  if (!OpenDataRoot(error)) {
    Say(error);
    return kExitUsage;
  }
  int status = RunArchiveRestore(file, a.access, *g_presenter);
  // Called after the restore, as after every command that may have opened a Mandant.
  CloseCliMandant();
  return status;
}

int RunReorganisieren(const Arguments& a) {
  if (int status = OpenMandantOption(a)) return status;
  int status = RunBalanceRebuild(a.flags.count("vorjahr") > 0);
  CloseCliMandant();
  return status;
}

// The dunning run needs, besides the card's right, the right to dun that
// enables its button there.
int RunDunning(const Arguments& a) {
  // --datum is tested before the Mandant is opened. The date itself is passed on as text.
  if (Value(a, "datum").empty()) return Usage("Geben Sie den Tag des Mahnlaufs mit --datum DATUM an.");
  if (int status = OpenMandantOption(a)) return status;
  // Asked after the Mandant is open; an empty text means the right is there. Otherwise status
  // stays kExitUsage, matching the help's rule that a missing right is a wrong call.
  std::string error = MissingRight(kRightDunning, "Offene Posten › OP-Kartei Debitoren › Mahnen");
  int status = kExitUsage;
  // The dunning call gets the date, the target directory (empty when not given) and the dry-run
  // flag in one braced list.
  if (error.empty()) status = RunDunningCall({Value(a, "datum"), Value(a, "ziel"), a.flags.count("dry-run") > 0}, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunOp(const Arguments& a) {
  // The sub-command is the first word. An empty string, when no word was given, falls into the
  // usage message below.
  std::string what = a.words.empty() ? std::string() : a.words.front();
  if (a.words.size() > 1) return Usage("Zu viele Angaben: " + a.words[1]);
  if (what != "liste" && what != "zahlung" && what != "mahnlauf")
    return Usage("Geben Sie \"op liste\", \"op zahlung\" oder \"op mahnlauf\" an.");
  // mahnlauf is handed to RunDunning before the payment checks, so it needs only --datum.
  if (what == "mahnlauf") return RunDunning(a);
  // A payment needs all five values. --skonto may stay empty.
  if (what == "zahlung")
    for (const char* required : {"konto", "beleg", "betrag", "datum", "bank"})
      if (Value(a, required).empty()) return Usage(std::string("Geben Sie --") + required + " an.");
  if (what == "liste" && a.flags.count("debitoren") && a.flags.count("kreditoren"))
    return Usage("Geben Sie --debitoren oder --kreditoren an, nicht beide.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  int status;
  if (what == "liste") {
    // --debitoren passes 8, --kreditoren 4, and neither passes 0. Both together were refused
    // above.
    int kind = a.flags.count("debitoren") ? 8 : a.flags.count("kreditoren") ? 4 : 0;
    status = ListOpenItemsCli(kind, Value(a, "faellig-bis"), error);
  } else {
    // The six texts go to PayOpenItemCli in this order: --konto, --beleg, --betrag, --skonto,
    // --datum, --bank.
    status = PayOpenItemCli({Value(a, "konto"), Value(a, "beleg"), Value(a, "betrag"), Value(a, "skonto"),
                             Value(a, "datum"), Value(a, "bank")},
                            error);
  }
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

// Creates a Mandant without opening one. The row's needs are kNoMandant, so Parse accepts no
// --benutzer here.
int RunMandant(const Arguments& a) {
  if (a.words.size() != 1 || a.words.front() != "anlegen")
    return Usage(a.words.size() > 1 ? "Zu viele Angaben: " + a.words[1] : "Geben Sie \"mandant anlegen\" an.");
  // Required values are tested by presence, not by content. An empty --name passes here and is
  // left to CreateMandantCli.
  for (const char* required : {"name", "kontenrahmen", "jahr"})
    if (!a.values.count(required)) return Usage(std::string("Geben Sie --") + required + " an.");
  NewMandant in;
  // A chart name ChartLetterOf does not know gives 0, which is the usage error on the next line.
  in.chart = ChartLetterOf(Value(a, "kontenrahmen"));
  if (!in.chart) return Usage("--kontenrahmen nimmt skr03, skr04, rlg oder basis.");
  if (a.values.count("monat")) {
    std::string month = Value(a, "monat");
    char* end = nullptr;
    long m = std::strtol(month.c_str(), &end, 10);
    // The month must be a whole decimal number with nothing after it. What passes this test is
    // handed on as startMonth unchanged.
    if (month.empty() || *end != '\0' || m < 0 || m > 99) return Usage("--monat nimmt den ersten Monat des Geschäftsjahres, 1 bis 12.");
    in.startMonth = static_cast<int>(m);
  }
  if (a.values.count("bundesland")) {
    in.federalState = FederalStateByName(Value(a, "bundesland"));
    // FederalStateByName gives 0 for a name it does not know.
    if (in.federalState == 0) return Usage("Unbekanntes Bundesland \"" + Value(a, "bundesland") + "\".");
  }
  in.year = Value(a, "jahr");
  in.name = Value(a, "name");
  in.taxOffice = Value(a, "finanzamt");
  in.taxNumber = Value(a, "steuernummer");
  in.vatId = Value(a, "ustid");
  in.cashBasis = a.flags.count("ist") > 0;
  in.nameExtra = Value(a, "zusatz");
  in.street = Value(a, "strasse");
  in.town = Value(a, "ort");
  in.phone = Value(a, "telefon");
  in.taxOfficeStreet = Value(a, "fa-strasse");
  in.taxOfficeTown = Value(a, "fa-ort");
  // CreateMandantCli returns the exit status itself.
  return CreateMandantCli(in, *g_presenter);
}

// "op liste" reads like the OP list, "op zahlung" settles like the
// open-item cards (Debitoren and Kreditoren need the same right).
int OpMenuCommand(const std::string& word) {
  // The numbers are the menu commands whose rights each sub-command needs. mahnlauf shares the one
  // of zahlung, and RunDunning checks its own right on top.
  if (word == "liste") return 3072;
  return word == "zahlung" || word == "mahnlauf" ? 3074 : kUnnamed;
}

// The evaluation's name selects its own menu command. An unknown name gives kUnnamed, and
// RunAuswertung then refuses the name itself.
int EvaluationMenuCommand(const std::string& word) {
  const EvaluationEntry* e = FindEvaluation(word);
  return e ? e->menuCommand : kUnnamed;
}

int RunDatev(const Arguments& a) {
  // All three values are required and tested before the Mandant is opened.
  for (const char* required : {"von", "bis", "ziel"})
    if (Value(a, required).empty()) return Usage(std::string("Geben Sie --") + required + " an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  // The braced list follows the field order of the call struct: --von, --bis, --ziel, the
  // --stammdaten flag, --berater, --datev-mandant, --kontenlaenge.
  int status = RunDatevExport({Value(a, "von"), Value(a, "bis"), Value(a, "ziel"), a.flags.count("stammdaten") > 0,
                               Value(a, "berater"), Value(a, "datev-mandant"), Value(a, "kontenlaenge")},
                              error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunFestschreiben(const Arguments& a) {
  std::string typed = Value(a, "bis");
  if (typed.empty()) return Usage("Geben Sie den letzten festzuschreibenden Tag mit --bis DATUM an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string shown, error;
  // FestschreibenBis takes the typed date and fills `shown` with the date the success message
  // prints.
  int status = FestschreibenBis(typed, shown, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  if (status == kExitOk) std::printf("Die Bücher sind bis %s festgeschrieben.\n", shown.c_str());
  return status;
}

int RunProtokoll(const Arguments& a) {
  ProtokollCall call{Value(a, "art"), Value(a, "wer"), Value(a, "von"), Value(a, "bis")};
  std::string error;
  // The call is checked before the Mandant is opened. A failed check becomes a usage error with
  // the help hint.
  if (CheckProtokollCall(call, error) != kExitOk) return Usage(error);
  if (int status = OpenMandantOption(a)) return status;
  int status = ListProtokoll(call, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunZ3(const Arguments& a) {
  // --jahr and --ziel are both needed before anything is opened.
  for (const char* required : {"jahr", "ziel"})
    if (Value(a, required).empty()) return Usage(std::string("Geben Sie --") + required + " an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  int status = ExportForAudit(Value(a, "jahr"), Value(a, "ziel"), error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunImport(const Arguments& a) {
  ImportCall call{Value(a, "art"), Value(a, "datei"), Value(a, "trenner"), Value(a, "zeichensatz"), Value(a, "stapel"),
                  a.flags.count("dry-run") > 0};
  std::string error;
  // A call that fails CheckImportCall ends as a usage error before the Mandant is opened.
  if (CheckImportCall(call, error) != kExitOk) return Usage(error);
  if (int status = OpenMandantOption(a)) return status;
  int status = RunImportCall(call, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunExport(const Arguments& a) {
  // The three flags follow the seven texts in the order ExportCall lists its fields.
  ExportCall call{Value(a, "art"), Value(a, "datei"), Value(a, "jahr"), Value(a, "von"), Value(a, "bis"),
                  Value(a, "trenner"), Value(a, "zeichensatz"), a.flags.count("leerzeichen") > 0,
                  a.flags.count("vortraege") > 0, a.flags.count("ersetzen") > 0};
  std::string error;
  // A call that fails CheckExportCall ends as a usage error before the Mandant is opened.
  if (CheckExportCall(call, error) != kExitOk) return Usage(error);
  if (int status = OpenMandantOption(a)) return status;
  int status = RunExportCall(call, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

// An empty word counts as the export. MenuCommandOf passes an empty string when no word was given,
// so "sepa --datei F" checks the same right as "sepa export --datei F".
int SepaMenuCommand(const std::string& word) {
  if (word == "auftraege") return 10017;
  if (word.empty() || word == "export" || word == "dta") return 3055;
  if (word == "glaeubiger-id") return 3066;
  return word == "vorschlag" || word == "mandat" ? 3090 : kUnnamed;
}

int RunSepa(const Arguments& a) {
  if (a.words.size() > 1) return Usage("Zu viele Angaben: " + a.words[1]);
  SepaCliRequest request;
  // "sepa --datei F" alone is the export a script calls.
  request.what = !a.words.empty() ? a.words.front() : Value(a, "datei").empty() ? std::string() : "export";
  request.bank = Value(a, "bank");
  request.target = Value(a, "ziel");
  request.file = Value(a, "datei");
  request.directDebits = a.flags.count("lastschriften") > 0;
  request.date = Value(a, "datum");
  request.dueBy = Value(a, "bis");
  request.dueFirst = Value(a, "faellig-bis");
  request.account = Value(a, "konto");
  request.reference = Value(a, "referenz");
  request.signedOn = Value(a, "unterschrieben");
  request.creditorId = Value(a, "id");
  request.b2b = a.flags.count("b2b") > 0;
  request.oneOff = a.flags.count("einmalig") > 0;
  // An unknown sub-command is refused here, before the Mandant is opened.
  if (SepaMenuCommand(request.what) == kUnnamed)
    return Usage("Geben Sie \"sepa auftraege\", \"sepa export\", \"sepa dta\", \"sepa vorschlag\", "
                 "\"sepa mandat\" oder \"sepa glaeubiger-id\" an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  int status = RunSepaCli(request, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunKontoauszug(const Arguments& a) {
  BankStatementCall call{Value(a, "datei"), Value(a, "bank"), Value(a, "verrechnung"), a.flags.count("buchen") > 0,
                         a.flags.count("trotzdem") > 0};
  std::string error;
  // The call is checked before anything is opened.
  if (CheckBankStatementCall(call, error) != kExitOk) return Usage(error);
  // Reading a statement is the QIF import's; posting it at once needs the
  // right to post current bookings, as "buchen" does.
  Arguments access = a;
  // With --buchen the login checks the rights of menu command 3013, the same one the "buchen" row
  // names, instead of the kontoauszug row's own.
  if (call.post) access.access.menuCommand = 3013;
  if (int status = OpenMandantOption(access)) return status;
  int status = RunBankStatementCall(call, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

int RunBankverbindung(const Arguments& a) {
  // Both --konto and --iban are required. --bic may stay empty.
  for (const char* required : {"konto", "iban"})
    if (Value(a, required).empty()) return Usage(std::string("Geben Sie --") + required + " an.");
  if (int status = OpenMandantOption(a)) return status;
  // The vendor's IBAN decides where transfers go: the right to keep the
  // accounts, not only to open their window.
  std::string error = MissingRight(kRightAccounts, "Bankverbindung eines Personenkontos");
  // Stays kExitUsage when the right is missing, so SetBankDetails is not called and the missing
  // right ends as a wrong call.
  int status = kExitUsage;
  if (error.empty()) status = SetBankDetails({Value(a, "konto"), Value(a, "iban"), Value(a, "bic")}, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

// All four actions share one menu command. Any other word, or none, gives kUnnamed.
int BankenMenuCommand(const std::string& word) {
  return word == "liste" || word == "anlegen" || word == "aendern" || word == "loeschen" ? 3054 : kUnnamed;
}

// Unlike Value, this tells an option that was not given (nullopt) from one given empty, as
// "aendern" needs: an absent --iban keeps the IBAN, while --iban "" clears it.
std::optional<std::string> Given(const Arguments& a, const char* name) {
  auto it = a.values.find(name);
  return it == a.values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

int RunBanken(const Arguments& a) {
  // Exactly one word, the action, is required.
  if (a.words.size() != 1) return Usage(a.words.empty() ? "Geben Sie liste, anlegen, aendern oder loeschen an."
                                                        : "Zu viele Angaben: " + a.words[1]);
  BanksCall call{a.words.front(),   Value(a, "konto"),      Given(a, "neues-konto"), Given(a, "blz"),
                 Given(a, "kontonr"), Given(a, "name"),      Given(a, "iban"),        Given(a, "bic"),
                 Given(a, "stapel")};
  // Only liste may run without --konto.
  if (call.action != "liste" && call.account.empty()) return Usage("Geben Sie --konto an.");
  if (int status = OpenMandantOption(a)) return status;
  std::string error;
  int status = RunBanksCall(call, error);
  CloseCliMandant();
  // A usage status from RunBanksCall goes through Usage so the message gets the help hint. This
  // happens after the Mandant is closed.
  if (status == kExitUsage) return Usage(error);
  if (!error.empty()) Say(error);
  return status;
}

int RunAltimport(const Arguments& a) {
  Version2Call call{Value(a, "art"), Value(a, "datei"), a.flags.count("adressen") > 0};
  std::string error;
  // A call that fails CheckVersion2Call ends as a usage error before the Mandant is opened.
  if (CheckVersion2Call(call, error) != kExitOk) return Usage(error);
  if (int status = OpenMandantOption(a)) return status;
  int status = RunVersion2Call(call, error);
  CloseCliMandant();
  if (!error.empty()) Say(error);
  return status;
}

// Built once on the first call as a function-local static and returned by reference, so main,
// MainHelp and CommandHelp read the same rows. A needs entry of {3013} sets menuCommand and leaves
// byWord null; {kUnnamed, F} lets F decide by word. Row order is the order MainHelp prints.
const std::vector<CommandEntry>& Commands() {
  static const std::vector<CommandEntry> table = {
      {"mandanten", "talvi-cli mandanten",
       "Listet die Mandanten des Datenpfads mit Nummer, Name und offenen Geschäftsjahren.", {}, {}, {kNoMandant},
       RunMandanten},
      {"buchen", "talvi-cli buchen --mandant NR --csv DATEI [--dry-run] [--erneut]",
       "Bucht die Buchungen einer CSV-Datei (Spalten Datum;Beleg;Soll;Haben;Betrag;Satz;Steuer;Text;\n"
       "KoSt1;KoSt2;KoArt;Währung;Fremdbetrag;Buchung, die Kopfzeile nennt sie). Jede Zeile wird\n"
       "geprüft wie im Buchungsdialog; wird eine abgewiesen, nennt talvi-cli Zeile, Feld und\n"
       "Meldung und bucht nichts. Sonst wird die ganze Datei in einer Transaktion gebucht.\n"
       "Zeilen mit demselben Wert in \"Buchung\" bilden eine Splitbuchung.\n"
       "Legt die Datei offene Posten an, müssen deren Abzugskonten (Ab0 bis Ab5 in TALVI.INI,\n"
       "Dialog \"Offene Posten\" › \"Abzugskonten\") angegeben sein; sonst bucht talvi-cli nichts.\n"
       "Beträge stehen in deutscher Schreibweise: 1.234,56 oder 1234,56, Tausenderpunkte nur vor\n"
       "Dreiergruppen, höchstens zwei Nachkommastellen. Eine angegebene Steuer muss zum Satz passen.\n"
       "Eine Datei, die schon gebucht wurde, bucht talvi-cli nur mit --erneut noch einmal;\n"
       "Buchungen mit Beleg, Datum und Betrag einer schon gebuchten nennt es als Warnung.\n"
       "--dry-run prüft nur.",
       {"mandant", "csv"}, {"dry-run", "erneut"}, {3013}, RunBuchen},
      {"auswertung", "talvi-cli auswertung ART --mandant NR [OPTIONEN] [--pdf DATEI | --text]",
       "Erstellt eine Auswertung wie auf dem Bildschirm: als Text auf die Standardausgabe\n"
       "(--text, die Vorgabe) oder gedruckt in eine PDF-Datei (--pdf).",
       {"mandant", "jahr", "periode", "von", "bis", "konto", "arten", "pdf", "xml", "formular", "csv", "tiefe", "konten",
        "darstellung", "erste", "zweite", "kumuliert", "mindestumsatz", "land", "plz", "kostenstelle"},
       {"text", "kuerzel", "unbebucht", "belegdatum", "aufloesen", "jahreswerte", "vorjahr", "eroeffnung", "debitoren",
        "kreditoren", "alle-guv-konten"},
       {kUnnamed, EvaluationMenuCommand}, RunAuswertung},
      {"stornieren", "talvi-cli stornieren --mandant NR --beleg NR [--datum DATUM]",
       "Storniert die Buchung mit diesem Beleg wie Buchen › Stornieren: eine Buchung derselben\n"
       "Konten mit umgekehrtem Vorzeichen, am Datum der Buchung oder an --datum. Ihre offenen\n"
       "Posten werden entfernt; eine Buchung mit Zahlungen auf ihren Posten bleibt stehen.",
       {"mandant", "beleg", "datum"}, {}, {2098}, RunStornieren},
      {"pruefen", "talvi-cli pruefen --mandant NR [--kette-anlegen]",
       "Prüft die Bücher: Kontensummen gegen das Journal in beiden offenen Jahren, die\n"
       "Vorjahreswerte, die Hash-Kette des Journals, die Datenbank jedes Jahres und die offenen\n"
       "Posten. Jede Abweichung steht in einer Zeile; ein außerhalb des Programms geänderter\n"
       "Journalsatz wird mit Schlüssel, Buchungsnummer und Beleg genannt. Bücher von vor der\n"
       "Hash-Kette haben noch keine: --kette-anlegen legt sie für den heutigen Stand an.",
       {"mandant"}, {"kette-anlegen"}, {3100}, RunPruefen},
      {"jahreswechsel", "talvi-cli jahreswechsel --mandant NR [--dry-run]",
       "Eröffnet das nächste Geschäftsjahr wie Datei › Jahreswechsel: die Salden werden vorgetragen,\n"
       "das Ergebnis auf das Gewinn-/Verlustvortragskonto, die jahresunabhängigen Dateien ziehen\n"
       "ins neue Jahr. Das bisherige Jahr bleibt als Vorjahr bebuchbar, das Jahr davor wird\n"
       "Archiv (auswertung ... --jahr J erreicht es). Der Mandant darf dabei nirgends sonst\n"
       "geöffnet sein. --dry-run nennt nur, was vorgetragen würde und ob es abgewiesen würde.",
       {"mandant"}, {"dry-run"}, {3046}, RunJahreswechsel},
      {"op",
       "talvi-cli op liste --mandant NR [--debitoren|--kreditoren] [--faellig-bis DATUM]\n"
       "  talvi-cli op zahlung --mandant NR --konto K --beleg B --betrag X [--skonto Y] --datum D --bank KONTO\n"
       "  talvi-cli op mahnlauf --mandant NR --datum DATUM [--ziel VERZEICHNIS] [--dry-run]",
       "Offene Posten. \"op liste\" nennt die offenen Posten (mit --faellig-bis nur die bis zu diesem\n"
       "Datum fälligen). \"op zahlung\" gleicht den offenen Posten des Kontos mit diesem Beleg aus\n"
       "wie die OP-Kartei: Zahlung über das Bankkonto, Skonto auf das Abzugskonto des Postens mit\n"
       "seiner Steuer; die Ausgleichsbuchung wird sofort gebucht. Bleibt ein Rest, bleibt der\n"
       "Posten mit diesem Ausstand offen. Beträge in deutscher Schreibweise, ohne Vorzeichen.\n"
       "\"op mahnlauf\" mahnt wie die OP-Kartei am Tag DATUM: je Kunde mit zu mahnenden Posten ein\n"
       "Mahnbrief mit Stufe, Text und Gebühr aus dem Mahndialog, mit --ziel als Textdatei\n"
       "Mahnung-KONTO-JJJJ-MM-TT.txt in das Verzeichnis, sonst in die Serienbriefdatei mahn.txt\n"
       "neben dem Datenpfad; je Brief eine Zeile (Konto, Name, Stufe, Posten, Betrag, Datei).\n"
       "Die Mahnstufen steigen erst, wenn alle Briefe geschrieben sind. --dry-run nennt nur die\n"
       "Briefe. Braucht auch das Recht, OPs zu mahnen.",
       {"mandant", "faellig-bis", "konto", "beleg", "betrag", "skonto", "datum", "bank", "ziel"},
       {"debitoren", "kreditoren", "dry-run"}, {kUnnamed, OpMenuCommand}, RunOp},
      {"mandant",
       "talvi-cli mandant anlegen --name NAME --kontenrahmen skr03|skr04|rlg|basis --jahr JJJJ [--monat M]\n"
       "      --finanzamt FA --steuernummer NR [--ustid ID] [--ist] [--bundesland LAND] [--zusatz TEXT]\n"
       "      [--strasse STRASSE --ort \"PLZ ORT\"] [--telefon NR] [--fa-strasse STRASSE --fa-ort \"PLZ ORT\"]",
       "Legt einen Mandanten an wie Mandantenverwaltung › Anlegen: Geschäftsjahr ab Monat M (Vorgabe 1)\n"
       "des Jahres J, Name (bis 40 Zeichen, noch nicht vergeben), Finanzamt (25), Steuernummer (15),\n"
       "USt-ID-Nummer (15), Sollversteuerung oder mit --ist Istversteuerung, der Kontenrahmen mit\n"
       "seinen Sammel-, Steuer- und Abzugskonten (Ab0 bis Ab5 in TALVI.INI). Die übrigen Angaben sind\n"
       "die der Firmenstammdaten (das Bundesland mit seinem Namen, etwa Bayern). Ein Eintrag, der\n"
       "nicht in sein Feld passt, wird abgewiesen, nicht gekürzt. Nennt die Nummer des neuen\n"
       "Mandanten auf der Standardausgabe; er hat noch keine Benutzer.",
       {"name", "kontenrahmen", "jahr", "monat", "finanzamt", "steuernummer", "ustid", "bundesland", "zusatz",
        "strasse", "ort", "telefon", "fa-strasse", "fa-ort"},
       {"ist"}, {kNoMandant}, RunMandant},
      {"datev",
       "talvi-cli datev --mandant NR --von DATUM --bis DATUM --ziel VERZEICHNIS [--stammdaten]\n"
       "  [--berater NR --datev-mandant NR] [--kontenlaenge N]",
       "Schreibt die Buchungen des Zeitraums für den Steuerberater im DATEV-Format (EXTF-Buchungsstapel,\n"
       "Windows-1252) in das Verzeichnis; mit --stammdaten auch die Sachkontenbeschriftungen und die\n"
       "Debitoren und Kreditoren mit Anschrift, USt-IdNr. und Bankverbindung. Der Zeitraum muss in einem\n"
       "Geschäftsjahr liegen. Berater- und Mandantennummer bei DATEV und die Sachkontenlänge (4 bis 8,\n"
       "Vorgabe 4) merkt sich der Mandant, wenn sie angegeben werden. Jede Buchung wird vor dem Schreiben\n"
       "geprüft; wird eine abgewiesen, nennt talvi-cli sie und schreibt keine Datei.",
       {"mandant", "von", "bis", "ziel", "berater", "datev-mandant", "kontenlaenge"}, {"stammdaten"}, {3062}, RunDatev},
      {"sichern", "talvi-cli sichern --mandant NR --ziel VERZEICHNIS",
       "Sichert den ganzen Mandanten (beide offenen Jahre, jahresunabhängige Dateien, Mandantenstamm)\n"
       "als eine Datei TALVERA-<Mandant>-<Datum>.tar.zst mit Inhaltsverzeichnis und Prüfsummen in das\n"
       "Verzeichnis, etwa auf einen USB-Stick oder eine Freigabe. Gelesen wird aus einem einheitlichen\n"
       "Stand, auch während an einem anderen Arbeitsplatz gebucht wird.",
       {"mandant", "ziel"}, {}, {3030}, RunSichern},
      {"zuruecksichern", "talvi-cli zuruecksichern --datei DATEI",
       "Holt eine mit \"sichern\" geschriebene Datei in den Datenpfad zurück: die Dateien werden erst\n"
       "geprüft (Prüfsummen, Summen gegen das Journal) und dann in einem Schritt ersetzt; geht etwas\n"
       "schief, bleibt der Mandant unverändert. Der Mandant darf dabei nirgends sonst geöffnet sein.\n"
       "Hat der Mandant im Datenpfad Benutzer, ist die Anmeldung mit --benutzer nötig.",
       {"datei"}, {}, {3031}, RunZuruecksichern},
      {"reorganisieren", "talvi-cli reorganisieren --mandant NR [--vorjahr]",
       "Baut die Periodensummen der Sach-, Personenkonten und Kostenstellen aus dem Journal neu auf\n"
       "(je Konto ein Schritt, geschrieben wird nur, was sich ändert) und prüft danach die Bücher.\n"
       "--vorjahr: auch im Vorjahr, und die Vorträge ins laufende Jahr werden berichtigt.",
       {"mandant"}, {"vorjahr"}, {3100}, RunReorganisieren},
      {"import",
       "talvi-cli import --mandant NR --art ART --datei DATEI [--trenner ';'] [--zeichensatz utf8|ansi|oem]\n"
       "  [--stapel NR] [--dry-run]",
       "Importiert eine Textdatei wie Datei › Daten importieren: ART ist sachkonten, debitoren,\n"
       "kreditoren, kostenstellen, buchungen (sofort gebucht) oder stapel (in den Stapel --stapel NR).\n"
       "Eine Zeile je Satz, die Felder durch das Trennzeichen getrennt (Vorgabe \";\", \"tab\" oder ein\n"
       "ASCII-Code von 1 bis 255); Zeilen mit \";\" am Anfang und kürzere als 6 Zeichen werden\n"
       "übergangen. Die Zeilen eines Belegs (gleiche Belegnummer hintereinander) werden zusammen\n"
       "gebucht oder gar nicht. Fehlerhafte Zeilen kommen mit ihrem Fehlertext in DATEI.ERR; nach\n"
       "einem Abbruch stehen die nicht bearbeiteten Zeilen wieder unter dem Namen der Datei, und ein\n"
       "erneuter Aufruf setzt einen unterbrochenen Import fort. Vorgabe-Zeichensatz: utf8.\n"
       "--dry-run prüft nur und schreibt allein die Fehlerdatei.",
       {"mandant", "art", "datei", "trenner", "zeichensatz", "stapel"}, {"dry-run"}, {3080}, RunImport},
      {"export",
       "talvi-cli export --mandant NR --art ART --datei DATEI [--jahr J] [--von DATUM --bis DATUM]\n"
       "  [--trenner ';'|tab] [--zeichensatz utf8|ansi|oem] [--leerzeichen] [--vortraege] [--ersetzen]",
       "Exportiert wie Datei › Daten exportieren in eine Textdatei, die \"talvi-cli import\" wieder\n"
       "einliest: ART ist sachkonten, debitoren, kreditoren, kostenstellen, buchungen (mit --von/--bis\n"
       "nur dieser Belegdaten), guv, aktiva oder passiva (der Aufbau, eine Zeile je Eintrag).\n"
       "Saldovorträge des Jahreswechsels kommen nur mit --vortraege in die Datei: wieder eingelesen,\n"
       "würden sie als Eröffnungsbuchungen ein zweites Mal gebucht. Eine vorhandene Datei wird nur\n"
       "mit --ersetzen ersetzt. Vorgabe-Zeichensatz: utf8.",
       {"mandant", "art", "datei", "jahr", "von", "bis", "trenner", "zeichensatz"},
       {"leerzeichen", "vortraege", "ersetzen"}, {3070}, RunExport},
      {"festschreiben", "talvi-cli festschreiben --mandant NR --bis DATUM",
       "Schreibt die Bücher wie Buchen › Festschreiben bis zum Tag DATUM fest, dem letzten Tag eines\n"
       "Monats: danach nimmt der Zeitraum keine Buchung, kein Storno, keinen Stapellauf, keinen Import\n"
       "und keine Saldenänderung mehr an, auf keinem Weg. Die Festschreibung kann nicht\n"
       "zurückgenommen werden; ein späteres Datum schreibt weiter fest.",
       {"mandant", "bis"}, {}, {10040}, RunFestschreiben},
      {"protokoll", "talvi-cli protokoll --mandant NR [--art ART] [--wer NAME] [--von DATUM] [--bis DATUM]",
       "Listet das Änderungsprotokoll: jede Änderung an Konten, Steuersätzen, Banken und Benutzern,\n"
       "jedes Storno und jede Festschreibung, mit Nummer, Zeit, Benutzer, Art, Gegenstand und dem Wert\n"
       "vorher und nachher, eine Zeile je Eintrag (durch Tabulatoren getrennt). --art (etwa Sachkonto,\n"
       "Steuersatz, Bank, Benutzer, Storno, Festschreibung), --wer, --von und --bis wählen aus.",
       {"mandant", "art", "wer", "von", "bis"}, {}, {3100}, RunProtokoll},
      {"z3", "talvi-cli z3 --mandant NR --jahr JJJJ --ziel VERZEICHNIS",
       "Schreibt den Datenexport für die Betriebsprüfung (Datenträgerüberlassung) eines Geschäftsjahres\n"
       "in das Verzeichnis: index.xml nach dem Beschreibungsstandard mit seiner DTD und je Tabelle eine\n"
       "Datei (Buchungsjournal mit Stornos, Festschreibung und Hash, Sachkonten, Debitoren, Kreditoren,\n"
       "Steuersätze, Änderungsprotokoll), Windows-1252, durch \";\" getrennt. Die Dateien kommen\n"
       "zusammen an ihren Platz oder gar nicht; fremde Dateien gleichen Namens bleiben unberührt.",
       {"mandant", "jahr", "ziel"}, {}, {10041}, RunZ3},
      {"sepa",
       "talvi-cli sepa auftraege|export|dta|vorschlag --mandant NR --bank KONTO [--ziel VERZEICHNIS]\n"
       "  [--lastschriften] [--datum DATUM] [--bis DATUM]\n"
       "  talvi-cli sepa [export|dta] --mandant NR --bank KONTO --datei DATEI [--lastschriften] [--faellig-bis DATUM]\n"
       "  talvi-cli sepa mandat --mandant NR --konto DEBITOR --referenz REF --unterschrieben DATUM [--b2b] [--einmalig]\n"
       "  talvi-cli sepa glaeubiger-id --mandant NR --id ID",
       "Überweisungen und Lastschriften des Bankkontos KONTO. \"sepa auftraege\" nennt die Aufträge\n"
       "(offen oder mit der Nummer ihres Exports). \"sepa export\" schreibt die offenen Überweisungen\n"
       "(mit --lastschriften die Lastschriften) als SEPA-Datei (pain.001.001.09, pain.008.001.08) in\n"
       "das Verzeichnis, ausgeführt am --datum (Vorgabe heute); \"sepa dta\" schreibt sie als DTA-Datei\n"
       "(nicht für österreichische Mandanten). Jede Datei bekommt einen eigenen Namen, die Aufträge\n"
       "bleiben als exportiert vermerkt. \"sepa vorschlag --bis DATUM\" legt für jeden bis dahin\n"
       "fälligen Kreditorenposten einen Überweisungsauftrag über den Betrag abzüglich des noch\n"
       "möglichen Skontos an. \"sepa mandat\" hinterlegt das Lastschriftmandat eines Debitors (CORE oder\n"
       "B2B, wiederkehrend oder einmalig), \"sepa glaeubiger-id\" die Gläubiger-ID des Mandanten.\n"
       "Mit --datei schreibt der Export genau diese Datei (eine vorhandene wird nie überschrieben);\n"
       "--faellig-bis DATUM legt vorher für jeden bis dahin fälligen Kreditorenposten einen Auftrag an.\n"
       "Exportierte Aufträge, die älter sind als ÜberwTage in TALVI.INI, werden beim Export entfernt.",
       {"mandant", "bank", "ziel", "datum", "bis", "konto", "referenz", "unterschrieben", "id", "datei",
        "faellig-bis"},
       {"lastschriften", "b2b", "einmalig"}, {kUnnamed, SepaMenuCommand}, RunSepa},
      {"kontoauszug",
       "talvi-cli kontoauszug --mandant NR --bank KONTO --datei DATEI [--vorschau]\n"
       "  [--buchen [--verrechnung KONTO] [--trotzdem]]",
       "Liest einen Kontoauszug (camt.053, MT940 oder QIF) des Bankkontos, vergleicht Anfangs- und\n"
       "Schlusssaldo mit den Büchern und nennt jede Buchung mit dem Vorschlag des OP-Abgleichs\n"
       "(--vorschau, die Vorgabe). Mit --buchen werden die Buchungen übernommen: stimmen Beleg und\n"
       "Betrag eines offenen Postens, wird er ausgeglichen (mit Skonto, wenn es zusteht); die übrigen\n"
       "werden mit --verrechnung auf dieses Konto gebucht, sonst bleiben sie stehen. Jede Buchung wird\n"
       "mit der Marke ihrer Übernahme in einem Schritt gebucht: ein erneuter Aufruf mit demselben\n"
       "Auszug übernimmt nichts doppelt, auch nach einem Abbruch. Weichen die Salden ab, bucht\n"
       "talvi-cli nur mit --trotzdem.",
       {"mandant", "bank", "datei", "verrechnung"}, {"vorschau", "buchen", "trotzdem"}, {10016}, RunKontoauszug},
      {"altimport", "talvi-cli altimport --mandant NR --art ART --datei DATEI [--adressen]",
       "Legt Sachkonten, Kreditoren oder Debitoren (ART sachkonten, kreditoren, debitoren) aus einer\n"
       "dBase-Datei der Version 2.0 an (Spalten KONTONR, KUERZEL, NAME, bei Personenkonten BLZ und\n"
       "BANKKTO). Mit --adressen kommen Anschrift und alte Kundennummer aus ADRESSEN.DBF im selben\n"
       "Verzeichnis dazu. Die Salden neuer Konten (Spalten EBSOLL, EBHABEN, SOLL01..SOLL12,\n"
       "HABEN01..HABEN12, ABSOLL, ABHABEN) werden gebucht: Eröffnungswerte als EB-Buchungen gegen\n"
       "9000, Monatswerte am Monatsende und Abschlusswerte als Abschlussbuchungen gegen das\n"
       "Summenvortragskonto 9090. Gelöschte\n"
       "Datensätze werden übergangen, vorhandene Konten nicht verändert (abweichende Salden als\n"
       "Warnung). Probleme stehen in DATEI.ERR (\"WARNUNG: \" oder \"FATALER FEHLER: \").",
       {"mandant", "art", "datei"}, {"adressen"}, {10026}, RunAltimport},
      {"bankverbindung", "talvi-cli bankverbindung --mandant NR --konto KONTO --iban IBAN [--bic BIC]",
       "Setzt IBAN und BIC eines Debitors oder Kreditors wie dessen Änderungsdialog: dieselben Prüfungen\n"
       "(Land, Länge und Prüfziffern der IBAN, Form der BIC) und Meldungen; eine abgewiesene Angabe\n"
       "ändert nichts. Ohne --bic wird die BIC geleert. Die Änderung steht im Änderungsprotokoll.\n"
       "Braucht das Recht \"Konten verwalten\".",
       {"mandant", "konto", "iban", "bic"}, {}, {3092}, RunBankverbindung},
      {"banken",
       "talvi-cli banken liste --mandant NR\n"
       "  talvi-cli banken anlegen --mandant NR --konto KONTO --blz BLZ --kontonr NR --name NAME [--iban IBAN]\n"
       "    [--bic BIC] [--stapel STAPEL]\n"
       "  talvi-cli banken aendern --mandant NR --konto KONTO [--neues-konto KONTO] [--blz BLZ] [--kontonr NR]\n"
       "    [--name NAME] [--iban IBAN] [--bic BIC] [--stapel STAPEL]\n"
       "  talvi-cli banken loeschen --mandant NR --konto KONTO",
       "Die Bankkonten des Mandanten wie in der Bankenverwaltung. \"banken liste\" nennt je Bankkonto\n"
       "Konto, BLZ, Kontonummer, Bank, Buchungsstapel, IBAN und BIC, durch Tabulatoren getrennt.\n"
       "\"anlegen\" legt die Bankverbindung eines Sachkontos an, \"aendern\" ändert die Angaben, die\n"
       "genannt werden (die übrigen bleiben; --iban \"\" leert die IBAN), \"loeschen\" entfernt sie (nicht,\n"
       "solange Überweisungen des Kontos warten). Dieselben Prüfungen und Meldungen wie die\n"
       "Bankenverwaltung; eine abgewiesene Angabe ändert nichts. --stapel nennt den Buchungsstapel für\n"
       "importierte Kontoauszüge mit Nummer oder Namen (\"direkt\": direkt verbuchen). Änderungen stehen\n"
       "im Änderungsprotokoll. Braucht das Recht \"Konten verwalten\".",
       {"mandant", "konto", "neues-konto", "blz", "kontonr", "name", "iban", "bic", "stapel"}, {},
       {kUnnamed, BankenMenuCommand}, RunBanken},
  };
  return table;
}

// Printed after the main help and for every command that opens a Mandant. The three variable names
// come from the constants the login code defines.
void AccessHelp() {
  std::printf("\nHat der Mandant Benutzer, läuft der Befehl für den Benutzer von --benutzer NAME, wenn dieser\n"
              "die Rechte des Menübefehls hat, für den der Befehl steht. Sein Passwort kommt aus %s,\n"
              "sonst fragt talvi-cli am Terminal danach, ohne es anzuzeigen; ein Fibu-Passwort ebenso aus\n"
              "%s, das Auswertungspasswort aus %s.\n",
              kPasswordVariable, kFibuPasswordVariable, kEvaluationPasswordVariable);
}

// Prints usage and description. auswertung adds its list of evaluations, each marked when it has
// no build function. Commands that open a Mandant add the login text, and the data-path note ends
// every command help.
void CommandHelp(const CommandEntry& c) {
  std::printf("Aufruf: %s\n\n%s\n", c.usage, c.description);
  if (std::string(c.name) == "auswertung") {
    std::printf("\nAuswertungen:\n");
    for (const EvaluationEntry& e : Evaluations())
      std::printf("  %-12s %s%s\n               %s\n", e.name, e.title, e.build ? "" : " (noch nicht verfügbar)",
                  e.options);
    std::printf("\nZeiträume: --periode 1..12 (Monat), Q1..Q4, jahr; Datumsangaben als TT.MM.JJJJ.\n"
                "--jahr J erreicht auch archivierte Geschäftsjahre (älter als das Vorjahr).\n");
  }
  if (OpensMandant(c)) AccessHelp();
  std::printf("\nDer Datenpfad steht als \"Pfad\" in TALVI.INI im Einstellungsverzeichnis\n"
              "($TALVERA_WINDIR, sonst $XDG_CONFIG_HOME/talvera).\n");
}

// Prints one usage entry per table row, in table order. A usage of several lines prints with its
// own indentation.
void MainHelp() {
  std::printf("Aufruf: talvi-cli BEFEHL [OPTIONEN]\n\nBefehle:\n");
  for (const CommandEntry& c : Commands()) std::printf("  %s\n", c.usage);
  std::printf("\n\"talvi-cli BEFEHL --help\" beschreibt einen Befehl.\n"
              "Exit-Status: 0 erledigt, 1 von den Büchern abgewiesen, 2 falscher Aufruf (auch eine\n"
              "abgewiesene Anmeldung oder ein fehlendes Recht).\n");
  AccessHelp();
}

}  // namespace

// Sets both globals, then dispatches on argv[1]. A call with no arguments prints the main help and
// ends with the usage status, while an explicit help request ends with kExitOk.
int main(int argc, char** argv) {
  g_argv = argv;
  CliPresenter presenter;
  g_presenter = &presenter;
  ResetDayToday();
  if (argc < 2) {
    MainHelp();
    return kExitUsage;
  }
  std::string name = argv[1];
  // "hilfe" works as a help request only in this position; after a command name it is an ordinary
  // word.
  if (name == "--help" || name == "--hilfe" || name == "-h" || name == "hilfe") {
    MainHelp();
    return kExitOk;
  }
  for (const CommandEntry& c : Commands()) {
    if (name != c.name) continue;
    Arguments args;
    std::string error;
    // Parse starts at index 2, past the program name and the command name.
    if (!Parse(c, argc, argv, 2, args, error)) return Usage(error);
    // Once the call parses, a help request wins over everything else in it.
    if (args.help) {
      CommandHelp(c);
      return kExitOk;
    }
    // Commands that choose nothing by word take no words. The exception is "mandant", which reads
    // "anlegen" as its word although its needs are kNoMandant.
    if (!c.needs.byWord && std::string(c.name) != "mandant" && !args.words.empty())
      return Usage("Unerwartete Angabe \"" + args.words.front() + "\".");
    args.access.userName = Value(args, "benutzer");
    // Set after parsing because byWord looks at the first word. The run functions pass the access
    // data on through OpenMandantOption.
    args.access.menuCommand = MenuCommandOf(c, args);
    return c.run(args);
  }
  // Reached only when no row's name matched argv[1].
  return Usage("Unbekannter Befehl \"" + name + "\".");
}
