/*
 * Converts UTF-8 names and texts into the SEPA character set by spelling each code point with
 * ASCII characters. It also provides identifier filtering, amount formatting and the EEA country
 * check that the XML writer uses. SepaText decodes one code point at a time and lets Spelling
 * choose the replacement, while SepaId only filters bytes.
 */
#include "payments/sepa_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/code_pages.h"

namespace talvera::payments {

namespace {

bool InSepaSet(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Punctuation is looked up only below 0x80, so a higher code point cannot match through its low
  // byte after the cast.
  return c < 0x80 && std::string_view("/-?:().,'+ ").find(static_cast<char>(c)) != std::string_view::npos;
}

// Latin-1 letters U+00C0 ... U+00FF without their accents; "" where there is
// no letter (× and ÷).
constexpr std::array<const char*, 64> kLatin1Letters = {
    "A", "A", "A", "A", "Ae", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O", "O", "O", "Oe", "",  "Oe", "U", "U", "U", "Ue", "Y", "Th", "ss",
    "a", "a", "a", "a", "ae", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "oe", "",  "oe", "u", "u", "u", "ue", "y", "th", "y",
};

// Latin Extended-A (U+0100 ... U+017F), the letters of the other European
// languages, without their accents.
constexpr std::string_view kExtendedALetters =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kExtendedALetters.size() == 0x80);

std::string_view Spelling(char32_t c, char* single) {
  if (c == '&') return "+";
  // The two empty entries, × and ÷, fall through to the blank at the end.
  if (c >= 0xC0 && c <= 0xFF && *kLatin1Letters[c - 0xC0]) return kLatin1Letters[c - 0xC0];
  // Œ and œ lie in Extended-A but need two letters, so they are handled before the one-letter
  // table.
  if (c == 0x152) return "Oe";
  if (c == 0x153) return "oe";
  if (c >= 0x100 && c <= 0x17F) {
    *single = kExtendedALetters[c - 0x100];
    return std::string_view(single, 1);
  }
  *single = InSepaSet(c) ? static_cast<char>(c) : ' ';
  return std::string_view(single, 1);
}

}  // namespace

std::string SepaText(std::string_view utf8, std::size_t max) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = 0;
    // A byte sequence that does not decode counts as a blank.
    if (!DecodeUtf8At(utf8, at, &c)) c = ' ';
    char single;
    for (char s : Spelling(c, &single)) {
      // A blank is dropped at the start and after another blank, so runs collapse; for example,
      // "Müller & Söhne" gives "Mueller + Soehne".
      if (s == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += s;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The output is ASCII only, so cutting bytes cuts whole characters; the cut can end on a blank,
  // hence the second trim.
  if (out.size() > max) out.resize(max);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string SepaId(std::string_view text, std::size_t max) {
  std::string out;
  for (unsigned char c : text)
    if (c != ' ' && InSepaSet(c) && out.size() < max) out += static_cast<char>(c);
  return out;
}

std::string SepaAmount(long long cents) {
  char buffer[32];
  // For example, 123456 cents give "1234.56" and 5 cents give "0.05".
  std::snprintf(buffer, sizeof buffer, "%lld.%02lld", cents / 100, cents % 100);
  return buffer;
}

bool InEea(std::string_view ibanOrCountry) {
  static constexpr std::string_view kEea[] = {
      "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GF", "GP", "GR",
      "HR", "HU", "IE", "IS", "IT", "LI", "LT", "LU", "LV", "MF", "MQ", "MT", "NL", "NO", "PL",
      "PT", "RE", "RO", "SE", "SI", "SK", "YT", "AX",
  };
  // Only the first two characters count, so a whole IBAN works as well as a country code; a
  // shorter input matches nothing.
  const std::string_view country = ibanOrCountry.substr(0, 2);
  return std::find(std::begin(kEea), std::end(kEea), country) != std::end(kEea);
}

}  // namespace talvera::payments
