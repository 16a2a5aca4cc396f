/*
 * Parses a camt.053 document from memory with libxml2, checks that it carries no document type and
 * that its root is a Document in a namespace of version 001.02 to 001.08, then walks each Stmt
 * element. For each statement it reads the id, account, currency and balances, then every Ntry
 * element, keeping only booked entries. Each entry becomes one IncomingBooking, or several when
 * its transaction details split it exactly. Node lookups go through small helpers that return null
 * or empty text for a missing element, so optional parts of the tree need no checks of their own.
 * The first unreadable part stops the whole read with a German message.
 */
#include "bankstatements/camt_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "bankstatements/xml_on_demand.h"

namespace talvera::bankstatements {
namespace {

// Only the two-digit version after this prefix is left for KnownVersion to check.
constexpr const char* kNamespacePrefix = "urn:iso:std:iso:20022:tech:xsd:camt.053.001.";

using Node = const xmlNode*;

// Compares the local name only, so a child matches whatever namespace prefix the file uses.
bool IsElement(Node node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The first matching child only; a null parent gives null, which lets lookups chain through
// missing elements.
Node Child(Node parent, const char* name) {
  if (!parent) return nullptr;
  for (Node c = parent->children; c; c = c->next)
    if (IsElement(c, name)) return c;
  return nullptr;
}

// A missing step makes every later step null, so Text of the result is then empty.
Node Path(Node from, std::initializer_list<const char*> names) {
  for (const char* name : names) from = Child(from, name);
  return from;
}

std::vector<Node> Children(Node parent, const char* name) {
  std::vector<Node> out;
  if (!parent) return out;
  for (Node c = parent->children; c; c = c->next)
    if (IsElement(c, name)) out.push_back(c);
  return out;
}

// xmlNodeGetContent joins the text of all descendants; runs of white space become one blank and
// the ends are trimmed.
std::string Text(Node node) {
  if (!node) return {};
  std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
  return content ? CollapseSpaces(reinterpret_cast<const char*>(content.get())) : std::string();
}

// Empty both for a null node and for an element without the attribute.
std::string Attribute(Node node, const char* name) {
  if (!node) return {};
  std::unique_ptr<xmlChar, decltype(xmlFree)> value(
      xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)), xmlFree);
  return value ? reinterpret_cast<const char*>(value.get()) : std::string();
}

// Versions 001.02 to 001.08 name the same things alike where we read them;
// the later ones put a party's name under Pty and the status under Cd.
bool KnownVersion(Node root) {
  // The document element must carry a namespace at all; a file without one is refused.
  if (!root->ns || !root->ns->href) return false;
  std::string ns = reinterpret_cast<const char*>(root->ns->href);
  std::string prefix = kNamespacePrefix;
  if (ns.compare(0, prefix.size(), prefix) != 0) return false;
  std::string version = ns.substr(prefix.size());
  // "…camt.053.001.08" gives "08" and is accepted; "01", "09" and three-digit suffixes are
  // refused.
  return version.size() == 2 && version[0] == '0' && version[1] >= '2' && version[1] <= '8';
}

// Amt with its currency and CdtDbtInd beside it, signed.
bool SignedAmount(Node amountNode, Node indicatorParent, Money& amount, std::string& currency) {
  // The amount itself must be unsigned, because the direction comes only from CdtDbtInd; a missing
  // Amt gives empty text and fails to parse.
  auto parsed = ParseStatementAmount(Text(amountNode), '.');
  if (!parsed || parsed->IsNegative()) return false;
  std::string indicator = Text(Child(indicatorParent, "CdtDbtInd"));
  if (indicator != "CRDT" && indicator != "DBIT") return false;
  // E.g. Amt 120.50 with DBIT becomes -120.50; with CRDT it stays +120.50.
  amount = indicator == "DBIT" ? -*parsed : *parsed;
  currency = Attribute(amountNode, "Ccy");
  return true;
}

std::string DateOf(Node dateParent) {
  std::string date = Text(Child(dateParent, "Dt"));
  // A date-time such as "2026-03-15T09:30:00" is cut to its first ten characters, "2026-03-15".
  if (date.empty()) date = Text(Child(dateParent, "DtTm")).substr(0, 10);
  return date;
}

std::string PartyName(Node party) {
  std::string name = Text(Child(party, "Nm"));
  // Older versions put Nm directly under the party and later ones under Pty, so both places are
  // tried.
  return name.empty() ? Text(Path(party, {"Pty", "Nm"})) : name;
}

std::string AccountId(Node account) {
  std::string iban = Text(Path(account, {"Id", "IBAN"}));
  // An IBAN is preferred; otherwise the bank's other account id is taken.
  return iban.empty() ? Text(Path(account, {"Id", "Othr", "Id"})) : iban;
}

// A proprietary code wins; otherwise domain, family and sub-family codes are joined as "A-B-C".
// With no BkTxCd at all the result is empty.
std::string TransactionCode(Node entry) {
  Node code = Child(entry, "BkTxCd");
  std::string proprietary = Text(Path(code, {"Prtry", "Cd"}));
  if (!proprietary.empty()) return proprietary;
  Node domain = Child(code, "Domn");
  if (!domain) return {};
  return Text(Child(domain, "Cd")) + "-" + Text(Path(domain, {"Fmly", "Cd"})) + "-" +
         Text(Path(domain, {"Fmly", "SubFmlyCd"}));
}

// Fills what one transaction's details say; the entry's own fields stay.
void ReadTransactionDetails(Node details, IncomingBooking& booking) {
  if (!details) return;
  std::string endToEnd = Text(Path(details, {"Refs", "EndToEndId"}));
  // NOTPROVIDED leaves the field as it was, which is empty for a fresh booking.
  if (endToEnd != "NOTPROVIDED") booking.endToEndId = endToEnd;
  booking.mandateId = Text(Path(details, {"Refs", "MndtId"}));
  // The counterparty is the debtor when money came in and the creditor when it went out.
  bool received = !booking.amount.IsNegative();
  Node parties = Child(details, "RltdPties");
  booking.counterpartyName = PartyName(Child(parties, received ? "Dbtr" : "Cdtr"));
  booking.counterpartyIban = AccountId(Child(parties, received ? "DbtrAcct" : "CdtrAcct"));
  std::string purpose;
  Node remittance = Child(details, "RmtInf");
  // Unstructured lines come first, then the creditor references of the structured parts, all
  // joined by single blanks.
  for (Node line : Children(remittance, "Ustrd")) {
    std::string text = Text(line);
    if (!text.empty()) purpose += (purpose.empty() ? "" : " ") + text;
  }
  for (Node structured : Children(remittance, "Strd")) {
    std::string reference = Text(Path(structured, {"CdtrRefInf", "Ref"}));
    if (!reference.empty()) purpose += (purpose.empty() ? "" : " ") + reference;
  }
  // An empty result keeps the entry's AddtlNtryInf text as the purpose.
  if (!purpose.empty()) booking.purpose = purpose;
}

bool ReadEntry(Node entry, std::vector<IncomingBooking>& out, std::string& error) {
  Node status = Child(entry, "Sts");
  // Later versions nest the status code in Cd; earlier ones hold it as the Sts text itself.
  std::string statusCode = Child(status, "Cd") ? Text(Child(status, "Cd")) : Text(status);
  // Pending or informational entries are skipped without error, so the read goes on.
  if (statusCode != "BOOK") return true;

  IncomingBooking booking;
  if (!SignedAmount(Child(entry, "Amt"), entry, booking.amount, booking.currency)) {
    error = "Der Betrag eines Umsatzes ist nicht lesbar.";
    return false;
  }
  booking.bookingDate = DateOf(Child(entry, "BookgDt"));
  booking.valueDate = DateOf(Child(entry, "ValDt"));
  // The value date stands in when there is no booking date; with neither, the entry cannot be
  // read.
  if (booking.bookingDate.empty()) booking.bookingDate = booking.valueDate;
  if (booking.bookingDate.empty()) {
    error = "Ein Umsatz hat kein Buchungsdatum.";
    return false;
  }
  booking.bankReference = Text(Child(entry, "AcctSvcrRef"));
  booking.bankTransactionCode = TransactionCode(entry);
  booking.purpose = Text(Child(entry, "AddtlNtryInf"));

  // Details can be spread over several NtryDtls blocks; all their TxDtls are gathered in document
  // order.
  std::vector<Node> transactions;
  for (Node details : Children(entry, "NtryDtls"))
    for (Node tx : Children(details, "TxDtls")) transactions.push_back(tx);

  // A collective entry is split only when every part names its amount and
  // the parts add up to the entry; otherwise it stays one booking.
  if (transactions.size() > 1) {
    // Each part starts as a copy of the entry, so its date, codes and purpose carry over until the
    // details overwrite them.
    std::vector<IncomingBooking> parts;
    Money sum;
    for (Node tx : transactions) {
      auto part = ParseStatementAmount(Text(Path(tx, {"AmtDtls", "TxAmt", "Amt"})), '.');
      // A part without its own amount ends the loop early, so parts stays shorter than
      // transactions and no split happens.
      if (!part) break;
      IncomingBooking split = booking;
      // Parts take the entry's sign. E.g. entry -100.00 with parts 60.00 and 40.00 gives -60.00
      // and -40.00, which sum to -100.00, so the entry is split.
      split.amount = booking.amount.IsNegative() ? -*part : *part;
      sum = sum + split.amount;
      ReadTransactionDetails(tx, split);
      parts.push_back(split);
    }
    if (parts.size() == transactions.size() && sum == booking.amount) {
      out.insert(out.end(), parts.begin(), parts.end());
      return true;
    }
  }
  // Without a split, only the first transaction's details fill the single booking.
  ReadTransactionDetails(transactions.empty() ? nullptr : transactions.front(), booking);
  out.push_back(booking);
  return true;
}

// Balances whose Tp code is not PRCD, OPBD or CLBD are still parsed, so an unreadable one still
// fails, but they are not stored.
bool ReadBalance(Node balance, BankStatement& statement) {
  std::string kind = Text(Path(balance, {"Tp", "CdOrPrtry", "Cd"}));
  StatementBalance value;
  std::string currency;
  if (!SignedAmount(Child(balance, "Amt"), balance, value.amount, currency)) return false;
  value.date = DateOf(Child(balance, "Dt"));
  // PRCD always overwrites, and OPBD is taken only while no opening is set, so PRCD wins whichever
  // comes first.
  if (kind == "PRCD" || (kind == "OPBD" && !statement.opening)) statement.opening = value;
  // With several CLBD balances the last one stays.
  if (kind == "CLBD") statement.closing = value;
  return true;
}

bool ReadStatement(Node node, BankStatement& statement, std::string& error) {
  statement.statementId = Text(Child(node, "Id"));
  Node account = Child(node, "Acct");
  statement.accountIban = AccountId(account);
  statement.currency = Text(Child(account, "Ccy"));
  for (Node balance : Children(node, "Bal")) {
    if (!ReadBalance(balance, statement)) {
      error = "Ein Saldo des Kontoauszugs ist nicht lesbar.";
      return false;
    }
  }
  // Entries are appended in document order; the first unreadable one ends the statement with the
  // error ReadEntry set.
  for (Node entry : Children(node, "Ntry"))
    if (!ReadEntry(entry, statement.bookings, error)) return false;
  return true;
}

}  // namespace

