/*
 * Checks conversion between the DOS code pages CP850 and CP437, Windows-1252 and UTF-8.
 * ConvertText turns text from one page into another. A character the target cannot hold becomes
 * '?' and is added to the optional lost counter. ByteCodePoint and CodePointByte map single bytes
 * to code points and back. DecodeText decodes into UTF-32 and reports the offset where decoding
 * failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/code_pages.h"

using namespace talvera;

namespace {

// Builds a string from byte values so the tables can list bytes above 0x7F without narrowing char
// literals.
std::string Bytes(std::initializer_list<unsigned char> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(CodePages, GermanLettersInTheDosCodePages) {
  struct Case {
    const char* name;
    CodePage page;
    std::string bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {"umlauts CP850", CodePage::kCp850, Bytes({0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1}), "ÄÖÜäöüß"},
      {"umlauts CP437", CodePage::kCp437, Bytes({0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1}), "ÄÖÜäöüß"},
      {"paragraph and degree CP850", CodePage::kCp850, Bytes({0xF5, 0x20, 0xF8}), "§ °"},
      {"0x9B differs: CP850 ø", CodePage::kCp850, Bytes({0x9B}), "ø"},
      {"0x9B differs: CP437 ¢", CodePage::kCp437, Bytes({0x9B}), "¢"},
      {"ASCII unchanged", CodePage::kCp850, "Miete 1000;8400", "Miete 1000;8400"},
  };
  for (const Case& c : cases) {
    int lost = 0;
    // lost starts at zero for each case and must stay zero, because every listed character has a
    // place in UTF-8.
    EXPECT_EQ(ConvertText(c.bytes, c.page, CodePage::kUtf8, &lost), c.utf8) << c.name;
    EXPECT_EQ(lost, 0) << c.name;
    // Written back, the same bytes (CP850 is what OEM is written as).
    if (c.page == kOemCodePage) {
      EXPECT_EQ(ConvertText(c.utf8, CodePage::kUtf8, c.page, &lost), c.bytes) << c.name;
    }
    // Converting through Windows-1252 and back must return the original bytes for every case; this
    // call passes no lost counter.
    EXPECT_EQ(ConvertText(ConvertText(c.bytes, c.page, CodePage::kWindows1252), CodePage::kWindows1252, c.page),
              c.bytes)
        << c.name;
  }
}

TEST(CodePages, CharacterWithoutPlaceIsQuestionMarkAndCounted) {
  struct Case {
    const char* name;
    std::string text;
    CodePage from, to;
    std::string expected;
    int lost;
  };
  // In the first case four characters have no place in CP850 and become '?', while the last letter
  // survives as one byte, so lost must be 4.
  const Case cases[] = {
      {"euro and typographic quotes to OEM", "5 € „netto“ – ß", CodePage::kUtf8, CodePage::kCp850,
       "5 ? ?netto? ? " + Bytes({0xE1}), 4},
      {"the same from Windows-1252", Bytes({'5', ' ', 0x80, ' ', 0x84, 'n', 0x93, ' ', 0x96}),
       CodePage::kWindows1252, CodePage::kCp850, "5 ? ?n? ?", 4},
      {"box drawing to Windows-1252", Bytes({0xC9, 0xCD, 0xBB, 'A'}), CodePage::kCp850,
       CodePage::kWindows1252, "???A", 3},
      {"Greek of CP437 to Windows-1252", Bytes({0xE0, 0xE1, 0xE3}), CodePage::kCp437, CodePage::kWindows1252,
       "?" + Bytes({0xDF}) + "?", 2},
      {"outside the BMP to Windows-1252", "a😀b", CodePage::kUtf8, CodePage::kWindows1252, "a?b", 1},
      {"outside the BMP stays in UTF-8", "a😀b", CodePage::kUtf8, CodePage::kUtf8, "a😀b", 0},
      {"bytes that are no UTF-8", Bytes({'a', 0xE4, 'b', 0xC0, 0xAF}), CodePage::kUtf8,
       CodePage::kWindows1252, "a?b??", 3},
  };
  for (const Case& c : cases) {
    int lost = 0;
    EXPECT_EQ(ConvertText(c.text, c.from, c.to, &lost), c.expected) << c.name;
    EXPECT_EQ(lost, c.lost) << c.name;
  }
}

// Every character of the upper half that Windows-1252 knows goes there and
// back unchanged; the rest (box drawing, Greek, ...) is counted.
TEST(CodePages, WholeUpperHalfOfTheDosCodePages) {
  for (auto [page, withoutPlace] : {std::pair{CodePage::kCp850, 31}, std::pair{CodePage::kCp437, 74}}) {
    std::string upper;
    for (int b = 0x80; b <= 0xFF; ++b) upper += static_cast<char>(b);
    int lost = 0;
    std::string ansi = ConvertText(upper, page, CodePage::kWindows1252, &lost);
    EXPECT_EQ(lost, withoutPlace) << CodePageName(page);
    for (int i = 0; i < 128; ++i) {
      if (ansi[i] == '?') continue;
      unsigned char back = 0;
      // Each byte that reached Windows-1252 is mapped to its code point and back into the DOS
      // page, and must land at its own position 0x80 + i.
      ASSERT_TRUE(CodePointByte(page, ByteCodePoint(CodePage::kWindows1252, static_cast<unsigned char>(ansi[i])), &back));
      EXPECT_EQ(back, 0x80 + i) << CodePageName(page);
    }
  }
}

TEST(CodePages, MalformedUtf8IsRefusedByTheDecoder) {
  const std::pair<const char*, std::string> cases[] = {
      {"overlong slash", Bytes({0xC0, 0xAF})},
      {"overlong three bytes", Bytes({0xE0, 0x80, 0xAF})},
      {"surrogate", Bytes({0xED, 0xA0, 0x80})},
      {"above U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80})},
      {"cut sequence", Bytes({0xE2, 0x82})},
      {"lone continuation", Bytes({0x80})},
  };
  for (const auto& [name, text] : cases) {
    std::u32string out;
    std::size_t badAt = 99;
    EXPECT_FALSE(DecodeText("ok " + text, CodePage::kUtf8, out, &badAt)) << name;
    // The prefix "ok " is three bytes long, so badAt must be overwritten from 99 to 3, the offset
    // of the first byte of the malformed sequence.
    EXPECT_EQ(badAt, 3u) << name;
  }
  std::u32string out;
  // Valid input decodes completely, including a character outside the BMP; here the badAt pointer
  // is left out.
  EXPECT_TRUE(DecodeText("€😀", CodePage::kUtf8, out));
  EXPECT_EQ(out, U"€😀");
}

}  // namespace
