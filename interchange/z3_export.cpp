/*
 * Writes a fiscal year's books for the tax audit into one directory: six semicolon-separated
 * tables, an index.xml that describes them, and the DTD that the index names. Export checks the
 * directory and the year, and refuses to overwrite any file there whose first line differs from
 * that of its own output. It stages every target under a temporary name and writes the index and
 * DTD whole. WriteTables then switches the store to the year and streams each table row by row
 * into its TableFile. Only when every table is written and nothing stopped does PlaceThen put the
 * files in place.
 */
#include "interchange/z3_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "core/change_log.h"
#include "core/cp1252.h"
#include "core/journal_search.h"
#include "core/layouts/bube.h"
#include "core/layouts/buhash.h"
#include "core/layouts/personal.h"
#include "core/layouts/sako.h"
#include "core/layouts/steke.h"
#include "core/mandant_values.h"
#include "core/period_date.h"
#include "core/record_store.h"
#include "core/staged_files.h"
#include "posting/festschreibung.h"
#include "posting/journal_authors.h"
#include "recman/recman.h"

namespace talvera::z3 {
namespace {

namespace bube = layouts::bube;
namespace H = layouts::buhash;
namespace S = layouts::sako;
namespace P = layouts::personal;
namespace T = layouts::steke;

using Row = std::vector<std::string>;
// Takes each row of a table as it is read.
using RowSink = std::function<void(const Row&)>;

constexpr ColumnKind kText = ColumnKind::kText;
constexpr ColumnKind kNumber = ColumnKind::kNumber;
constexpr ColumnKind kAmount = ColumnKind::kAmount;
constexpr ColumnKind kDate = ColumnKind::kDate;
constexpr char kCrLf[] = "\r\n";

// The tables in the order of index.xml; the row builders below fill their
// columns in this order.
enum TableIndex { kJournal, kAccounts, kDebitors, kKreditors, kRates, kLog };

// The column set shared by the Debitoren and Kreditoren tables, in the field order that PersonRows
// fills.
const Column kPersonColumns[] = {
    {"Kontonummer", "Nummer des Personenkontos", kText},
    {"Kurzbezeichnung", "Kurzbezeichnung (Matchcode)", kText},
    {"Name", "Name", kText},
    {"Strasse", "Straße", kText},
    {"PLZ", "Postleitzahl", kText},
    {"Ort", "Ort", kText},
    {"Land", "Länderkennzeichen", kText},
    {"UStIdNr", "Umsatzsteuer-Identifikationsnummer", kText},
};

// Cuts only spaces, at both ends; a text made only of blanks gives an empty string.
std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string Shown(const std::string& date) {
  // Only a six-digit date is formatted; an empty field, or one holding blanks, gives an empty
  // cell.
  if (date.size() != 6 || date.find_first_not_of("0123456789") != std::string::npos) return {};
  // Eleven bytes hold DD.MM.YYYY, the date format that index.xml declares, plus its terminator.
  char text[11] = "";
  FormatDate(date.c_str(), text, true);
  return text;
}

// "-1234,56": a decimal comma, no grouping.
std::string Amount(long long cents) {
  // Going through unsigned keeps the smallest long long in range, and %02llu always gives two cent
  // digits: -5 gives "-0,05" and 123456 gives "1234,56".
  unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu,%02llu", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

std::string Field(const void* record, const layouts::Field& f) { return Trimmed(layouts::GetText(record, f)); }

// Visits every record that the file's first and next reads give, reusing one buffer, so the
// visitor must copy anything it keeps; an empty file gives no visits and true, and a read error
// gives false.
bool ReadAll(FileId id, int recordLength, const std::function<void(const char*)>& visit) {
  std::vector<char> r(recordLength);
  bool found = false;
  bool ok = GetFirstFound(r.data(), found, id);
  for (; ok && found; ok = GetNextFound(r.data(), found, id)) visit(r.data());
  return ok;
}

// The chain hash of each journal record, read beside the journal in the
// order of the journal keys: the links of a large year do not fit in memory
// at once. A link whose key is not its record's is found by the posting
// number. Books kept before the chain have none.
class ChainHashes {
 public:
  // Without a chain file, open_ stays empty, Find returns empty hashes, and the export goes on.
  bool Start() {
    if (!recman::FileExists(SlotPath(kSlotBuhash))) return true;
    open_.emplace(kSlotBuhash);
    // The scan starts at the first link in key order; journal records come in the same order, so
    // each Find only moves the scan forward.
    return open_->ok() && GetFirstFound(link_, found_, kByKey);
  }
  // The hash of the journal record with this key (its 10 bytes) and
  // posting number; empty when the chain has none. False when the chain
  // cannot be read.
  bool Find(const char* key, long postingNo, std::string& hash) {
    hash.clear();
    if (!open_) return true;
    // Links with a smaller key than this record's are stepped over and never looked at again.
    while (found_ && std::memcmp(LinkKey(), key, kKeyBytes) < 0)
      if (!GetNextFound(link_, found_, kByKey)) return false;
    // Among links with the same key, the posting number picks this record's link; the loop allows
    // one key to carry several links.
    for (; found_ && std::memcmp(LinkKey(), key, kKeyBytes) == 0;) {
      if (layouts::GetNumber(link_, H::kPostingNo) == postingNo) {
        hash = layouts::GetText(link_, H::kHash);
        return true;
      }
      if (!GetNextFound(link_, found_, kByKey)) return false;
    }
    // When no link under this key matches, the link is looked up by posting number, which covers a
    // link whose key differs from its record's.
    return ByPostingNo(key, postingNo, hash);
  }

 private:
  static constexpr FileId kByNumber = MakeFileId(kSlotBuhash, 0);
  static constexpr FileId kByKey = MakeFileId(kSlotBuhash, 1);
  static constexpr int kKeyBytes = 10;

  const char* LinkKey() const { return layouts::FieldBytes(link_, H::kPostingKey); }

  // Looks the link up by its number, then puts the scan back where it was.
  bool ByPostingNo(const char* key, long postingNo, std::string& hash) {
    char other[H::kLayout.recordLength];
    int number = static_cast<int>(postingNo);
    bool found = false;
    // A missing link leaves hash empty; the result then comes only from putting the key scan back.
    if (!GetEqual(other, KeyValue(&number, sizeof number), found, kByNumber)) return false;
    if (found) hash = layouts::GetText(other, H::kHash);
    // The key scan is reset to the first link whose key is at least this record's key, so the
    // forward walk goes on from there.
    return GetGreaterOrEqualFound(link_, KeyValue(key, kKeyBytes), found_, kByKey);
  }

  std::optional<SlotKeptOpen> open_;
  // The current link of the key scan; found_ says whether there is one.
  char link_[H::kLayout.recordLength] = {};
  bool found_ = false;
};

bool JournalRows(const RowSink& sink, long& count) {
  ChainHashes hashes;
  JournalAuthors authors;
  // Authors are read whole up front, while the chain is only opened here and read alongside the
  // journal.
  if (!hashes.Start() || !ReadJournalAuthors(authors)) return false;
  const std::string festgeschrieben = FestschreibungDate();
  bool chainRead = true;
  std::string hash;
  bool ok = ReadAll(kSlotBube, bube::kLayout.recordLength, [&](const char* r) {
    JournalLine line;
    ReadJournalLine(r, line);
    // A record counts as fixed only when a Festschreibung date exists and IsFestgeschrieben holds
    // for its posting date; the Festschreibung column then shows that date.
    bool fixed = !festgeschrieben.empty() && IsFestgeschrieben(line.postingDate.c_str());
    // Find runs for every record even after a failure and clears hash first, so no hash carries
    // over; a failure only turns chainRead false for the whole table.
    chainRead = hashes.Find(layouts::FieldBytes(r, bube::kPostingKey), line.postingNo, hash) && chainRead;
    ++count;
    // The 22 values match the journal columns of Tables() one for one.
    sink({std::to_string(line.postingNo), line.key, Shown(line.postingDate), Shown(line.voucherDate),
          Shown(layouts::FieldBytes(r, bube::kEntryDate)), AuthorOf(authors, line.postingNo),
          Field(r, bube::kVoucherNo),
          Trimmed(line.debitAccount), Trimmed(line.creditAccount), Trimmed(line.taxAccount),
          Amount(line.debit), Amount(line.credit), Amount(line.tax), std::to_string(line.taxClass),
          Field(r, bube::kText), Field(r, bube::kCostCentre1), Field(r, bube::kCostCentre2),
          std::to_string(line.flags), (line.flags & bube::kCancelled) ? "ja" : "nein",
          fixed ? "ja" : "nein", fixed ? Shown(festgeschrieben) : "", hash});
  });
  // A failed chain read fails the journal table, even though every row was already handed to the
  // sink.
  return ok && chainRead;
}

bool AccountRows(const RowSink& sink) {
  return ReadAll(kSlotSako, S::kLayout.recordLength, [&](const char* r) {
    sink({Field(r, S::kAccountNo), Field(r, S::kShortCode), Field(r, S::kName),
          std::to_string(layouts::GetNumber(r, S::kAccountClass))});
  });
}

bool PersonRows(int slot, const RowSink& sink) {
  return ReadAll(slot, P::kLayout.recordLength, [&](const char* r) {
    sink({Field(r, P::kAccountNo), Field(r, P::kShortCode), Field(r, P::kName), Field(r, P::kStreet),
          Field(r, P::kPostalCode), Field(r, P::kTown), Field(r, P::kCountry), Field(r, P::kVatId)});
  });
}

bool RateRows(const RowSink& sink) {
  return ReadAll(kSlotSteke, T::kLayout.recordLength, [&](const char* r) {
    std::string rate = Field(r, T::kRate);
    sink({std::to_string(layouts::GetNumber(r, T::kRateClass)), Shown(layouts::FieldBytes(r, T::kValidFrom)),
          rate.empty() ? "" : rate, Field(r, T::kOutputTaxAccount), Field(r, T::kInputTaxAccount)});
  });
}

bool LogRows(const RowSink& sink) {
  std::vector<LoggedChange> entries;
  // The change log is read whole into memory, unlike the journal.
  if (!ReadChangeLog({}, entries)) return false;
  for (const LoggedChange& stored : entries) {
    const LoggedChange e = ShownChange(stored);
    sink({std::to_string(e.number), e.time, e.who, e.change.what, e.change.object, e.change.before, e.change.after});
  }
  return true;
}

std::string CsvValue(const std::string& value, ColumnKind kind) {
  // Numbers, amounts and dates go out as they are. Texts are quoted, and CleanText has already
  // turned every double quote and semicolon into another character, so no escaping is needed.
  if (kind != kText) return value;
  return "\"" + CleanText(value) + "\"";
}

std::string HeaderLine(const Table& table) {
  std::string out;
  // Header names are not quoted; Export also uses this header line as each table file's marker.
  for (std::size_t i = 0; i < table.columns.size(); ++i) out += (i ? ";" : "") + std::string(table.columns[i].name);
  return out + kCrLf;
}

// A table's file, filled row by row while the table is read: the journal
// of a large year is far too big to hold as rows or as one text.
class TableFile {
 public:
  TableFile(const Table& table, const std::string& temporary)
      : table_(table), fd_(::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW)) {
    text_ = HeaderLine(table);
  }
  ~TableFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  void Add(const Row& row) {
    for (std::size_t i = 0; i < table_.columns.size(); ++i)
      text_ += (i ? ";" : "") + CsvValue(i < row.size() ? row[i] : std::string(), table_.columns[i].kind);
    text_ += kCrLf;
    // Text is written in pieces of about 1 MiB, so the buffer never holds much more than one piece
    // plus one row.
    if (text_.size() >= kPieceBytes) Flush();
  }
  // False when a piece could not be written.
  bool Close() {
    Flush();
    int fd = std::exchange(fd_, -1);
    // Pending text is written first; a failed open, a failed piece or a failed close each give
    // false.
    return fd >= 0 && ::close(fd) == 0 && !failed_;
  }

 private:
  static constexpr std::size_t kPieceBytes = 1 << 20;

  void Flush() {
    std::size_t done = 0;
    // Partial writes are resumed and EINTR is retried; a zero result or any other failure sets
    // failed_ for good.
    while (fd_ >= 0 && !failed_ && done < text_.size()) {
      ssize_t n = ::write(fd_, text_.data() + done, text_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) failed_ = true;
      else done += static_cast<std::size_t>(n);
    }
    // The text is dropped even after a failure, and failed_ stops any later write.
    text_.clear();
  }

  // This is a reference, so the Table must outlive the file; the entries of Tables() are static.
  const Table& table_;
  int fd_;
  std::string text_;
  bool failed_ = false;
};

// Escapes the four characters that could break element text or a double-quoted attribute; an
// apostrophe is left as it is.
std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Element(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + Xml(value) + "</" + name + ">";
}

std::string ColumnXml(const Column& c, bool key) {
  // The leading keyColumns columns become primary keys: one column for most tables, and two for
  // the tax rates (class and valid-from).
  const char* element = key ? "VariablePrimaryKey" : "VariableColumn";
  std::string type;
  switch (c.kind) {
    case kText: type = "<AlphaNumeric/>"; break;
    case kNumber: type = "<Numeric/>"; break;
    case kAmount: type = "<Numeric><Accuracy>2</Accuracy></Numeric>"; break;
    case kDate: type = "<Date><Format>DD.MM.YYYY</Format></Date>"; break;
  }
  return std::string("      <") + element + ">" + Element("Name", c.name) + Element("Description", c.description) +
         type + "</" + element + ">\r\n";
}

// The DOCTYPE line written here is the second line of the marker that Export uses for the index
// file.
std::string IndexXml(const std::string& year) {
  const MandantValues& m = CurrentMandant();
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  out += std::string("<!DOCTYPE DataSet SYSTEM \"") + kDtdFile + "\">\r\n";
  out += "<DataSet>\r\n  " + Element("Version", "1.0") + "\r\n";
  out += "  <DataSupplier>" + Element("Name", m.companyName) + Element("Location", "") +
         Element("Comment", "Finanzbuchhaltung, Geschäftsjahr " + year) + "</DataSupplier>\r\n";
  out += "  <Media>\r\n    " + Element("Name", "Datenträger 1") + "\r\n";
  for (const Table& t : Tables()) {
    out += "    <Table>" + Element("URL", t.file) + Element("Name", t.name) + Element("Description", t.description) +
           "<ANSI/><DecimalSymbol>,</DecimalSymbol><DigitGroupingSymbol>.</DigitGroupingSymbol>"
           "<Range><From>2</From></Range>\r\n";
    out += "     <VariableLength><ColumnDelimiter>;</ColumnDelimiter><TextEncapsulator>&quot;</TextEncapsulator>\r\n";
    for (std::size_t i = 0; i < t.columns.size(); ++i) out += ColumnXml(t.columns[i], static_cast<int>(i) < t.keyColumns);
    out += "     </VariableLength>\r\n    </Table>\r\n";
  }
  out += "  </Media>\r\n</DataSet>\r\n";
  return out;
}

bool IsDirectory(const std::string& path) {
  // stat follows symbolic links, so a link to a directory counts as a directory.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each file's first line (two for the XML files, whose first line any XML
// file may have): a file there that does not begin with them is not ours
// and stays.
std::string MarkerOf(const std::string& bytes) {
  // For "A;B\r\n..." the marker is "A;B\r\n"; for XML the search goes on to the second line end,
  // so index.xml's marker includes its DOCTYPE line and the DTD's marker includes its comment
  // line.
  std::size_t end = bytes.find('\n');
  if (bytes.rfind("<?xml", 0) == 0) end = bytes.find('\n', end + 1);
  return bytes.substr(0, end + 1);
}

bool TargetsOurs(const std::vector<std::pair<std::string, std::string>>& targetsAndMarkers, std::string& error) {
  for (const auto& [path, marker] : targetsAndMarkers) {
    struct stat st {};
    // lstat only asks whether anything, a symbolic link included, stands at the path; when nothing
    // is there, there is nothing to protect.
    if (::lstat(path.c_str(), &st) == 0 && !IsOwnFile(path, OwnFileRule::Marked(marker))) {
      error = "Die Datei " + path + " gehört nicht zu einem Datenexport für die Betriebsprüfung und wird nicht "
              "überschrieben.";
      return false;
    }
  }
  return true;
}

// Each table read from the year's files while the store works on that year
// and written to its temporary file as it is read, table by table, each a
// step of the progress; a stop after a table ends the export before
// anything is put in place.
bool WriteTables(const std::string& year, ProgressObserver* progress, const std::vector<std::string>& targets,
                 const std::vector<std::string>& temporaries, long& journalRows, std::string& error) {
  using Reader = std::function<bool(const RowSink&)>;
  // The readers stand in the order of TableIndex and of Tables(), so readers[i] fills Tables()[i]
  // through temporaries[i].
  const std::vector<Reader> readers = {
      [&journalRows](const RowSink& sink) { return JournalRows(sink, journalRows); },
      AccountRows,
      [](const RowSink& sink) { return PersonRows(kSlotDebi, sink); },
      [](const RowSink& sink) { return PersonRows(kSlotKred, sink); },
      RateRows,
      LogRows,
  };
  // The working year is saved so that it can be restored after reading, whatever the outcome.
  const std::string working = WorkingYear();
  bool ok = SwitchWorkingYearForReading(year);
  bool written = true, stopped = false;
  std::size_t failedFile = 0;
  ProgressStarted(progress, static_cast<long>(readers.size()));
  // The loop stops at the first table that cannot be read or written, or after which the progress
  // says stop; failedFile then names that table.
  for (std::size_t i = 0; ok && written && !stopped && i < readers.size(); ++i) {
    ProgressStep(progress, Tables()[i].name);
    // Each TableFile lives for one pass, and its file is closed before the progress is advanced.
    TableFile file(Tables()[i], temporaries[i]);
    ok = readers[i]([&file](const Row& row) { file.Add(row); });
    written = file.Close();
    failedFile = i;
    stopped = !ProgressAdvanced(progress, static_cast<long>(i + 1));
  }
  CloseSlot(kSlotSteke);
  SwitchWorkingYear(working);
  // A reading error is reported before a writing error, and both before a stop, so only one
  // message is given.
  if (!ok) error = "Die Bücher des Jahres " + year + " können nicht gelesen werden.";
  else if (!written) error = "Die Datei " + targets[failedFile] + " kann nicht geschrieben werden.";
  else if (stopped) error = "Der Export wurde abgebrochen; es wurde nichts geschrieben.";
  return ok && written && !stopped;
}

}  // namespace

const std::vector<Table>& Tables() {
  // Built once, on the first call; each entry gives a file name, a table name, a description, the
  // columns and a count of leading key columns.
  static const std::vector<Table> tables = {
      {"buchungen.csv", "Buchungsjournal",
       "Jeder Journalsatz des Geschäftsjahres in der Folge der Journalschlüssel, Stornos und stornierte "
       "Buchungen eingeschlossen",
       {{"Buchungsnummer", "Laufende Nummer des Journalsatzes in der Folge des Schreibens", kNumber},
        {"Journalschluessel", "Journalschlüssel JJPPTTnnnn", kText},
        {"Buchungsdatum", "Buchungsdatum", kDate},
        {"Belegdatum", "Belegdatum", kDate},
        {"Erfassungsdatum", "Tag, an dem gebucht wurde", kDate},
        {"Benutzer", "Wer gebucht hat (leer vor Einführung der Aufzeichnung)", kText},
        {"Belegnummer", "Belegnummer", kText},
        {"Sollkonto", "Konto im Soll", kText},
        {"Habenkonto", "Konto im Haben", kText},
        {"Steuerkonto", "Umsatz- oder Vorsteuerkonto", kText},
        {"Bruttobetrag", "Betrag brutto (Soll)", kAmount},
        {"Nettobetrag", "Betrag netto (Haben)", kAmount},
        {"Steuerbetrag", "Steuerbetrag", kAmount},
        {"Steuerklasse", "Steuerschlüssel der Buchung", kNumber},
        {"Buchungstext", "Buchungstext", kText},
        {"Kostenstelle1", "Kostenstelle 1", kText},
        {"Kostenstelle2", "Kostenstelle 2", kText},
        {"Kennzeichen", "Kennzeichen des Journalsatzes (Bitfeld)", kNumber},
        {"Storniert", "ja: die Buchung wurde durch ein Storno aufgehoben", kText},
        {"Festgeschrieben", "ja: der Satz liegt im festgeschriebenen Zeitraum", kText},
        {"Festschreibung", "Festgeschrieben bis zu diesem Tag", kDate},
        {"Hash", "SHA-256 des Satzes, verkettet mit dem des zuvor geschriebenen (leer vor Einführung der Kette)",
         kText}},
       1},
      {"sachkonten.csv", "Sachkonten", "Die Sachkonten des Geschäftsjahres",
       {{"Kontonummer", "Kontonummer", kText},
        {"Kurzbezeichnung", "Kurzbezeichnung", kText},
        {"Bezeichnung", "Bezeichnung", kText},
        {"Kontenklasse", "Kontenklasse", kNumber}},
       1},
      {"debitoren.csv", "Debitoren", "Die Debitoren des Geschäftsjahres",
       {std::begin(kPersonColumns), std::end(kPersonColumns)}, 1},
      {"kreditoren.csv", "Kreditoren", "Die Kreditoren des Geschäftsjahres",
       {std::begin(kPersonColumns), std::end(kPersonColumns)}, 1},
      {"steuersaetze.csv", "Steuersaetze", "Steuersätze und Steuerkonten je Steuerklasse und Gültigkeitsbeginn",
       {{"Steuerklasse", "Steuerklasse", kNumber},
        {"GueltigAb", "Gültig ab", kDate},
        {"Steuersatz", "Steuersatz in Prozent", kAmount},
        {"Umsatzsteuerkonto", "Konto der Umsatzsteuer", kText},
        {"Vorsteuerkonto", "Konto der Vorsteuer", kText}},
       2},
      {"aenderungsprotokoll.csv", "Aenderungsprotokoll",
       "Jede Änderung an Stammdaten und Parametern, jedes Storno und jede Festschreibung",
       {{"Nummer", "Laufende Nummer des Eintrags", kNumber},
        {"Zeit", "Zeitpunkt JJJJ-MM-TT hh:mm:ss", kText},
        {"Benutzer", "Wer geändert hat", kText},
        {"Art", "Was geändert wurde", kText},
        {"Gegenstand", "Welcher Satz", kText},
        {"Vorher", "Wert vorher", kText},
        {"Nachher", "Wert nachher", kText}},
       1},
  };
  return tables;
}

// The DTD of the Beschreibungsstandard in its version of 1 September 2004,
// declaration for declaration: the auditors' software checks index.xml
// against the file the index names, so a declaration of our own making
// could let an index pass here that it refuses. (libxml2 remarks that the
// content model of Media is not deterministic; it is so in the standard,
// and documents validate all the same.)
const char* Dtd() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Beschreibungsstandard für die Datenträgerüberlassung, Fassung 01.09.2004 -->

<!ELEMENT Version (#PCDATA)>
<!ELEMENT Location (#PCDATA)>
<!ELEMENT Comment (#PCDATA)>
<!ELEMENT Length (#PCDATA)>
<!ELEMENT References (#PCDATA)>
<!ELEMENT From (#PCDATA)>
<!ELEMENT To (#PCDATA)>
<!ELEMENT AcceptNoTables (#PCDATA)>
<!ELEMENT Alias (From, To)>
<!ELEMENT MaxLength (#PCDATA)>
<!ELEMENT TextEncapsulator (#PCDATA)>
<!ELEMENT Accuracy (#PCDATA)>
<!ELEMENT ImpliedAccuracy (#PCDATA)>
<!ELEMENT Format (#PCDATA)>
<!ELEMENT DecimalSymbol (#PCDATA)>
<!ELEMENT DigitGroupingSymbol (#PCDATA)>
<!ELEMENT Command (#PCDATA)>
<!ELEMENT URL (#PCDATA)>
<!ELEMENT Description (#PCDATA)>
<!ELEMENT Name (#PCDATA)>
<!ELEMENT Epoch (#PCDATA)>
<!ELEMENT ColumnDelimiter (#PCDATA)>
<!ELEMENT RecordDelimiter (#PCDATA)>
<!ELEMENT SkipNumBytes (#PCDATA)>

<!ELEMENT Extension (Name, URL)>
<!ELEMENT Range (From, (To | Length)?)>
<!ELEMENT FixedRange (From, (To | Length))>
<!ELEMENT DataSet (Extension*, Version, DataSupplier?, Command*, Media+, Command*)>
<!ELEMENT AlphaNumeric EMPTY>
<!ELEMENT Date (Format?)>
<!ELEMENT Numeric ((ImpliedAccuracy | Accuracy)?)>
<!ELEMENT ANSI EMPTY>
<!ELEMENT Macintosh EMPTY>
<!ELEMENT OEM EMPTY>
<!ELEMENT UTF16 EMPTY>
<!ELEMENT UTF7 EMPTY>
<!ELEMENT UTF8 EMPTY>
<!ELEMENT FixedLength ((Length | RecordDelimiter)?, ((FixedPrimaryKey+, FixedColumn*) | (FixedColumn+)), ForeignKey*)>
<!ELEMENT FixedColumn (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, FixedRange)>
<!ELEMENT FixedPrimaryKey (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, FixedRange)>
<!ELEMENT VariableLength (ColumnDelimiter?, RecordDelimiter?, TextEncapsulator?, ((VariablePrimaryKey+, VariableColumn*) | (VariableColumn+)), ForeignKey*)>
<!ELEMENT VariableColumn (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | Date), Map*)>
<!ELEMENT VariablePrimaryKey (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | Date), Map*)>
<!ELEMENT DataSupplier (Name, Location, Comment)>
<!ELEMENT Media (Name, Command*, Table*, Command*, AcceptNoTables?)>
<!ELEMENT Table (URL, Name?, Description?, Validity?, (ANSI | Macintosh | OEM | UTF16 | UTF7 | UTF8)?, (DecimalSymbol, DigitGroupingSymbol)?, SkipNumBytes?, Range?, Epoch?, (VariableLength | FixedLength))>
<!ELEMENT ForeignKey (Name+, References, Alias*)>
<!ELEMENT Map (Description?, From, To)>
<!ELEMENT Validity (Range, Format?)>
)";
}

std::string CleanText(const std::string& utf8) {
  // The text goes to Windows-1252 first, the encoding that index.xml declares as ANSI. Then ";"
  // becomes ",", a double quote becomes "'", "!" becomes ".", and CR, LF and tab become a blank,
  // so each value stays one quoted field on one line.
  std::string text = Utf8ToCp1252(utf8);
  for (char& c : text) {
    switch (c) {
      case ';': c = ','; break;
      case '"': c = '\''; break;
      case '!': c = '.'; break;
      case '\r':
      case '\n':
      case '\t': c = ' '; break;
      default: break;
    }
  }
  return text;
}

bool Export(const Request& request, Result& result, std::string& error) {
  // result is cleared up front, so any failure leaves it empty.
  result = {};
  if (!IsDirectory(request.directory)) {
    error = "Das Zielverzeichnis " + request.directory + " gibt es nicht.";
    return false;
  }
  // A year without its main files is refused before any file in the directory is looked at.
  if (!YearHasMainFiles(request.year)) {
    error = "Für das Geschäftsjahr " + request.year + " gibt es keine Buchhaltung.";
    return false;
  }
  const std::string dir = request.directory + "/";
  // The index and the DTD are built in memory first, because their bytes give both the markers and
  // the files.
  const std::vector<std::pair<std::string, std::string>> described = {{dir + kIndexFile, IndexXml(request.year)},
                                                                      {dir + kDtdFile, Dtd()}};
  std::vector<std::pair<std::string, std::string>> markers;
  for (const auto& [path, bytes] : described) markers.emplace_back(path, MarkerOf(bytes));
  std::vector<std::string> tableTargets;
  for (const Table& t : Tables()) {
    tableTargets.push_back(dir + t.file);
    markers.emplace_back(tableTargets.back(), HeaderLine(t));
  }
  // Every target is checked before any temporary is made, so one foreign file refuses the whole
  // export.
  if (!TargetsOurs(markers, error)) return false;

  StagedFiles staged;
  for (const auto& [path, bytes] : described) {
    std::string temporary = staged.Add(path, error);
    // An empty temporary name from StagedFiles::Add ends the export.
    if (temporary.empty()) return false;
    if (!WriteFileBytes(temporary, bytes)) {
      error = "Die Datei " + path + " kann nicht geschrieben werden.";
      return false;
    }
  }
  std::vector<std::string> temporaries;
  for (const std::string& path : tableTargets) {
    // Table temporaries are only named here; TableFile opens them while WriteTables runs.
    temporaries.push_back(staged.Add(path, error));
    if (temporaries.back().empty()) return false;
  }
  long journalRows = 0;
  // Short-circuiting keeps PlaceThen from running after a failed or stopped WriteTables.
  if (!WriteTables(request.year, request.progress, tableTargets, temporaries, journalRows, error) ||
      !PlaceThen(staged, nullptr, error))
    return false;
  // result.files lists all eight paths: the index and the DTD first, then the six tables in index
  // order.
  for (const auto& file : markers) result.files.push_back(file.first);
  result.journalRows = journalRows;
  return true;
}

}  // namespace talvera::z3
