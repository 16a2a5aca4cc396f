/*
 * Converts text between UTF-8, Windows-1252 and the DOS code pages 850 and 437, by way of Unicode
 * code points. Reading a single-byte page is a lookup: bytes below 0x80 stand for themselves, and
 * upper bytes come from the page's 128-entry table or, for the pages without one, from
 * Cp1252CodePoint. Writing to a DOS page uses a copy of its table sorted by code point at compile
 * time and a binary search. Windows-1252 maps 0xA0–0xFF to themselves and searches 0x80–0x9F.
 * Characters that cannot be written become '?' and are counted when a counter is passed.
 */
#include "core/code_pages.h"

#include <algorithm>
#include <array>

#include "core/cp1252.h"

namespace talvera {
namespace {

// The upper halves of the DOS code pages; the lower halves are ASCII.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// As in the table above, entry i is the code point of byte 0x80 + i.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Null for UTF-8 and Windows-1252; callers handle those pages by other means.
const char16_t* HighHalf(CodePage page) {
  return page == CodePage::kCp850 ? kCp850High : page == CodePage::kCp437 ? kCp437High : nullptr;
}

// The upper half ordered by code point, for writing.
struct ByteOf {
  char16_t codePoint;
  unsigned char byte;
};
using ReverseHalf = std::array<ByteOf, 128>;

// Pairs each code point with its byte 0x80 + i, then sorts the pairs by code point. This runs as a
// constant expression, so the sorted tables exist at compile time and CodePointByte can use
// lower_bound on them.
constexpr ReverseHalf Reversed(const char16_t (&high)[128]) {
  ReverseHalf r{};
  for (int i = 0; i < 128; ++i) r[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(r.begin(), r.end(), [](ByteOf a, ByteOf b) { return a.codePoint < b.codePoint; });
  return r;
}

constexpr ReverseHalf kCp850Reverse = Reversed(kCp850High);
constexpr ReverseHalf kCp437Reverse = Reversed(kCp437High);

}  // namespace

// A value outside the four cases gives an empty name.
const char* CodePageName(CodePage page) {
  switch (page) {
    case CodePage::kUtf8: return "UTF-8";
    case CodePage::kWindows1252: return "Windows (ANSI)";
    case CodePage::kCp850: return "DOS (OEM, CP850)";
    case CodePage::kCp437: return "DOS (CP437)";
  }
  return "";
}

// For UTF-8, a lone byte of 0x80 or more is read as Windows-1252, so this function always returns
// a code point.
char32_t ByteCodePoint(CodePage page, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (const char16_t* high = HighHalf(page)) return high[byte - 0x80];
  return Cp1252CodePoint(byte);
}

bool CodePointByte(CodePage page, char32_t c, unsigned char* byte) {
  if (c < 0x80) {
    *byte = static_cast<unsigned char>(c);
    return true;
  }
  // Windows-1252 bytes 0xA0–0xFF carry the code points of the same value, so no search is needed.
  // Only 0x80–0x9F are searched, through Cp1252CodePoint. A UTF-8 target cannot hold a code point
  // of 0x80 or more in one byte.
  if (page == CodePage::kWindows1252 && c >= 0xA0 && c <= 0xFF) {
    *byte = static_cast<unsigned char>(c);
    return true;
  }
  if (page == CodePage::kUtf8) return false;
  if (page == CodePage::kWindows1252) {
    for (int b = 0x80; b < 0xA0; ++b) {
      if (Cp1252CodePoint(static_cast<unsigned char>(b)) == c) {
        *byte = static_cast<unsigned char>(b);
        return true;
      }
    }
    return false;
  }
  // Only CP850 and CP437 reach this line. The search finds the first entry not below c and accepts
  // it only on an exact match.
  const ReverseHalf& reverse = page == CodePage::kCp850 ? kCp850Reverse : kCp437Reverse;
  auto it = std::lower_bound(reverse.begin(), reverse.end(), c,
                             [](ByteOf e, char32_t value) { return e.codePoint < value; });
  if (it == reverse.end() || it->codePoint != c) return false;
  *byte = it->byte;
  return true;
}

// The lead byte sets the number of continuation bytes: 110xxxxx one, 1110xxxx two, 11110xxx three.
// Any other byte of 0x80 or more fails. The call expects at < text.size() and needs extra + 1
// bytes from at. On every failure, at moves on by one byte only, so the caller can resume with the
// next byte.
bool DecodeUtf8At(std::string_view text, std::size_t& at, char32_t* c) {
  unsigned char b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) {
    *c = b;
    ++at;
    return true;
  }
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0 || text.size() - at <= static_cast<std::size_t>(extra)) {
    ++at;
    return false;
  }
  // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For "é" (C3 A9) the
  // value starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
  char32_t value = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cont = static_cast<unsigned char>(text[at + k]);
    if ((cont & 0xC0) != 0x80) {
      ++at;
      return false;
    }
    value = (value << 6) | (cont & 0x3F);
  }
  constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF and
  // UTF-16 surrogates.
  if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return false;
  }
  at += static_cast<std::size_t>(extra) + 1;
  *c = value;
  return true;
}

// Writes the shortest form and does no range check, so it expects a code point up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {

// A UTF-8 target writes every code point. A single-byte target writes '?' for one it has no byte
// for.
void AppendEncoded(std::string& out, char32_t c, CodePage page, int* unmappable) {
  unsigned char b;
  if (page == CodePage::kUtf8) {
    AppendUtf8(out, c);
  } else if (CodePointByte(page, c, &b)) {
    out += static_cast<char>(b);
  } else {
    out += '?';
    if (unmappable) ++*unmappable;
  }
}

}  // namespace

// Single-byte pages never fail. UTF-8 stops at the first bad sequence: badAt gets its start
// offset, and out keeps the code points decoded before it.
bool DecodeText(std::string_view text, CodePage page, std::u32string& out, std::size_t* badAt) {
  out.clear();
  out.reserve(text.size());
  if (page != CodePage::kUtf8) {
    for (char b : text) out += ByteCodePoint(page, static_cast<unsigned char>(b));
    return true;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c;
    if (!DecodeUtf8At(text, i, &c)) {
      if (badAt) *badAt = start;
      return false;
    }
    out += c;
  }
  return true;
}

std::string EncodeText(std::u32string_view text, CodePage page, int* unmappable) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendEncoded(out, c, page, unmappable);
  return out;
}

// Unlike DecodeText, this never stops. Each byte that starts no valid UTF-8 sequence becomes one
// '?' and is counted. "A\xFFB" read as UTF-8 and written as Windows-1252 gives "A?B" and a count
// of one.
std::string ConvertText(std::string_view text, CodePage from, CodePage to, int* unmappable) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    bool ok = true;
    if (from == CodePage::kUtf8) ok = DecodeUtf8At(text, i, &c);
    else c = ByteCodePoint(from, static_cast<unsigned char>(text[i++]));
    if (ok) {
      AppendEncoded(out, c, to, unmappable);
    } else {
      out += '?';
      if (unmappable) ++*unmappable;
    }
  }
  return out;
}

}  // namespace talvera
