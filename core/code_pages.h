// The character sets text files come in: UTF-8, Windows-1252 (what the
// records hold, "ANSI") and the DOS ("OEM") code pages. OEM means CP850,
// the code page of German DOS; files from older English DOS machines in
// CP437 can still be read.
//
// Converting never drops a character silently: one that has no place in
// the target code page is written as "?" and counted, and so is a byte that
// is no UTF-8, so that the caller can report how many were replaced.
#pragma once

#include <string>
#include <string_view>

namespace talvera {

enum class CodePage { kUtf8, kWindows1252, kCp850, kCp437 };

// The code page "OEM" stands for when writing.
inline constexpr CodePage kOemCodePage = CodePage::kCp850;

// German name of the code page for messages ("DOS (CP850)").
const char* CodePageName(CodePage page);

// The code point of one byte of a single-byte code page. The bytes below
// 0x20 are the control characters in every code page; the holes of
// Windows-1252 stand for themselves (U+0081 ...).
char32_t ByteCodePoint(CodePage page, unsigned char byte);
// The byte of `c` in a single-byte code page; false when it has none.
bool CodePointByte(CodePage page, char32_t c, unsigned char* byte);

// Decodes the UTF-8 sequence at text[at] and moves `at` past it. False, with
// `at` moved by one byte, for a byte that starts no well-formed sequence
// (overlong forms, surrogates and code points above U+10FFFF included).
bool DecodeUtf8At(std::string_view text, std::size_t& at, char32_t* c);
void AppendUtf8(std::string& out, char32_t c);

// Decodes a whole text; false (with `badAt` the byte offset) when a UTF-8
// text is not well formed. Single-byte code pages always decode.
bool DecodeText(std::string_view text, CodePage page, std::u32string& out, std::size_t* badAt = nullptr);
// Encodes; a code point without a place in `page` becomes '?' and adds one
// to *unmappable (when given).
std::string EncodeText(std::u32string_view text, CodePage page, int* unmappable = nullptr);

// From one code page to another. A character without a place in `to`, and
// a byte of a UTF-8 text that is not well formed, become '?' and count.
std::string ConvertText(std::string_view text, CodePage from, CodePage to, int* unmappable = nullptr);

}  // namespace talvera
