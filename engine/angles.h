#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nivor::engine {

// Reads an angle or an hour count as the switch file writes it: "93W21"
// (degrees, a direction letter, minutes), "93:21W", "93:21:30", "93.35",
// "-93.35", "1E", "5:30". `positive` and `negative` are the direction letters
// (upper case; lower case is accepted too) that give the value's sign; a plain
// number keeps its own sign. Minutes and seconds run from 0 to 59 and the
// absolute value may not pass `limit`. Returns nothing for any other text.
std::optional<double> parseAngle(std::string_view text, char positive, char negative, double limit);

// A time zone as the "-qb" switch gives it, in hours west of Greenwich: an
// hour count as parseAngle reads it ('W' west, 'E' east, at most 24 hours:
// "6", "-5.5", "5:30", "5E30"), the same after an "H" ("H5W", "h2e"), or one
// of Astrolog's zone names in any letter case ("CET" is -1, "CST" 6, "CDT" 5:
// a daylight name holds its summer hour). Nothing for any other text,
// the local-time names included (isLocalTimeName).
std::optional<double> parseZone(std::string_view text);

// Whether `text` is one of Astrolog's local-time zone names: local mean time
// ("LMT", "LT", "L") or local apparent time ("LAT"), in any letter case.
bool isLocalTimeName(std::string_view text);

// Clock time "15:07", "3:07PM", "12:00am", optionally with seconds
// ("15:07:30"). The 12-hour form needs hours 1 to 12 ("12:00AM" is midnight);
// the 24-hour form hours 0 to 23. Returns seconds since midnight.
std::optional<int> parseClockTime(std::string_view text);

// A whole decimal number with an optional sign, within [low, high].
std::optional<int> parseInteger(std::string_view text, int low, int high);

// Three-letter sign names, Aries first.
const char* signAbbreviation(int sign);
const char* signName(int sign);

// Degrees (any real number) reduced to [0, 360).
double normalizeDegrees(double degrees);

// A zodiac position in whole arc minutes, truncated, never rounded: the sign
// (0 = Aries to 11), whole degrees within it (0 to 29) and minutes (0 to 59).
// A position a hair below a sign boundary stays in the lower sign.
struct ZodiacPosition {
    int sign;
    int degrees;
    int minutes;
};
ZodiacPosition zodiacPosition(double longitude);

// The same as text: "16Lib17" (two characters of whole degrees within the
// sign, blank-padded, the sign, two digits of minutes).
std::string formatZodiac(double longitude);

// Degrees and minutes of a signed angle, truncated toward zero: "+05:08'"
// (sign, two-digit degrees, minutes) for latitudes.
std::string formatSignedDegreesMinutes(double degrees);

// "93W21" / "45N05" for a place: whole degrees, the direction letter and two
// digits of minutes, rounded to the nearest minute.
std::string formatPlace(double degrees, char positive, char negative);

} // namespace nivor::engine
