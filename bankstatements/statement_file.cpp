/*
 * Reads a statement file of any supported form. ReadStatementFile loads the whole file after a
 * size check. ReadStatementText detects the form from the first characters and passes the text to
 * the camt.053, MT940 or QIF reader. QIF bookings become one statement without account or
 * balances, and QIF failures become texts from the message table. Whichever reader ran, a
 * non-empty error leaves no statements.
 */
#include "bankstatements/statement_file.h"

#include <fstream>
#include <sstream>

#include "bankstatements/camt_reader.h"
#include "bankstatements/mt940_reader.h"
#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera::bankstatements {
namespace {

// A text of the message table, its "%s" replaced by `argument`.
std::string TableText(int number, const std::string& argument = {}) {
  // A missing message gives an empty text, and only the first "%s" is replaced.
  std::string text = MessageText(number).value_or("");
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace

StatementFormat DetectFormat(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return StatementFormat::kUnknown;
  text.remove_prefix(start);
  // The first non-blank character alone decides XML and QIF.
  if (text.front() == '<') return StatementFormat::kCamt053;
  if (text.front() == '!') return StatementFormat::kQif;
  // MT940 begins with ":20:", some banks put a SWIFT header block or a
  // line of their own before it.
  std::size_t field = text.find(":20:");
  // ":20:" counts at the very start, or at the start of a line within the first 256 characters.
  // Because field is greater than 0 there, field - 1 is in range.
  if (field == 0 || (field != std::string_view::npos && field < 256 && text[field - 1] == '\n'))
    return StatementFormat::kMt940;
  // A leading "{" header block lets ":20:" stand at any distance.
  if (field != std::string_view::npos && text.front() == '{') return StatementFormat::kMt940;
  return StatementFormat::kUnknown;
}

StatementFile ReadStatementText(const std::string& text) {
  StatementFile file;
  file.format = DetectFormat(text);
  switch (file.format) {
    case StatementFormat::kCamt053:
      ReadCamt053(text, file.statements, file.error);
      break;
    case StatementFormat::kMt940:
      ReadMt940(text, file.statements, file.error);
      break;
    case StatementFormat::kQif: {
      BankStatement statement;
      file.qif = ReadQif(text, statement.bookings);
      switch (file.qif.failure) {
        case QifFailure::kNone: file.statements.push_back(std::move(statement)); break;
        case QifFailure::kUnreadable: file.error = TableText(msg::kQifUnreadable); break;
        case QifFailure::kNotQif: file.error = TableText(msg::kQifBadFormat); break;
        case QifFailure::kBadLine: file.error = TableText(msg::kQifBadLine, file.qif.lineText); break;
      }
      break;
    }
    case StatementFormat::kUnknown:
      file.error = "Die Datei ist weder ein Kontoauszug (camt.053, MT940) noch eine QIF-Datei.";
      break;
  }
  if (!file.error.empty()) file.statements.clear();
  return file;
}

StatementFile ReadStatementFile(const std::string& path) {
  StatementFile file;
  // Opening at the end lets tellg give the size; seekg(0) then rewinds before the whole file is
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    file.error = "Die Datei " + path + " kann nicht geöffnet werden!";
    return file;
  }
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<unsigned long long>(size) > kMaxStatementFileSize) {
    file.error = "Die Datei " + path + " ist zu groß für einen Kontoauszug.";
    return file;
  }
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) {
    file.error = "Die Datei " + path + " kann nicht gelesen werden.";
    return file;
  }
  return ReadStatementText(text);
}

}  // namespace talvera::bankstatements
