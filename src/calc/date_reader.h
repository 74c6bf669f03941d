#pragma once

#include "platform/error.h"

#include <string>

namespace nivor {

// What a written Thelemic date says: the year count and whichever of the
// Sun's place, the Moon's place and the weekday it names.
struct BodyPattern {
    int Sign = -1;   // 0 Aries to 11 Pisces; -1 when the body is not named
    int Degree = -1; // 0 to 29; -1 when the text gives the sign alone
    bool Named() const { return Sign >= 0; }
};

struct DatePattern {
    int YearCount = 0;  // years since 20 March 1904 (the count "Anno IVxx" names)
    BodyPattern Sol;
    BodyPattern Luna;
    int Weekday = 0;    // 1 Sunday to 7 Saturday; 0 when not named
};

// A written date Nivor cannot read. The message is UTF-8 (it quotes the text,
// which may hold symbols) and names the part: "'Sol 31° Aries': a degree is
// 0–29".
class DateTextError : public Error {
public:
    using Error::Error;
};

// Reads a Thelemic date as Nivor writes it under every format option ("An",
// "Anno" or no word before the year; "IVv" and "iv5" numerals; signs with or
// without degrees; one, two or three lines; Sol, Luna and the signs as
// symbols, with or without U+FE0E) and as people write it by hand: "Sol in
// 12° Aries", "☉ in 12° ♈", "A.N. IVxx", a Latin or English weekday ("Dies
// Solis", "Sunday"), three-letter signs ("Tau"), any letter case, extra blanks
// and commas. `utf8` is UTF-8; the degree sign and "æ" may also come as the
// single Windows-1252 bytes. Sol, Luna and the weekday may stand in any order
// after the year, each at most once, and each may be left out. Whatever
// follows them is taken as the civil date and ignored when it holds "e.v.",
// begins with a digit or with a month's or a weekday's English name;
// anything else raises DateTextError, as does a text without a year or with a
// part that cannot be read.
DatePattern ReadThelemicDate(const std::string& utf8);

// The sign's English name, 0 "Aries" to 11 "Pisces".
const char* SignNameAt(int sign);

// How a body's place reads in a sentence: "at 6° Taurus" or "in Taurus".
std::string PlacePhrase(const BodyPattern& body);

} // namespace nivor
