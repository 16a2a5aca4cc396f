// "Datei › QIF-Import...": the statement file of a bank account read
// (QIFIMPORT), then its bookings stepped through (BUCHUEBER), each one
// completed in the entry of current postings or in a batch, prefilled with
// its date, document number, amount, text and the bank account.
#pragma once

class QWidget;

namespace talvera {

void RunStatementImport(QWidget* parent);

}  // namespace talvera
