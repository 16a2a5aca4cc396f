// The amount a journal record carries to its cost centres, read back the
// way the engine posts it: the line's net amount (the side without the
// tax), subtracted for revenue, in the month of the document date. The
// consistency check, the cost evaluations and the cost export all read
// cost figures through this one rule.
#pragma once

#include <string>

namespace talvera::posting {

struct CostCentreAmount {
  std::string centre1, centre2;  // as typed, without padding; empty when none
  int month = 0;                 // 1..12, of the document date
  long long cents = 0;           // net, negative for revenue
};

// False when the record carries no cost centre or its amount cannot be read.
bool CostCentreAmountOf(const void* journalRecord, CostCentreAmount& out);

}  // namespace talvera::posting
