/*
 * Checks a SEPA message against what German banks reject and writes it as pain.001 or pain.008
 * XML. The checks return the first fault, testing the message's own data before any payment; the
 * writers assume the check found nothing and do not check again. Both writers build their output
 * with XmlWriter, which keeps a stack of open elements and indents by depth. Both split the
 * payments into payment information blocks with Groups: by date for transfers, and by scheme,
 * sequence and date for debits.
 */
#include "payments/sepa_xml.h"

#include <algorithm>
#include <tuple>

#include "accounts/bank_iban.h"
#include "payments/sepa_text.h"

namespace talvera::payments {

namespace {

// The largest amount, 999.999.999,99 euros, in cents.
constexpr long long kMaxSepaCents = 99'999'999'999LL;

bool IsIsoDate(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  // Every digit position is checked before std::stoi, so the conversions cannot throw.
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  const int year = std::stoi(d.substr(0, 4));
  const int month = std::stoi(d.substr(5, 2));
  const int day = std::stoi(d.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap years: 2024 and 2000 are leap years but 1900 is not, so 1900-02-29 fails.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsCountry(const std::string& c) {
  return c.size() == 2 && std::all_of(c.begin(), c.end(), [](char x) { return x >= 'A' && x <= 'Z'; });
}

std::optional<SepaProblem> CheckCounterparty(const SepaParty& p) {
  // A name made only of characters outside the set becomes empty after SepaText and counts as
  // missing.
  if (SepaText(p.name, 70).empty()) return SepaProblem::kName;
  if (CheckIban(p.iban) != IbanFault::kNone) return SepaProblem::kIban;
  // An empty BIC is allowed only for an IBAN whose country is in the EEA; a given BIC must be
  // valid wherever the IBAN is.
  if (p.bic.empty()) {
    if (!InEea(p.iban)) return SepaProblem::kBicNeeded;
  } else if (!IsValidBic(p.bic)) {
    return SepaProblem::kBic;
  }
  // Once any address field is set, town and country become required, and the country must be two
  // capital letters.
  if (p.address.Given() && (SepaText(p.address.town, 35).empty() || !IsCountry(p.address.country)))
    return SepaProblem::kAddress;
  return std::nullopt;
}

std::optional<SepaFault> CheckCommon(const SepaMessage& m) {
  if (m.payments.empty()) return SepaFault{SepaProblem::kNoPayments, std::nullopt};
  // The id must already be in the identifier set: SepaId leaves it unchanged only when it has no
  // blank, nothing outside the set and at most 35 characters.
  if (m.messageId.empty() || SepaId(m.messageId) != m.messageId)
    return SepaFault{SepaProblem::kMessageId, std::nullopt};
  if (SepaText(m.own.name, 70).empty()) return SepaFault{SepaProblem::kName, std::nullopt};
  if (CheckIban(m.own.iban) != IbanFault::kNone) return SepaFault{SepaProblem::kOwnIban, std::nullopt};
  if (!m.own.bic.empty() && !IsValidBic(m.own.bic)) return SepaFault{SepaProblem::kOwnBic, std::nullopt};
  for (std::size_t i = 0; i < m.payments.size(); ++i) {
    const SepaPayment& p = m.payments[i];
    if (auto problem = CheckCounterparty(p.counterparty)) return SepaFault{*problem, i};
    if (p.cents < 1 || p.cents > kMaxSepaCents) return SepaFault{SepaProblem::kAmount, i};
    if (!IsIsoDate(p.date)) return SepaFault{SepaProblem::kDate, i};
  }
  return std::nullopt;
}

// Element by element, indented by two blanks a level.
class XmlWriter {
 public:
  // Each Open must be matched by one Close; open_ keeps the name pointers as given, so the names
  // must outlive the writer, as string literals do.
  void Open(const char* name, const std::string& attributes = {}) {
    Indent();
    out_ += '<';
    out_ += name;
    if (!attributes.empty()) out_ += ' ' + attributes;
    out_ += ">\n";
    open_.push_back(name);
  }
  // The name is popped before indenting, so the closing tag lines up with its opening tag.
  void Close() {
    const char* name = open_.back();
    open_.pop_back();
    Indent();
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  void Leaf(const char* name, const std::string& text, const std::string& attributes = {}) {
    Indent();
    out_ += '<';
    out_ += name;
    if (!attributes.empty()) out_ += ' ' + attributes;
    out_ += '>';
    // Only text is escaped; attributes are written as given, and the shown callers pass only fixed
    // attribute strings.
    for (char c : text) {
      if (c == '&') out_ += "&amp;";
      else if (c == '<') out_ += "&lt;";
      else if (c == '>') out_ += "&gt;";
      else out_ += c;
    }
    out_ += "</";
    out_ += name;
    out_ += ">\n";
  }
  std::string Take() { return std::move(out_); }

 private:
  void Indent() { out_.append(2 * open_.size(), ' '); }
  std::string out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::vector<const char*> open_;
};

void Name(XmlWriter& w, const SepaParty& party) {
  w.Leaf("Nm", SepaText(party.name, 70));
  const SepaAddress& a = party.address;
  // Without any address field only the name is written; otherwise TwnNm and Ctry are always
  // written, since the check made them required.
  if (!a.Given()) return;
  w.Open("PstlAdr");
  if (auto s = SepaText(a.street, 70); !s.empty()) w.Leaf("StrtNm", s);
  if (auto s = SepaText(a.building, 16); !s.empty()) w.Leaf("BldgNb", s);
  if (auto s = SepaText(a.postCode, 16); !s.empty()) w.Leaf("PstCd", s);
  w.Leaf("TwnNm", SepaText(a.town, 35));
  w.Leaf("Ctry", a.country);
  w.Close();
}

void Account(XmlWriter& w, const char* element, const SepaParty& party) {
  w.Open(element);
  w.Open("Id");
  w.Leaf("IBAN", party.iban);
  w.Close();
  w.Close();
}

// The bank; without a BIC it is named NOTPROVIDED, as the German banks ask.
void Agent(XmlWriter& w, const char* element, const SepaParty& party) {
  w.Open(element);
  w.Open("FinInstnId");
  if (!party.bic.empty()) {
    w.Leaf("BICFI", party.bic);
  } else {
    w.Open("Othr");
    w.Leaf("Id", "NOTPROVIDED");
    w.Close();
  }
  w.Close();
  w.Close();
}

void GroupHeader(XmlWriter& w, const SepaMessage& m) {
  long long cents = 0;
  // The header's control sum adds the cents of every payment in the file, across all blocks.
  for (const SepaPayment& p : m.payments) cents += p.cents;
  w.Open("GrpHdr");
  w.Leaf("MsgId", m.messageId);
  w.Leaf("CreDtTm", m.createdAt);
  w.Leaf("NbOfTxs", std::to_string(m.payments.size()));
  w.Leaf("CtrlSum", SepaAmount(cents));
  w.Open("InitgPty");
  w.Leaf("Nm", SepaText(m.own.name, 70));
  w.Close();
  w.Close();
}

void PaymentId(XmlWriter& w, const SepaPayment& p) {
  const std::string id = SepaId(p.endToEndId);
  w.Open("PmtId");
  // SepaId drops blanks and characters outside the set; if nothing is left, NOTPROVIDED takes the
  // place of the id.
  w.Leaf("EndToEndId", id.empty() ? "NOTPROVIDED" : id);
  w.Close();
}

void Remittance(XmlWriter& w, const SepaPayment& p) {
  const std::string text = SepaText(p.remittance, 140);
  // The text is cut to 140 characters, and the element is left out when nothing remains.
  if (text.empty()) return;
  w.Open("RmtInf");
  w.Leaf("Ustrd", text);
  w.Close();
}

// The payments in groups of one payment information block each, in the
// order the groups first appear.
template <typename KeyOf>
std::vector<std::vector<const SepaPayment*>> Groups(const SepaMessage& m, KeyOf keyOf) {
  // decltype does not evaluate keyOf, so an empty message never touches payments[0].
  std::vector<decltype(keyOf(m.payments[0]))> keys;
  std::vector<std::vector<const SepaPayment*>> groups;
  for (const SepaPayment& p : m.payments) {
    const auto key = keyOf(p);
    // Keys are searched linearly; for example, payments dated A, B, A give the groups [p0, p2] and
    // [p1], each keeping the payments' order.
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
      keys.push_back(key);
      groups.emplace_back();
      at = keys.end() - 1;
    }
    groups[at - keys.begin()].push_back(&p);
  }
  return groups;
}

void BlockCount(XmlWriter& w, const SepaMessage& m, std::size_t index,
                const std::vector<const SepaPayment*>& group, const char* method) {
  long long cents = 0;
  for (const SepaPayment* p : group) cents += p->cents;
  // Block ids are the message id with the block number, counted from 1, appended, and cut to 35
  // characters by SepaId.
  w.Leaf("PmtInfId", SepaId(m.messageId + "-" + std::to_string(index + 1)));
  w.Leaf("PmtMtd", method);
  w.Leaf("NbOfTxs", std::to_string(group.size()));
  w.Leaf("CtrlSum", SepaAmount(cents));
}

const char* SchemeCode(DebitScheme s) { return s == DebitScheme::kB2b ? "B2B" : "CORE"; }

const char* SequenceCode(DebitSequence s) {
  switch (s) {
    case DebitSequence::kFirst: return "FRST";
    case DebitSequence::kOneOff: return "OOFF";
    case DebitSequence::kFinal: return "FNAL";
    // kRecurring leaves the switch and gets RCUR, as does any value outside the enum.
    case DebitSequence::kRecurring: break;
  }
  return "RCUR";
}

}  // namespace

const char* SepaProblemText(SepaProblem problem) {
  switch (problem) {
    case SepaProblem::kNoPayments: return "Es sind keine Zahlungen vorhanden.";
    case SepaProblem::kOwnIban: return "Die IBAN des eigenen Bankkontos ist ungültig.";
    case SepaProblem::kOwnBic: return "Die BIC des eigenen Bankkontos ist ungültig.";
    case SepaProblem::kCreditorId: return "Die Gläubiger-Identifikationsnummer fehlt oder ist ungültig.";
    case SepaProblem::kName: return "Der Name fehlt.";
    case SepaProblem::kIban: return "Die IBAN fehlt oder ist ungültig.";
    case SepaProblem::kBicNeeded: return "Für eine IBAN außerhalb des EWR wird die BIC benötigt.";
    case SepaProblem::kBic: return "Die BIC ist ungültig.";
    case SepaProblem::kAmount: return "Der Betrag muss zwischen 0,01 und 999.999.999,99 liegen.";
    case SepaProblem::kDate: return "Das Ausführungsdatum ist ungültig.";
    case SepaProblem::kAddress: return "Zu einer Anschrift gehören Ort und Land.";
    case SepaProblem::kMandate: return "Mandatsreferenz oder Datum der Unterschrift fehlt oder ist ungültig.";
    case SepaProblem::kMessageId: return "Die Nachrichtenkennung ist ungültig.";
  }
  return "";
}

std::optional<SepaFault> CheckCreditTransfers(const SepaMessage& m) { return CheckCommon(m); }

std::optional<SepaFault> CheckDirectDebits(const SepaMessage& m) {
  if (auto fault = CheckCommon(m)) return fault;
  // The creditor id and the mandates are checked only after all common checks have passed.
  if (!IsValidCreditorId(m.creditorId)) return SepaFault{SepaProblem::kCreditorId, std::nullopt};
  for (std::size_t i = 0; i < m.payments.size(); ++i) {
    const SepaMandate& mandate = m.payments[i].mandate;
    // Each payment needs a mandate id already in the identifier set and a valid date of signature.
    if (mandate.id.empty() || SepaId(mandate.id) != mandate.id || !IsIsoDate(mandate.signedOn))
      return SepaFault{SepaProblem::kMandate, i};
  }
  return std::nullopt;
}

std::string CreditTransferXml(const SepaMessage& m) {
  XmlWriter w;
  w.Open("Document", "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  w.Open("CstmrCdtTrfInitn");
  GroupHeader(w, m);
  // Transfers are grouped by execution date only, since every block has the same debtor, the
  // Mandant's own account.
  const auto groups = Groups(m, [](const SepaPayment& p) { return p.date; });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    w.Open("PmtInf");
    BlockCount(w, m, g, groups[g], "TRF");
    w.Open("PmtTpInf");
    w.Open("SvcLvl");
    w.Leaf("Cd", "SEPA");
    w.Close();
    w.Close();
    w.Open("ReqdExctnDt");
    // All payments of a group share the date, so the first one names it.
    w.Leaf("Dt", groups[g].front()->date);
    w.Close();
    w.Open("Dbtr");
    Name(w, m.own);
    w.Close();
    Account(w, "DbtrAcct", m.own);
    Agent(w, "DbtrAgt", m.own);
    w.Leaf("ChrgBr", "SLEV");
    for (const SepaPayment* p : groups[g]) {
      w.Open("CdtTrfTxInf");
      PaymentId(w, *p);
      w.Open("Amt");
      w.Leaf("InstdAmt", SepaAmount(p->cents), "Ccy=\"EUR\"");
      w.Close();
      // A transfer without BIC leaves out the creditor's agent, while a direct debit always writes
      // the debtor's agent.
      if (!p->counterparty.bic.empty()) Agent(w, "CdtrAgt", p->counterparty);
      w.Open("Cdtr");
      Name(w, p->counterparty);
      w.Close();
      Account(w, "CdtrAcct", p->counterparty);
      Remittance(w, *p);
      w.Close();
    }
    w.Close();
  }
  w.Close();
  w.Close();
  return w.Take();
}

std::string DirectDebitXml(const SepaMessage& m) {
  XmlWriter w;
  w.Open("Document", "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.08\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  w.Open("CstmrDrctDbtInitn");
  GroupHeader(w, m);
  // Scheme, sequence and collection date are fields of the block, so payments that differ in any
  // of them need separate blocks.
  const auto groups = Groups(m, [](const SepaPayment& p) {
    return std::make_tuple(p.mandate.scheme, p.mandate.sequence, p.date);
  });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // The block-level fields below are taken from the group's first payment, which is correct
    // because every payment in the group shares them.
    const SepaPayment& first = *groups[g].front();
    w.Open("PmtInf");
    BlockCount(w, m, g, groups[g], "DD");
    w.Open("PmtTpInf");
    w.Open("SvcLvl");
    w.Leaf("Cd", "SEPA");
    w.Close();
    w.Open("LclInstrm");
    w.Leaf("Cd", SchemeCode(first.mandate.scheme));
    w.Close();
    w.Leaf("SeqTp", SequenceCode(first.mandate.sequence));
    w.Close();
    w.Leaf("ReqdColltnDt", first.date);
    w.Open("Cdtr");
    Name(w, m.own);
    w.Close();
    Account(w, "CdtrAcct", m.own);
    Agent(w, "CdtrAgt", m.own);
    w.Leaf("ChrgBr", "SLEV");
    // The creditor identifier goes into each block's scheme id, under private identification with
    // SEPA as the scheme name.
    w.Open("CdtrSchmeId");
    w.Open("Id");
    w.Open("PrvtId");
    w.Open("Othr");
    w.Leaf("Id", m.creditorId);
    w.Open("SchmeNm");
    w.Leaf("Prtry", "SEPA");
    w.Close();
    w.Close();
    w.Close();
    w.Close();
    w.Close();
    for (const SepaPayment* p : groups[g]) {
      w.Open("DrctDbtTxInf");
      PaymentId(w, *p);
      // Unlike in a transfer, InstdAmt sits directly in DrctDbtTxInf, without an Amt wrapper.
      w.Leaf("InstdAmt", SepaAmount(p->cents), "Ccy=\"EUR\"");
      w.Open("DrctDbtTx");
      w.Open("MndtRltdInf");
      w.Leaf("MndtId", p->mandate.id);
      w.Leaf("DtOfSgntr", p->mandate.signedOn);
      w.Close();
      w.Close();
      Agent(w, "DbtrAgt", p->counterparty);
      w.Open("Dbtr");
      Name(w, p->counterparty);
      w.Close();
      Account(w, "DbtrAcct", p->counterparty);
      Remittance(w, *p);
      w.Close();
    }
    w.Close();
  }
  w.Close();
  w.Close();
  return w.Take();
}

}  // namespace talvera::payments
