// A statement's ISO date in the books' form.
#pragma once

#include <string>

namespace talvera::bankstatements {

// "2026-03-20" → the period date (DDPPYY) of the open Mandant's fiscal
// year. False when the text is no date or lies outside the years the books
// know.
bool BookDateOf(const std::string& isoDate, std::string& out);

}  // namespace talvera::bankstatements
