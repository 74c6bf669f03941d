#pragma once

#include <string>
#include <string_view>

namespace nivor {

// Single-byte Windows-1252 text as UTF-16 (the five unassigned bytes keep
// their own values, as Windows converts them).
std::u16string Win1252ToUtf16(std::string_view text);

// Text in a symbol font, as a metafile stores it (the byte values 20 to FF
// hex, or the same in the private-use range F020 to F0FF), turned into
// readable characters for a machine that lacks the font `face`: the Symbol
// font's Greek letters and signs, the Wingdings zodiac signs and shapes, and
// the bodies and signs of Astrolog's "Astro" font (by Astrolog's table of
// its glyphs) become their Unicode characters, the Ascendant, Midheaven and
// IC their short names "Asc", "MC", "IC"; anything else shows as the
// Windows-1252 character of its byte (a letter the map does not know stays
// that letter rather than become a wrong symbol).
std::u16string SymbolFallbackText(std::u16string_view face, std::u16string_view text);

// Whether `face` (in any letter case) is one of the symbol fonts that
// SymbolFallbackText knows, whose letters stand for symbols whatever
// character set a file names with it.
bool IsSymbolFace(std::u16string_view face);

} // namespace nivor
