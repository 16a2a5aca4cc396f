// The VAT reconciliation: every Sachkonto with a UStVA key and its movement
// in the period (credit minus debit), grouped by the Kennzahl its key names
// on the period's form, so that each group can be laid beside the return's
// figure. Keys the form does not know form groups of their own. What the
// return takes from elsewhere (reclassifications, cash-basis postings,
// bases cut to whole euros, the special prepayment) is listed per Kennzahl
// as the return's own part, so group plus part is the return's figure.
// Then the two tax-account sections: the first and the second accounts of
// every tax-key record, each account once.
#pragma once

#include <string>
#include <vector>

#include "tax/ustva_computation.h"

namespace talvera {

struct ReconciliationAccount {
  std::string account;  // without leading blanks
  int key = 0;          // the stored UStVA key
  int kennzahl = 0;     // on the period's form; 0: the form has none for it
  long long movement = 0;
};

struct ReconciliationGroup {
  int number = 0;  // Kennzahl (or the stored key in the unmapped groups)
  std::vector<ReconciliationAccount> accounts;  // by account number
  long long sum = 0;
};

struct ReconciliationPart {
  int kennzahl = 0;
  long long fromAccounts = 0;  // the group's sum, on the form's side
  long long inReturn = 0;      // the return's figure
  bool debitSide = false;      // the form counts debit minus credit
  long long Difference() const { return inReturn - fromAccounts; }
  // The difference as the list shows movements: credit minus debit.
  long long ListedDifference() const { return debitSide ? -Difference() : Difference(); }
};

struct UstvaReconciliation {
  std::vector<ReconciliationGroup> groups;    // by Kennzahl
  std::vector<ReconciliationGroup> unmapped;  // by stored key
  std::vector<ReconciliationPart> returnParts;  // only Kennzahlen that differ
  std::vector<ReconciliationAccount> firstTaxAccounts, secondTaxAccounts;
  long long firstTaxSum = 0, secondTaxSum = 0;
};

// Groups the keyed accounts, lays the return beside them and lists the tax
// accounts. `movements` holds the movement of every tax account named.
struct TaxAccountPair {
  std::string first, second;
};
UstvaReconciliation BuildReconciliation(const std::vector<ReconciliationAccount>& keyed,
                                        const std::vector<TaxAccountPair>& taxPairs,
                                        const std::vector<ReconciliationAccount>& taxMovements,
                                        const UstvaReturn& ret);

// From the working year's files (the caller has switched the store to the
// period's fiscal year and computed the return there). False with `error`
// set (UTF-8) when a tax account is missing from the chart or the store fails.
bool ComputeUstvaReconciliation(const UstvaReturn& ret, UstvaReconciliation& out, std::string& error);

// Heading values of the list (UTF-8).
struct ReconciliationHeading {
  std::string company;
  std::string created;  // "13.12.2026"
};

// Fills the report buffer (report kind 23); false when memory runs out.
// `linesPerPage` > 0 lays it out for the printer: pages with their heading
// and number, a group's sum on the page of its last entry.
bool BuildReconciliationList(const UstvaReconciliation& rec, const UstvaPeriod& period,
                             const ReconciliationHeading& heading, int& lineCount, int linesPerPage = 0);

// The open Mandant's reconciliation of a period into the report buffer, as
// the dialog and talvi-cli make it: the return and the accounts read in the
// period's fiscal year, the current year selected again afterwards. False
// with `error` (UTF-8) set to what the user is told.
bool BuildMandantReconciliation(const UstvaPeriod& period, int linesPerPage, int& lineCount, std::string& error);

}  // namespace talvera
