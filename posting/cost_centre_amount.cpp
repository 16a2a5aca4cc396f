#include "posting/cost_centre_amount.h"

#include "core/amount.h"
#include "core/layouts/bube.h"
#include "posting/posting_state.h"

namespace talvera::posting {

namespace bube = layouts::bube;

bool CostCentreAmountOf(const void* j, CostCentreAmount& out) {
  long kind = layouts::GetNumber(j, bube::kCostCentreKind);
  if (kind == 0) return false;
  out.centre1 = layouts::GetText(j, bube::kCostCentre1);
  out.centre2 = layouts::GetText(j, bube::kCostCentre2);
  if (out.centre1.empty() && out.centre2.empty()) return false;
  // The engine writes the net amount on one side and the gross on the
  // other; tax-side flag 0x10 says the net is on the credit side.
  bool netOnCredit = layouts::GetNumber(j, bube::kTaxSideFlags) & 0x10;
  std::string amount(layouts::FieldBytes(j, netOnCredit ? bube::kCreditAmount : bube::kDebitAmount),
                     bube::kDebitAmount.width);
  if (!AmountToCents(amount.c_str(), &out.cents)) return false;
  if (kind & 32) out.cents = -out.cents;
  out.month = PeriodOf(layouts::FieldBytes(j, bube::kVoucherDate));
  return true;
}

}  // namespace talvera::posting
