/*
 * Converts a foreign amount to the home currency through one process-wide converter that
 * SetHomeAmountConverter installs. Until a converter is set, every conversion shows the
 * not-converted message and fails.
 */
#include "posting/booking_currency.h"

#include <utility>

#include "core/message.h"
#include "core/message_numbers.h"

namespace talvera {
namespace {

HomeAmountConverter& Converter() {
  static HomeAmountConverter converter;
  return converter;
}

}  // namespace

void SetHomeAmountConverter(HomeAmountConverter converter) { Converter() = std::move(converter); }

bool ConvertToHome(const std::string& currency, const char* documentDate,
                   const char* foreignAmount, char* homeOut) {
  if (!Converter()) {
    ShowMessage(msg::kAmountNotConverted);
    return false;
  }
  return Converter()(currency, documentDate, foreignAmount, homeOut);
}

}  // namespace talvera
