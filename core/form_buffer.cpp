/*
 * Holds the positioned text items and the character pitch of printed forms in one shared buffer,
 * and turns form shifts between their typed millimetre text and tenths of a millimetre.
 */
#include "core/form_buffer.h"

#include <cctype>
#include <cstdlib>

namespace talvera {

void FormBuffer::Clear() {
  items_.clear();
  // The pitch is reset with the items, so each form's builder sets its own.
  pitch_ = 0;
}

void FormBuffer::AddText(int x, int y, std::string_view text, unsigned extraFlags) {
  // The page-break bit is masked out so that a text item can never end a form.
  items_.push_back(FormItem{kFormText | (extraFlags & ~kFormPageBreak), x, y, std::string(text)});
}

void FormBuffer::AddPageBreak() { items_.push_back(FormItem{kFormPageBreak, 0, 0, {}}); }

int FormBuffer::FormCount() const {
  int forms = 0;
  bool open = false;
  for (const FormItem& item : items_) {
    if (item.flags & kFormPageBreak) {
      ++forms;
      open = false;
    } else {
      open = true;
    }
  }
  // A page break at the very end opens no further form, while two breaks in a row count one form
  // each.
  return forms + (open ? 1 : 0);
}

FormBuffer& TheFormBuffer() {
  static FormBuffer buffer;
  return buffer;
}

bool ParseFormOffset(std::string_view text, int* tenths) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  int whole = 0, digits = 0, decimal = 0, decimals = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
    whole = whole * 10 + (text[i] - '0');
  if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      // Only one decimal digit is taken: "2,55" is refused.
      if (++decimals > 1) return false;
      decimal = text[i] - '0';
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  // Blanks around the number are allowed. At least one digit must appear on either side of the
  // separator (",5" and "5," both pass, "-" alone does not), and the integer part may have at most
  // two digits.
  if (i != text.size() || digits + decimals == 0 || digits > 2) return false;
  int value = whole * 10 + decimal;
  // "-2,5" gives 25 and then -25, while "10,5" gives 105 and is refused.
  if (value > 100) return false;
  *tenths = negative ? -value : value;
  return true;
}

std::string FormatFormOffset(int tenths) {
  std::string sign = tenths < 0 ? "-" : "";
  int magnitude = std::abs(tenths);
  // 5 gives "0,5" and -100 gives "-10,0".
  return sign + std::to_string(magnitude / 10) + "," + std::to_string(magnitude % 10);
}

}  // namespace talvera
