// SEPA payment files for German banks: credit transfers as pain.001.001.09,
// direct debits as pain.008.001.08, UTF-8 without byte order mark.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace talvera::payments {

// A postal address; when one is given, town and country are required (banks
// reject addresses of address lines only). Texts UTF-8.
struct SepaAddress {
  std::string street, building, postCode, town;
  std::string country;  // ISO 3166 alpha-2
  bool Given() const { return !street.empty() || !building.empty() || !postCode.empty() ||
                              !town.empty() || !country.empty(); }
};

struct SepaParty {
  std::string name;  // UTF-8
  std::string iban;  // electronic form
  std::string bic;   // may be empty inside the EEA
  SepaAddress address;
};

enum class DebitScheme { kCore, kB2b };
enum class DebitSequence { kFirst, kRecurring, kOneOff, kFinal };

struct SepaMandate {
  std::string id;
  std::string signedOn;  // YYYY-MM-DD
  DebitScheme scheme = DebitScheme::kCore;
  DebitSequence sequence = DebitSequence::kRecurring;
};

struct SepaPayment {
  SepaParty counterparty;  // payee of a transfer, debtor of a debit
  long long cents = 0;
  std::string endToEndId;  // empty: NOTPROVIDED
  std::string remittance;  // UTF-8, up to 140 characters are sent
  std::string date;        // requested execution or collection date, YYYY-MM-DD
  SepaMandate mandate;     // direct debits only
};

struct SepaMessage {
  std::string messageId;   // unique per sender
  std::string createdAt;   // YYYY-MM-DDThh:mm:ss
  SepaParty own;           // the Mandant's account and name
  std::string creditorId;  // direct debits only
  std::vector<SepaPayment> payments;
};

enum class SepaProblem {
  kNoPayments,
  kOwnIban,
  kOwnBic,
  kCreditorId,
  kName,
  kIban,
  kBicNeeded,   // an IBAN outside the EEA needs the BIC
  kBic,
  kAmount,      // 0,01 ... 999.999.999,99
  kDate,
  kAddress,     // town and country missing, or a country that is none
  kMandate,     // no mandate id or no valid date of signature
  kMessageId,
};

struct SepaFault {
  SepaProblem problem;
  std::optional<std::size_t> payment;  // index, none for the message's own data
  bool operator==(const SepaFault&) const = default;
};

// German text for a problem, for the screen and the command line.
const char* SepaProblemText(SepaProblem problem);

// The first thing that keeps the message from being a file a bank takes.
std::optional<SepaFault> CheckCreditTransfers(const SepaMessage& message);
std::optional<SepaFault> CheckDirectDebits(const SepaMessage& message);

// The files; call only for a message whose check found nothing.
std::string CreditTransferXml(const SepaMessage& message);
std::string DirectDebitXml(const SepaMessage& message);

}  // namespace talvera::payments
