#include "metafile/metafile_text.h"

#include "platform/utf8_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nivor {

namespace {

// A Windows-1252 byte as UTF-16 (the one table is the platform's; its five
// undefined bytes stand for themselves).
char16_t FromWin1252(unsigned char byte) {
    return static_cast<char16_t>(Win1252CodePoint(byte));
}

// The Symbol font from 20 to FE hex; 0 where the byte keeps its Latin meaning.
constexpr std::array<char16_t, 0xDF> kSymbol = {
    // 20
    0, 0, 0x2200, 0, 0x2203, 0, 0, 0x220B, 0, 0, 0x2217, 0, 0, 0x2212, 0, 0,
    // 30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0,
    0x2234, 0, 0x22A5, 0,
    // 60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0, 0, 0,
    0x223C, 0,
    // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // A0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // B0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // C0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // D0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // E0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // F0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD};

// A byte of a symbol font and what it stands for.
template <class Text> struct Glyph {
    unsigned char byte;
    Text text;
};

// What `byte` stands for in `glyphs`, or `none`.
template <class Text, std::size_t N>
constexpr Text GlyphOf(const Glyph<Text> (&glyphs)[N], unsigned char byte, Text none) {
    for (const Glyph<Text>& glyph : glyphs) {
        if (glyph.byte == byte) {
            return glyph.text;
        }
    }
    return none;
}

// The Wingdings shapes beside the signs.
constexpr Glyph<char16_t> kWingdings[] = {
    {0x6C, 0x25CF}, // black circle
    {0x6E, 0x25A0}, // black square
    {0x6F, 0x25A1}, // white square
    {0x75, 0x25C6}, // black diamond
    {0x9F, 0x2022}, // bullet
    {0xA1, 0x25CB}, // white circle
    {0xAB, 0x2605}, // black star
};

char16_t FromWingdings(unsigned char byte) {
    if (byte >= 0x5E && byte <= 0x69) {
        return static_cast<char16_t>(0x2648 + (byte - 0x5E)); // Aries to Pisces
    }
    return GlyphOf(kWingdings, byte, char16_t{0});
}

// The Astro font's glyphs outside its runs of planets and signs.
constexpr Glyph<std::u16string_view> kAstroGlyphs[] = {
    {';', u"\u2641"},  // Earth
    {'t', u"\u26B7"},  // Chiron
    {'<', u"\u260A"},  // North Node
    {'>', u"\u260B"},  // South Node
    {0x82, u"\u26B8"}, // Lilith (Black Moon)
    {'?', u"\u2297"},  // Part of Fortune
    {'a', u"Asc"},     {'b', u"MC"}, {'c', u"IC"},
};

// Astrolog's "Astro" font, by Astrolog's own table of its glyphs: the bodies
// Earth ";", Sun "Q", Moon "R", Mercury to Pluto "S" to "Z", Chiron "t", the
// North and South Node "<" and ">", Lilith 0x82 and the Part of Fortune "?";
// the Ascendant "a", Midheaven "b" and IC "c", which have no Unicode symbol
// and are drawn as their short names; the signs Aries to Pisces "A" to "L".
// Empty for any other byte, which then shows as its own letter (Ceres,
// Pallas, Juno and Vesta have no glyph: Astrolog draws them with lines).
std::u16string_view FromAstro(unsigned char byte) {
    static constexpr std::array<char16_t, 10> kPlanets = {
        0x2609, // Sun
        0x263D, // Moon (first quarter, the usual astrological glyph)
        0x263F, // Mercury
        0x2640, // Venus
        0x2642, // Mars
        0x2643, // Jupiter
        0x2644, // Saturn
        0x2645, // Uranus
        0x2646, // Neptune
        0x2647, // Pluto
    };
    static constexpr std::array<char16_t, 12> kSigns = {0x2648, 0x2649, 0x264A, 0x264B,
                                                        0x264C, 0x264D, 0x264E, 0x264F,
                                                        0x2650, 0x2651, 0x2652, 0x2653};
    if (byte >= 'Q' && byte <= 'Z') {
        return {&kPlanets[byte - 'Q'], 1};
    }
    if (byte >= 'A' && byte <= 'L') {
        return {&kSigns[byte - 'A'], 1};
    }
    return GlyphOf(kAstroGlyphs, byte, std::u16string_view());
}

// The byte a symbol font's character came from when a reader took it as
// Windows-1252 (0x82 read as U+201A); 0 when it is no such character.
unsigned char SymbolFontByte(char16_t c) {
    const char byte = Win1252Byte(static_cast<char32_t>(c));
    return byte == '?' ? 0 : static_cast<unsigned char>(byte);
}

bool SameFace(std::u16string_view face, std::u16string_view name) {
    if (face.size() != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < face.size(); ++i) {
        char16_t a = face[i];
        char16_t b = name[i];
        if (a >= u'A' && a <= u'Z') {
            a = static_cast<char16_t>(a - u'A' + u'a');
        }
        if (b >= u'A' && b <= u'Z') {
            b = static_cast<char16_t>(b - u'A' + u'a');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

} // namespace

std::u16string Win1252ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char c : text) {
        result.push_back(FromWin1252(static_cast<unsigned char>(c)));
    }
    return result;
}

std::u16string SymbolFallbackText(std::u16string_view face, std::u16string_view text) {
    const bool symbol = SameFace(face, u"Symbol");
    const bool wingdings = SameFace(face, u"Wingdings");
    const bool astro = SameFace(face, u"Astro");
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c >= 0xF020 && c <= 0xF0FF) {
            c = static_cast<char16_t>(c - 0xF000);
        }
        if (c > 0xFF && (symbol || wingdings || astro) && SymbolFontByte(c) != 0) {
            c = SymbolFontByte(c);
        }
        if (c > 0xFF) {
            result.push_back(c);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (astro) {
            const std::u16string_view glyph = FromAstro(byte);
            if (!glyph.empty()) {
                result += glyph;
                continue;
            }
        }
        char16_t mapped = 0;
        if (symbol && byte >= 0x20 && byte < 0x20 + kSymbol.size()) {
            mapped = kSymbol[byte - 0x20];
        } else if (wingdings) {
            mapped = FromWingdings(byte);
        }
        result.push_back(mapped != 0 ? mapped : FromWin1252(byte));
    }
    return result;
}

bool IsSymbolFace(std::u16string_view face) {
    return SameFace(face, u"Symbol") || SameFace(face, u"Wingdings") || SameFace(face, u"Astro");
}

} // namespace nivor
