#include "bankstatements/book_date.h"

#include <cctype>

#include "core/period_date.h"

namespace talvera::bankstatements {

bool BookDateOf(const std::string& isoDate, std::string& out) {
  if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(isoDate[i]))) return false;
  // ParseDate works in place on the typed form and needs room for it.
  char text[16] = {};
  std::string typed = isoDate.substr(8, 2) + "." + isoDate.substr(5, 2) + "." + isoDate.substr(0, 4);
  typed.copy(text, typed.size());
  if (ParseDate(text) != kDateOk) return false;
  out = text;
  return out.size() == 6;
}

}  // namespace talvera::bankstatements
