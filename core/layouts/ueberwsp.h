// ueberwsp: what a SEPA file needs of a transfer order and its record has
// no room for, in the current-year directory beside ueberw. One record per
// order with the order's id, written in the same transaction as the order;
// an order entered by hand, or one older than this file, has none, and then
// the counterparty's account record is asked.
//
//   Off  Width  Field
//     0      4  int32 id of the order in ueberw
//     4      8  counterparty account (Debitor or Kreditor), blank for none
//    12      2  int16 kind of that account: 8 Debitor, 4 Kreditor, 0 none
//    14     35  counterparty IBAN, electronic form
//    49     12  counterparty BIC, may be empty inside the EEA
//    61     36  end-to-end id, up to 35 characters
//    97      9  requested execution or collection date YYYYMMDD, blank:
//               the day of the export
//   106     22  reserved
//   128         record length
//
// K0 order id (unique).
#pragma once

#include "core/layouts/layout.h"

namespace talvera::layouts::ueberwsp {

inline constexpr Field kOrderId = Int32("order_id", 0);
inline constexpr Field kCounterAccount = Account("counter_account", 4);
inline constexpr Field kCounterKind = Int16("counter_kind", 12);
inline constexpr Field kIban = Text("iban", 14, 35);
inline constexpr Field kBic = Text("bic", 49, 12);
inline constexpr Field kEndToEndId = Text("end_to_end_id", 61, 36);
inline constexpr Field kExecutionDate = Text("execution_date", 97, 9);

inline constexpr Field kFields[] = {
    kOrderId, kCounterAccount, kCounterKind, kIban, kBic, kEndToEndId, kExecutionDate, Reserved(106, 22),
};

inline constexpr KeySegment kK0[] = {{kOrderId}};
inline constexpr Key kKeys[] = {{.segments = kK0, .unique = true}};

inline constexpr const char* kFiles[] = {"ueberwsp"};
inline constexpr Layout kLayout{"ueberwsp", kFiles, 128, kFields, kKeys, {}};

}  // namespace talvera::layouts::ueberwsp
