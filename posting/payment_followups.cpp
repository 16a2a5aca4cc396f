#include "posting/payment_followups.h"

namespace talvera {

bool OfferPaymentFollowUps(Booking& /*booking*/, PostingMode /*mode*/) { return true; }

}  // namespace talvera
