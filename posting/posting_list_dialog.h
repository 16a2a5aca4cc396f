// The posting list "BUCLISTE": the bookings the booking search finds, shown
// in its own list and printed by "&Drucken" as a journal (kind 14).
#pragma once

#include <string>
#include <vector>

#include "posting/booking_search_dialog.h"

namespace talvera {

namespace bucliste {
using namespace booking_search;
enum : int {
  kFont = 109,   // "Schri&ft..."
  kPrint = 110,  // "&Drucken"
};
}

class BookingListDialog : public BookingSearchDialog {
  Q_OBJECT
 public:
  explicit BookingListDialog(QWidget* parent);

  // "&Drucken": prints the listed bookings as a journal (kind 14).
  bool PrintBookings();

 protected:
  // "Be&enden" closes; the dialog has no OK.
  bool Confirm() override { return true; }
  // The heading of the printed list names the selection.
  void SelectionRead(const JournalFilter& filter) override;

 private:
  std::vector<std::string> heading_;  // the centred lines the printed list starts with
};

// The dialog filled with sample values, for the gallery of dialogs.
namespace gallery {
QDialog* SampleBookingListDialog(QWidget* parent);
}  // namespace gallery

}  // namespace talvera
