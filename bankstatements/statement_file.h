// A statement file of any of the formats, recognised by its content (banks
// and programs name their files as they like).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bankstatements/incoming_booking.h"
#include "bankstatements/qif_reader.h"

namespace talvera::bankstatements {

enum class StatementFormat { kUnknown, kCamt053, kMt940, kQif };

// The format the beginning of a file shows: an XML document is taken for
// camt.053 (the reader checks the namespace), ":20:" starts an MT940
// statement (possibly after a SWIFT block header), "!" a QIF file.
StatementFormat DetectFormat(std::string_view text);

// A statement file is a few hundred kilobytes; anything far larger is not
// read into memory.
inline constexpr std::size_t kMaxStatementFileSize = 32u * 1024 * 1024;

struct StatementFile {
  StatementFormat format = StatementFormat::kUnknown;
  // QIF has no balances: its transactions become one statement without them.
  std::vector<BankStatement> statements;
  QifResult qif;      // what the QIF reader said, for its messages
  std::string error;  // German, empty when the file was read
};

// Reads and recognises the file. `error` is set, and no statement
// returned, when it cannot be opened, is too large, is of no known format
// or its reader refused it.
StatementFile ReadStatementFile(const std::string& path);
// The same for a file's content already read.
StatementFile ReadStatementText(const std::string& text);

}  // namespace talvera::bankstatements
