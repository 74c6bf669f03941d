/*
 * Parses and formats the text forms that the switch file and the listings use for angles, time
 * zones, clock times, integers and zodiac positions. One private digit reader, readDigits,
 * underlies parseAngle, parseClockTime and parseInteger: each advances a shared position through
 * the text and rejects anything left over at the end. parseZone tries Astrolog's zone names first,
 * then strips an "H" prefix and hands the rest to parseAngle with a 24-hour limit. The zodiac
 * formatters go through zodiacPosition, which truncates to whole arc minutes, while formatPlace
 * rounds to the nearest minute.
 */
#include "angles.h"

#include <cmath>
#include <cstdio>

namespace nivor::engine {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads 1 to maxDigits digits at pos; advances pos.
std::optional<int> readDigits(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    // pos is left at the first character not read, so the caller carries on from there. The cap
    // stops the read: "1234" with a cap of 3 gives 123 and leaves pos at the '4'.
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && isDigit(text[pos]) && pos - start < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    // Nothing is returned only when no digit stands at pos. Six digits at most still fit an int.
    if (pos == start)
        return std::nullopt;
    return value;
}

} // namespace

// After the degrees, exactly one of three tails may follow: '.' with a decimal fraction, ':' with
// required minutes and optional seconds, or a direction letter with optional minutes. A direction
// letter may also close either of the first two forms. For example, "93W21" with positive 'W'
// reads 93, sets letterSign to 1 and adds 21/60, giving 93.35.
std::optional<double> parseAngle(std::string_view text, char positive, char negative,
                                 double limit) {
    std::size_t pos = 0;
    int sign = 1;
    bool hadSign = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        sign = text[pos] == '-' ? -1 : 1;
        hadSign = true;
        ++pos;
    }
    auto degrees = readDigits(text, pos, 3);
    if (!degrees)
        return std::nullopt;
    double value = *degrees;
    int letterSign = 0;
    auto readLetter = [&]() -> bool {
        if (pos < text.size()) {
            char c = upper(text[pos]);
            if (c == positive || c == negative) {
                letterSign = c == positive ? 1 : -1;
                ++pos;
                return true;
            }
        }
        return false;
    };
    auto readMinutesSeconds = [&](bool required) -> bool {
        std::size_t before = pos;
        auto minutes = readDigits(text, pos, 2);
        // A missing minute count is acceptable only after a letter, as in "1E". readDigits never
        // moves pos when it reads nothing, so in that case pos still equals before.
        if (!minutes)
            return !required && pos == before;
        if (*minutes > 59)
            return false;
        value += *minutes / 60.0;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            auto seconds = readDigits(text, pos, 2);
            if (!seconds || *seconds > 59)
                return false;
            value += *seconds / 3600.0;
        }
        return true;
    };
    // "93.35" adds 3 × 0.1 and then 5 × 0.01 to 93. A '.' with no digits after it, as in "93.", is
    // rejected.
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        double scale = 0.1;
        while (pos < text.size() && isDigit(text[pos])) {
            value += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        readLetter();
    } else if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readMinutesSeconds(true))
            return std::nullopt;
        readLetter();
    } else if (readLetter()) {
        if (!readMinutesSeconds(false))
            return std::nullopt;
    }
    // Minutes are read as two digits at most, so "93:123" stops after 12 and fails here on the
    // leftover '3'.
    if (pos != text.size())
        return std::nullopt;
    // A text may not carry both a sign and a letter, so "-93W21" is rejected.
    if (letterSign != 0 && hadSign)
        return std::nullopt;
    double result = value * (letterSign != 0 ? letterSign : sign);
    if (std::fabs(result) > limit)
        return std::nullopt;
    return result;
}

namespace {

// Astrolog's zone names in hours west, as its own table gives them.
struct ZoneName {
    const char* name;
    double hoursWest;
};
// Hours west, so zones east of Greenwich are negative. Lookups compare the whole name, so the
// short forms ("C", "CT") match only on their own.
constexpr ZoneName kZoneNames[] = {
    {"HST", 10}, {"HT", 10},  {"H", 10},     {"CAT", 10},  {"AHS", 10},   {"HDT", 9},
    {"AHD", 9},  {"YST", 9},  {"YT", 9},     {"Y", 9},     {"YDT", 8},    {"PST", 8},
    {"PT", 8},   {"P", 8},    {"PDT", 7},    {"PWT", 7},   {"MST", 7},    {"MT", 7},
    {"M", 7},    {"MDT", 6},  {"MWT", 6},    {"CST", 6},   {"CT", 6},     {"C", 6},
    {"CDT", 5},  {"CWT", 5},  {"EST", 5},    {"ET", 5},    {"E", 5},      {"EDT", 4},
    {"EWT", 4},  {"AST", 4},  {"AT", 4},     {"A", 4},     {"ADT", 3},    {"AWT", 3},
    {"BST", 3},  {"BT", 3},   {"B", 3},      {"BDT", 2},   {"WAT", 1},    {"GMT", 0},
    {"GT", 0},   {"G", 0},    {"UTC", 0},    {"UT", 0},    {"U", 0},      {"WET", 0},
    {"CET", -1}, {"EET", -2}, {"UZ3", -4},   {"UZ4", -5},  {"IST", -5.5}, {"IT", -5.5},
    {"I", -5.5}, {"UZ5", -6}, {"NST", -6.5}, {"SST", -7},  {"CCT", -8},   {"JST", -9},
    {"JT", -9},  {"J", -9},   {"SAS", -9.5}, {"GST", -10}, {"UZ1", -11},  {"NZT", -12},
    {"ZT", -12}, {"Z", -12},  {"IDL", -12},
};

// Only the text is folded to upper case, so every name passed in must already be stored in upper
// case.
bool sameLetters(std::string_view text, std::string_view name) {
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != name[i])
            return false;
    return true;
}

} // namespace

