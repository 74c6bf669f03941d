#pragma once

#include <string>
#include <string_view>

namespace nivor {

// Single-byte Windows-1252 text as UTF-16 (the five unassigned bytes keep
// their own values, as Windows converts them).
std::u16string Win1252ToUtf16(std::string_view text);

// Text in a symbol character set, as a metafile stores it (the byte values
// 20 to FF hex, or the same in the private-use range F020 to F0FF), turned
// into readable characters for a machine that lacks the font `face`: the
// Symbol font's Greek letters and signs and the Wingdings zodiac signs and
// shapes become their Unicode characters; anything else shows as the
// Windows-1252 character of its byte.
std::u16string SymbolFallbackText(std::u16string_view face, std::u16string_view text);

} // namespace nivor
