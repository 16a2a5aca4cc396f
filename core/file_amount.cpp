/*
 * Parses an amount from a file by the strict grammar of its header and writes it as a fixed-width
 * amount text. Every refusal goes through Fail, which writes a German reason quoting the text when
 * `why` is given and always returns false, so each check can simply return it.
 */
#include "core/file_amount.h"

#include <cstring>

namespace talvera {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as the message shows it: printable bytes as they are, others
// as their code, so that a message never carries a control character.
std::string Quoted(std::string_view text) {
  std::string shown = "\"";
  for (unsigned char c : text) {
    // Control bytes and DEL are shown as \x and two hex digits, so 0x09 becomes \x09.
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown + "\"";
}

bool Fail(std::string* why, std::string_view text, const char* reason) {
  if (why) *why = "Der Wert " + Quoted(text) + " ist kein Betrag: " + reason;
  return false;
}

constexpr char kGrammar[] =
    " Geschrieben wird er mit Ziffern, Tausenderpunkten nur vor Dreiergruppen vor dem Komma und "
    "höchstens zwei Nachkommastellen, etwa 1.234,56.";

}  // namespace

bool ReadFileAmount(std::string_view text, int width, bool allowSign, char* out, std::string* why) {
  std::string_view rest = text;
  if (rest.empty()) return Fail(why, text, "das Feld ist leer.");
  bool negative = false;
  if (rest.front() == '-') {
    if (!allowSign) return Fail(why, text, "hier ist kein negativer Wert erlaubt.");
    negative = true;
    rest.remove_prefix(1);
  }
  std::size_t comma = rest.find(',');
  std::string_view integer = rest.substr(0, comma);
  std::string_view decimal = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  // Every character after the sign is checked, the decimals included, so a blank or letter
  // anywhere is named before the grammar is tested.
  for (char c : rest) {
    if (!IsDigit(c) && c != '.' && c != ',') {
      std::string reason = std::string("das Zeichen ") + Quoted(std::string_view(&c, 1)) +
                           " gehört nicht in einen Betrag." + kGrammar;
      return Fail(why, text, reason.c_str());
    }
  }
  if (integer.empty()) return Fail(why, text, (std::string("vor dem Komma fehlt eine Ziffer.") + kGrammar).c_str());
  if (comma != std::string_view::npos) {
    // A second comma lands in the decimal part and fails its digit check here.
    if (decimal.empty() || decimal.size() > 2 || decimal.find_first_not_of("0123456789") != std::string_view::npos)
      return Fail(why, text, (std::string("nach dem Komma stehen eine oder zwei Ziffern.") + kGrammar).c_str());
  }
  // The integer part: digits only, or 1 to 3 digits and groups of ".ddd".
  std::string digits;
  std::size_t dot = integer.find('.');
  if (dot == std::string_view::npos) {
    digits.assign(integer);
  } else {
    // The first group before a dot has one to three digits: "1234.567" fails with its dot at 4,
    // ".123" with its dot at 0.
    if (dot == 0 || dot > 3)
      return Fail(why, text, (std::string("ein Tausenderpunkt steht falsch.") + kGrammar).c_str());
    digits.assign(integer.substr(0, dot));
    std::string_view groups = integer.substr(dot);
    while (!groups.empty()) {
      // Each group after that is a dot and exactly three digits: in "12.3.4" the first group
      // ".3.4" has a dot where a digit must be.
      if (groups.size() < 4 || groups[0] != '.' || !IsDigit(groups[1]) || !IsDigit(groups[2]) || !IsDigit(groups[3]))
        return Fail(why, text, (std::string("ein Tausenderpunkt steht falsch.") + kGrammar).c_str());
      digits.append(groups.substr(1, 3));
      groups.remove_prefix(4);
    }
  }
  std::size_t lead = digits.find_first_not_of('0');
  // Leading zeros are dropped before the width check, so "0001,00" fits as well as "1,00", and an
  // integer part of zeros only becomes empty.
  digits.erase(0, lead == std::string::npos ? digits.size() : lead);
  std::string cents(decimal);
  cents.resize(2, '0');
  // The last three places hold the sign or comma and two decimals: a width of 12 leaves 9 places
  // for the integer part, a width of 5 leaves 2.
  const std::size_t integerRoom = static_cast<std::size_t>(width) - 3;
  if (digits.size() > integerRoom) {
    std::string reason = "er hat mehr als " + std::to_string(integerRoom) + " Stellen vor dem Komma.";
    return Fail(why, text, reason.c_str());
  }
  std::memset(out, '0', static_cast<std::size_t>(width));
  std::memcpy(out + integerRoom - digits.size(), digits.data(), digits.size());
  bool zero = digits.empty() && cents == "00";
  // "-1.234,56" with width 12 gives "000001234-56": the minus replaces the comma. "-0,00" has no
  // digits left and cents "00", so it is written with a comma as plain zero.
  out[integerRoom] = negative && !zero ? '-' : ',';
  out[integerRoom + 1] = cents[0];
  out[integerRoom + 2] = cents[1];
  out[width] = '\0';
  return true;
}

}  // namespace talvera
