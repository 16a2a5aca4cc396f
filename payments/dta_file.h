// The DTA exchange file: 128-byte records A (header), C (one order, two
// segments) and E (trailer with control sums), written back to back without
// line ends. One logical file per kind of order.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "payments/transfer_order.h"

namespace talvera::payments {

inline constexpr std::size_t kDtaRecordSize = 128;

// The Mandant's side of a DTA file.
struct DtaHeader {
  std::string bankCode;    // of the Mandant's bank account, 8 digits
  std::string accountNo;   // the Mandant's account number, up to 10 digits
  std::string sender;      // "Absender"
  std::string reference;   // "Referenznr.", digits, may be empty
  std::string dateDdMmYy;  // creation date
};

// The E record's figures; the sums are whole numbers and kept as such.
struct DtaTotals {
  long long count = 0;
  long long cents = 0;
  long long accountSum = 0;
  long long bankCodeSum = 0;
};

// A UTF-8 text in the DTA character set, cut to `width` and blank-filled:
// upper case, umlauts and ß spelt out (AE, OE, UE, SS), every other character
// outside A-Z 0-9 blank . , & - / + * $ % becomes a blank.
std::string DtaText(std::string_view utf8, std::size_t width);

std::string DtaARecord(const DtaHeader& header, TransferKind kind);
// Two 128-byte segments; `runningNo` counts from 1 within the logical file.
std::string DtaCRecord(const DtaHeader& header, const TransferOrder& order, long runningNo);
std::string DtaERecord(const DtaTotals& totals);

// The logical file of the orders of `kind` among `orders` (in their order):
// A, C..., E; empty when there is none. Adds the file's figures to *totals.
std::string DtaLogicalFile(const DtaHeader& header, TransferKind kind,
                           std::span<const TransferOrder> orders, DtaTotals* totals = nullptr);

// The whole file of one bank account: credit transfers first, then debits.
std::string DtaFileOf(const DtaHeader& header, std::span<const TransferOrder> orders);

}  // namespace talvera::payments
