// Payments through bank 1200 of the small Mandant with the transfer order
// the posting dialog embeds, for the tests of the stored orders.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/layouts/bat.h"
#include "core/layouts/ueberw.h"
#include "posting/posting_fixture.h"

namespace talvera::payments {

// A vendor paid (credit transfer) or, with `collect`, a customer collected
// from (direct debit).
inline void PostPaymentWithOrder(bool collect, const char* amount, const char* voucher) {
  namespace U = layouts::ueberw;
  testing::Booking b("101246", "Zahlung", voucher);
  if (collect) b.Line("1200", kSachkonto, "10000", kDebitor, amount);
  else b.Line("70000", kKreditor, "1200", kSachkonto, amount);
  char* t = static_cast<char*>(b.data()) + layouts::bat::kTransfer.offset;
  layouts::SetRawText(t, U::kOwnBankAccount, "   1200");
  layouts::SetText(t, U::kName1, collect ? "Meier GmbH" : "Muster GmbH");
  layouts::SetText(t, U::kName2, collect ? "Muster GmbH" : "Lieferant AG");
  layouts::SetRawText(t, U::kTextKey, collect ? "05000" : "51000");
  layouts::SetText(t, U::kPurpose.At(0), std::string("Rechnung ") + voucher);
  layouts::SetNumber(t, U::kKind, collect ? U::kDirectDebit : U::kCreditTransfer);
  layouts::SetRawText(t, U::kAmount, amount);
  ASSERT_TRUE(b.Post());
}

}  // namespace talvera::payments
