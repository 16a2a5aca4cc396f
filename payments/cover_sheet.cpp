/*
 * Builds the lines of a DTA cover sheet, and the grouped display form of the sums it shows.
 */
#include "payments/cover_sheet.h"

namespace talvera::payments {

std::string GroupedAmount(long long cents) {
  const bool negative = cents < 0;
  // Negating as unsigned keeps even the smallest long long in range.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents) : cents;
  std::string whole = std::to_string(magnitude / 100);
  // Points go in from the right every three digits. -123456789 cents gives whole "1234567", then
  // "1234.567", then "1.234.567", and the result "-1.234.567,89".
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ".");
  const unsigned long long rest = magnitude % 100;
  return (negative ? "-" : "") + whole + "," + static_cast<char>('0' + rest / 10) +
         static_cast<char>('0' + rest % 10);
}

std::vector<std::string> CoverSheetLines(const DtaHeader& h, TransferKind kind, const DtaTotals& t,
                                         const std::string& programDate) {
  // Only the credit transfer kind counts as credit; any other kind gets the collection wording and
  // names the Mandant "Empfänger".
  const bool credit = kind == TransferKind::kCreditTransfer;
  return {
      "Begleitzettel",
      "",
      "Belegloser Datenträgeraustausch",
      "",
      credit ? "Sammelüberweisungsauftrag" : "Sammeleinziehungsauftrag",
      "",
      "Volumennummer der Diskette : " + h.reference,
      "Erstellungsdatum : " + programDate,
      "Anzahl der Überweisungen : " + std::to_string(t.count),
      "Summe der Überweisungen : " + GroupedAmount(t.cents),
      "Summe der Kontonummern : " + std::to_string(t.accountSum),
      "Summe der Bankleitzahlen : " + std::to_string(t.bankCodeSum),
      "",
      credit ? "Absender :" : "Empfänger :",
      "    Name : " + h.sender,
      "    Bankleitzahl : " + h.bankCode,
      "    Kontonummer : " + h.accountNo,
      "",
      "",
      "Ort, Datum:",
      "",
      "Firma und Unterschrift :",
  };
}

}  // namespace talvera::payments