bool ReadCamt053(const std::string& document, std::vector<BankStatement>& out, std::string& error) {
  out.clear();
  // xmlReadMemory takes the length as an int, so larger input could not be passed in.
  if (document.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "Die Datei ist zu groß für einen Kontoauszug.";
    return false;
  }
  // No network, no external entities and no entity expansion: a statement
  // file is data from outside and must not reach anything but itself.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!doc) {
    // A non-empty text from XmlLibraryProblem is reported instead of the general message.
    std::string missing = XmlLibraryProblem();
    error = missing.empty() ? "Die Datei ist kein lesbares XML." : missing;
    return false;
  }
  // Bank statements carry no document type; one with its own entities is
  // refused before any text is read through them.
  if (doc->intSubset || doc->extSubset) {
    error = "Die Datei ist kein Kontoauszug im Format camt.053.";
    return false;
  }
  Node root = xmlDocGetRootElement(doc.get());
  // The root must be an element named Document in a known version; anything else is no camt.053
  // statement.
  if (!root || !IsElement(root, "Document") || !KnownVersion(root)) {
    error = "Die Datei ist kein Kontoauszug im Format camt.053.";
    return false;
  }
  Node body = Child(root, "BkToCstmrStmt");
  std::vector<Node> statements = Children(body, "Stmt");
  if (statements.empty()) {
    error = "Die Datei enthält keinen Kontoauszug.";
    return false;
  }
  for (Node node : statements) {
    BankStatement statement;
    if (!ReadStatement(node, statement, error)) {
      // Statements read before the failing one are dropped as well, so the caller gets nothing.
      out.clear();
      return false;
    }
    out.push_back(std::move(statement));
  }
  return true;
}

}  // namespace talvera::bankstatements
