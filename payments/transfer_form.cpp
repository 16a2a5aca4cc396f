#include "payments/transfer_form.h"

#include "core/cp1252.h"
#include "payments/cover_sheet.h"
#include "payments/sepa_orders.h"

namespace talvera::payments {
namespace {

// The slip's writing lines: boxes of 4,2 mm, 27 of them on a line, from
// 10 mm on the left; the amount ends at the right edge of its box.
constexpr int kPitch = 42;
constexpr int kLeft = 100;
constexpr int kBoxes = 27;
constexpr int kAmountRight = kLeft + 27 * kPitch;
constexpr int kPayee = 190, kPayeeAccount = 275, kPayeeBank = 360, kAmount = 445, kPurpose1 = 530,
              kPurpose2 = 615, kOwnName = 785, kOwnAccount = 870;

std::string Box(const std::string& utf8, int boxes = kBoxes) {
  std::string text = Utf8ToCp1252(utf8);
  if (text.size() > static_cast<std::size_t>(boxes)) text.resize(static_cast<std::size_t>(boxes));
  return text;
}

// The order's three purpose lines on the slip's two: the first as it is,
// the other two joined on the second.
std::pair<std::string, std::string> PurposeLines(const TransferOrder& o) {
  TransferOrder rest;
  rest.purpose = {o.purpose[1], o.purpose[2], ""};
  return {Box(o.purpose[0]), Box(RemittanceOf(rest))};
}

}  // namespace

void LayOutTransferForm(const TransferOrder& o, const FormAccount& counterparty, FormBuffer& buffer) {
  buffer.SetPitch(kPitch);
  const bool transfer = o.kind == TransferKind::kCreditTransfer;
  // A transfer slip names the payee above and the Mandant below; a debit
  // slip the payer above and the Mandant, who collects, below.
  buffer.AddText(kLeft, kPayee, Box(transfer ? o.name2 : o.name1));
  if (!counterparty.iban.empty()) {
    buffer.AddText(kLeft, kPayeeAccount, Box(counterparty.iban, 34));
    buffer.AddText(kLeft, kPayeeBank, Box(counterparty.bic, 11));
  } else {
    buffer.AddText(kLeft, kPayeeAccount, Box(o.counterAccountNo));
    buffer.AddText(kLeft, kPayeeBank, Box(o.counterBankCode + "  " + o.counterBankName));
  }
  buffer.AddText(kAmountRight, kAmount, GroupedAmount(o.amount.cents()), kFormRightAligned);
  const auto [first, second] = PurposeLines(o);
  buffer.AddText(kLeft, kPurpose1, first);
  if (!second.empty()) buffer.AddText(kLeft, kPurpose2, second);
  buffer.AddText(kLeft, kOwnName, Box(transfer ? o.name1 : o.name2));
  buffer.AddText(kLeft, kOwnAccount, Box(o.bankName));
  buffer.AddPageBreak();
}

}  // namespace talvera::payments
