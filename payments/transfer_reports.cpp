/*
 * Builds the printed transfer order list and the DTA cover sheets into the shared report buffer,
 * and writes the cover sheets as a PDF file. Text goes through Text, which converts UTF-8 to
 * CP1252, before it enters the buffer or the PDF. A line's first byte carries its layout: a byte
 * of kLine flags, or "\2" for tabbed text, where each "\3" steps to the next tab. The order list
 * fills ten field slots per template line. Each cover sheet takes its lines from CoverSheetLines,
 * once for print and once for the PDF.
 */
#include "payments/transfer_reports.h"

#include <array>
#include <filesystem>

#include "core/amount.h"
#include "core/cp1252.h"
#include "core/safe_file.h"
#include "payments/cover_sheet.h"
#include "payments/sepa_orders.h"
#include "reports/report_buffer.h"
#include "reports/report_kinds.h"
#include "reports/text_pdf.h"

namespace talvera::payments {
namespace {

std::string Text(std::string_view utf8) { return Utf8ToCp1252(utf8); }

// A tabbed line whose last segment ends at tab `tab`: the text at tab 0,
// the value right-aligned.
std::string TabbedWithValue(const std::string& text, int tab, const std::string& value) {
  // The text stands at tab 0, followed by `tab` "\3" bytes in all, so tab 8 gives eight. `tab`
  // must be at least 1.
  return "\2" + Text(text) + std::string(static_cast<std::size_t>(tab) - 1, '\3') + "\3" + Text(value);
}

// The amount column of the list ends at its last tab.
constexpr int kAmountTab = 8;

void BankHeader(const BankOrders& b) {
  // The first byte holds the flags, left-tabbed and bold. The ledger account is printed as a
  // number before the bank name.
  AddTextLine(std::string(1, static_cast<char>(kLineTabLeft | kLineBold)) + Text("Sachkonto: ") +
              std::to_string(b.ledgerAccount) + "  " + Text(b.bankName));
  AddTextLine("\2" + Text("     Kontonr.: " + b.accountNo));
  AddTextLine("\2" + Text("     BLZ: " + b.bankCode));
  AddEmptyLine();
}

// The two template lines of an order (or of the column heads): kind, payee
// or payer, text key, bank code, account; state, remittance, amount.
void TemplateLines(const std::array<std::string, 10>& slots) {
  // Each of the ten strings fills the field slot of its index. Slots 3 and 8 get empty strings
  // from every caller.
  for (int i = 0; i < 10; ++i) SetFieldSlot(i, Text(slots[static_cast<std::size_t>(i)]));
  AddTemplateLine();
}

void ColumnHeads() {
  TemplateLines({"Art", "Empfänger/Zahler", "Schl.", "", "BLZ", "Konto", "Stand", "Verwendungszweck", "", "Betrag"});
  AddCodeLine(kLineRule);
}

void OrderLines(const TransferOrder& o) {
  const bool transfer = o.kind == TransferKind::kCreditTransfer;
  // A credit transfer shows name2; any other kind shows name1 and "Lastschr.". An exportId of 0
  // shows the order as open.
  TemplateLines({transfer ? "Gutschrift" : "Lastschr.", transfer ? o.name2 : o.name1, o.textKey, "",
                 o.counterBankCode, o.counterAccountNo, o.exportId == 0 ? "offen" : "exportiert", RemittanceOf(o), "",
                 GroupedAmount(o.amount.cents())});
}

}  // namespace

int BuildOrderListReport(const std::vector<BankOrders>& banks, const std::string& date) {
  // Zero lines means the report could not be begun, and callers then print nothing.
  if (!BeginReport("TQBEXPOBJ", "TQBEXPTAB")) return 0;
  AddEmptyLine();
  AddTextLine(std::string(1, static_cast<char>(kLineCentred | kLineUnderlined)) +
              Text("Überweisungsaufträge per " + date));
  AddEmptyLine();
  for (const BankOrders& b : banks) {
    // A bank account without orders gets no header, column heads or sum.
    if (b.orders.empty()) continue;
    BankHeader(b);
    ColumnHeads();
    // The sum is kept in cents. Orders of 1250 and 750 cents give 2000, with "(2 Aufträge)" in the
    // sum line.
    long long sum = 0;
    for (const TransferOrder& o : b.orders) {
      OrderLines(o);
      sum += o.amount.cents();
    }
    AddCodeLine(kLineRule);
    AddTextLine(TabbedWithValue("Summe Sachkonto " + std::to_string(b.ledgerAccount) + " (" +
                                    std::to_string(b.orders.size()) + " Aufträge) :",
                                kAmountTab, GroupedAmount(sum)));
    AddEmptyLine();
  }
  EndReport();
  // The count covers every line in the buffer, headings included.
  return TheReportBuffer().LineCount();
}

std::vector<CoverSheet> CoverSheetsOf(const DtaHeader& header, const std::vector<TransferOrder>& orders) {
  std::vector<CoverSheet> sheets;
  // Credit transfers are tried first, which fixes the sheet order. DtaLogicalFile is called only
  // for the totals; a kind whose logical file comes out empty gets no sheet.
  for (TransferKind kind : {TransferKind::kCreditTransfer, TransferKind::kDirectDebit}) {
    CoverSheet s{kind, {}};
    if (!DtaLogicalFile(header, kind, orders, &s.totals).empty()) sheets.push_back(s);
  }
  return sheets;
}

int BuildCoverSheetReport(const DtaHeader& header, const std::vector<CoverSheet>& sheets,
                          const std::string& programDate) {
  ReportBuffer& buffer = TheReportBuffer();
  if (!buffer.Begin(std::vector<TemplateObject>{}, std::vector<int>{4})) return 0;
  buffer.SetWidth(ReportWidth(kReportBegleitzettel));
  for (const CoverSheet& s : sheets) {
    const std::vector<std::string> lines = CoverSheetLines(header, s.kind, s.totals, programDate);
    buffer.AddEmptyLine();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Empty sheet lines become empty buffer lines. The first line is the centred, bold, large
      // heading, and the other lines are tabbed text.
      if (lines[i].empty()) buffer.AddEmptyLine();
      else if (i == 0) buffer.AddTextLine(std::string(1, static_cast<char>(kLineCentred | kLineBold | kLineLarge)) +
                                          Text(lines[i]));
      else buffer.AddTextLine("\2" + Text(lines[i]));
    }
    // The page break after each sheet puts every sheet on its own page.
    buffer.AddPageBreak();
  }
  buffer.End();
  return buffer.LineCount();
}

