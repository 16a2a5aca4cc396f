// Texts and identifiers of SEPA files in the character set German banks take:
// a-z A-Z 0-9 / - ? : ( ) . , ' + and blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talvera::payments {

// A name or remittance text from UTF-8: umlauts spelt out (Ä → Ae, ß → ss),
// other Latin letters without their accents, & as +, every other character
// outside the set a blank; runs of blanks become one, none at the ends; cut
// to `max` characters.
std::string SepaText(std::string_view utf8, std::size_t max);

// An identifier (message, payment, end-to-end or mandate id): only the
// characters of the set without the blank; cut to `max` (35 in every place).
std::string SepaId(std::string_view text, std::size_t max = 35);

// The amount for the file: "1234.56".
std::string SepaAmount(long long cents);

// Whether an IBAN's country belongs to the European Economic Area, where the
// IBAN alone names the account and the BIC may be left out.
bool InEea(std::string_view ibanOrCountry);

}  // namespace talvera::payments
