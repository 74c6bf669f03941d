#pragma once

#include <string>
#include <string_view>

namespace nivor {

// Windows-1252, the single-byte text of the program's core, against Unicode.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the control character of the same value.
char32_t Win1252CodePoint(unsigned char byte);
// The byte of a code point, '?' for one outside the code page.
char Win1252Byte(char32_t codePoint);

// Single-byte Windows-1252 text as UTF-8.
std::string Win1252ToUtf8(const std::string& text);

// UTF-8 text as Windows-1252; characters outside the code page, and bytes
// that are not UTF-8, become '?'.
std::string Utf8ToWin1252(const std::string& text);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(const std::string& text);

// Whether `text` holds a byte of 0x80 or above.
bool HasNonAscii(const std::string& text);

// `text` with the ASCII capitals A to Z made small; every other byte stays
// (for comparing names such as zone names without regard to case).
std::string AsciiLower(std::string text);

// The UTF-8 byte order mark, EF BB BF.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// `utf8` with every control character shown as "\xHH" (C0 controls, DEL and
// the C1 controls U+0080 to U+009F, which a terminal may take for commands),
// for messages that echo what a user, a file or a program gave.
std::string EscapeControlCharacters(const std::string& utf8);

} // namespace nivor