bool WriteCoverSheetPdf(const std::string& path, const DtaHeader& header, const std::vector<CoverSheet>& sheets,
                        const std::string& programDate, std::string* why) {
  TextPdf pdf;
  TextPdfOptions options;
  options.title = "Begleitzettel";
  options.creator = "TALVERA";
  std::string error;
  const std::string fontFile = FindFontFile("DejaVu Sans Mono", false);
  const std::string boldFile = FindFontFile("DejaVu Sans Mono", true);
  if (!pdf.Open(options, &error)) {
    *why = "Der Begleitzettel kann nicht als PDF erstellt werden: " + error;
    return false;
  }
  // A missing bold face falls back to the regular one. A missing regular face makes font -1, which
  // ends the write.
  const int font = fontFile.empty() ? -1 : pdf.Font(fontFile);
  const int bold = boldFile.empty() ? font : pdf.Font(boldFile);
  if (font < 0 || bold < 0) {
    *why = "Für den Begleitzettel als PDF ist keine Schrift vorhanden.";
    return false;
  }
  // A4 with margins of 2,5 cm; one line of the protocol per 16 points.
  constexpr double kLeft = 71, kTop = 100, kLine = 16;
  for (const CoverSheet& s : sheets) {
    pdf.NewPage();
    const std::vector<std::string> lines = CoverSheetLines(header, s.kind, s.totals, programDate);
    double baseline = kTop;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool heading = i == 0;
      // The heading uses bold at 16 points and takes two line steps; every other line, empty ones
      // too, uses 11 points and one step. Baselines run 100, 132, 148, and so on.
      pdf.Text(kLeft, baseline, TextPdfFace{heading ? bold : font, heading ? 16.0 : 11.0}, Text(lines[i]));
      baseline += heading ? 2 * kLine : kLine;
    }
  }
  // The PDF is first saved under a temporary name and then placed at path under
  // OwnFileRule::NewOnly. If either step fails, the temporary file is removed and errors from the
  // removal are ignored.
  const std::string temporary = SafeFileWriter::TemporaryPathOf(path);
  if (!pdf.Save(temporary, &error) || !PlaceWrittenFile(temporary, path, OwnFileRule::NewOnly())) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    *why = "Der Begleitzettel kann nicht als PDF geschrieben werden: " + path;
    return false;
  }
  return true;
}

}  // namespace talvera::payments