// Names are tried first, so the bare "H" and "E" are read as the zones 10 and 5, not as a prefix
// or a direction. "h2e" becomes "2e" and gives -2; "H5W" becomes "5W" and gives 5.
std::optional<double> parseZone(std::string_view text) {
    for (const ZoneName& zone : kZoneNames)
        if (sameLetters(text, zone.name))
            return zone.hoursWest;
    // "H5W": hours 5 west.
    if (text.size() > 1 && upper(text[0]) == 'H' && isDigit(text[1]))
        text.remove_prefix(1);
    return parseAngle(text, 'W', 'E', 24);
}

bool isLocalTimeName(std::string_view text) {
    for (const char* name : {"LMT", "LT", "L", "LAT"})
        if (sameLetters(text, name))
            return true;
    return false;
}

// Hours take one or two digits, while minutes and seconds need exactly two, so "3:7" is rejected.
// Any tail other than "AM" or "PM" in either letter case is also rejected.
std::optional<int> parseClockTime(std::string_view text) {
    std::size_t pos = 0;
    auto hours = readDigits(text, pos, 2);
    if (!hours || pos >= text.size() || text[pos] != ':')
        return std::nullopt;
    ++pos;
    std::size_t minuteStart = pos;
    auto minutes = readDigits(text, pos, 2);
    if (!minutes || pos - minuteStart != 2 || *minutes > 59)
        return std::nullopt;
    int seconds = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        std::size_t secondStart = pos;
        auto s = readDigits(text, pos, 2);
        if (!s || pos - secondStart != 2 || *s > 59)
            return std::nullopt;
        seconds = *s;
    }
    std::string_view rest = text.substr(pos);
    int hour = *hours;
    if (rest.empty()) {
        if (hour > 23)
            return std::nullopt;
    } else {
        if (rest.size() != 2 || upper(rest[1]) != 'M')
            return std::nullopt;
        char mark = upper(rest[0]);
        if ((mark != 'A' && mark != 'P') || hour < 1 || hour > 12)
            return std::nullopt;
        // hour % 12 turns 12 into 0. So "12:00AM" gives 0, "12:30PM" gives 45000 and "3:07PM"
        // gives 15 × 3600 + 420 = 54420.
        hour = hour % 12 + (mark == 'P' ? 12 : 0);
    }
    return hour * 3600 + *minutes * 60 + seconds;
}

std::optional<int> parseInteger(std::string_view text, int low, int high) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // At most six digits are read, so a seven-digit number leaves text unread and is rejected.
    auto value = readDigits(text, pos, 6);
    if (!value || pos != text.size())
        return std::nullopt;
    int result = negative ? -*value : *value;
    if (result < low || result > high)
        return std::nullopt;
    return result;
}

const char* signAbbreviation(int sign) {
    static const char* const names[12] = {"Ari", "Tau", "Gem", "Can", "Leo", "Vir",
                                          "Lib", "Sco", "Sag", "Cap", "Aqu", "Pis"};
    // The double modulo wraps any integer, negatives included: -1 gives "Pis" and 13 gives "Tau".
    return names[((sign % 12) + 12) % 12];
}

const char* signName(int sign) {
    static const char* const names[12] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                          "Leo",         "Virgo",     "Libra",    "Scorpio",
                                          "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
    return names[((sign % 12) + 12) % 12];
}

double normalizeDegrees(double degrees) {
    // fmod keeps the sign of its argument, so -30 gives -30, which is then moved up to 330.
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360.0; that case is mapped to 0 to
    // keep the range [0, 360).
    if (r >= 360.0)
        r = 0.0;
    return r;
}

ZodiacPosition zodiacPosition(double longitude) {
    // Work in whole arc minutes, truncating, so that sign, degree and minute
    // always agree with each other.
    long totalMinutes = static_cast<long>(std::floor(normalizeDegrees(longitude) * 60.0));
    // normalizeDegrees stays below 360, but multiplying by 60 can round up to 21600, which would
    // make the sign 12. For example, 196.29 gives 11777 minutes: sign 6 (Libra), 196 % 30 = 16
    // degrees and 17 minutes, so "16Lib17".
    if (totalMinutes >= 360L * 60)
        totalMinutes = 360L * 60 - 1;
    return {static_cast<int>(totalMinutes / (30 * 60)), static_cast<int>((totalMinutes / 60) % 30),
            static_cast<int>(totalMinutes % 60)};
}

std::string formatZodiac(double longitude) {
    const ZodiacPosition z = zodiacPosition(longitude);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%2d%s%02d", z.degrees, signAbbreviation(z.sign),
                  z.minutes);
    return buffer;
}

std::string formatSignedDegreesMinutes(double degrees) {
    // The sign is written as '-' only when at least one whole minute remains, so -0.001 prints
    // "+00:00'" rather than "-00:00'".
    long totalMinutes = static_cast<long>(std::fabs(degrees) * 60.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld'",
                  degrees < 0 && totalMinutes > 0 ? '-' : '+', totalMinutes / 60,
                  totalMinutes % 60);
    return buffer;
}

std::string formatPlace(double degrees, char positive, char negative) {
    // For example, -93.35 with 'E' and 'W' gives 5601 minutes, printed as "93W21". The letter
    // follows the sign of the input, not of the rounded value.
    long totalMinutes = std::lround(std::fabs(degrees) * 60.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%ld%c%02ld", totalMinutes / 60,
                  degrees < 0 ? negative : positive, totalMinutes % 60);
    return buffer;
}

} // namespace nivor::engine
