#include "calc/time_zone.h"

#include "platform/date_text.h"
#include "platform/datetime.h"
#include "platform/error.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace nivor {

namespace {

char LowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerLetter(x) == LowerLetter(y);
           });
}

// The engine's zone names with their hours west of Greenwich, as Astrolog's
// own table gives them; a daylight name ("CDT") already holds its summer hour.
struct EngineZoneName {
    const char* name;
    double hoursWest;
};
constexpr EngineZoneName kEngineZoneNames[] = {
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

// Digits at `pos` (at most `most`), as a number; nothing when there are none.
std::optional<int> Digits(const std::string& text, std::size_t& pos, std::size_t most) {
    int value = 0;
    std::size_t count = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && count < most) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return value;
}

// Minutes (two digits, below 60) and optional ":SS" seconds at `pos`, in
// seconds.
std::optional<int> MinutesAndSeconds(const std::string& text, std::size_t& pos) {
    const std::size_t start = pos;
    const std::optional<int> minutes = Digits(text, pos, 2);
    if (!minutes || pos - start != 2 || *minutes > 59) {
        return std::nullopt;
    }
    int seconds = *minutes * 60;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        const std::size_t at = pos;
        const std::optional<int> more = Digits(text, pos, 2);
        if (!more || pos - at != 2 || *more > 59) {
            return std::nullopt;
        }
        seconds += *more;
    }
    return seconds;
}

// Hours west in the number forms, in seconds (west positive).
std::optional<int> HoursWestSeconds(const std::string& text) {
    std::size_t pos = 0;
    if (text.size() > 1 && (text[0] == 'H' || text[0] == 'h') && text[1] >= '0' && text[1] <= '9') {
        ++pos; // "H5W": hours 5 west
    }
    int sign = 1;
    bool hadSign = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        sign = text[pos] == '-' ? -1 : 1;
        hadSign = true;
        ++pos;
    }
    const std::optional<int> hours = Digits(text, pos, 3);
    if (!hours) {
        return std::nullopt;
    }
    long long seconds = *hours * 3600LL;
    int letter = 0; // 1 west, -1 east
    const auto readLetter = [&] {
        if (pos < text.size()) {
            const char c = LowerLetter(text[pos]);
            if (c == 'w' || c == 'e') {
                letter = c == 'w' ? 1 : -1;
                ++pos;
                return true;
            }
        }
        return false;
    };
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        double fraction = 0;
        double scale = 0.1;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
        seconds += static_cast<long long>(fraction * 3600 + 0.5);
        readLetter();
    } else if (pos < text.size() && text[pos] == ':') {
        ++pos;
        const std::optional<int> rest = MinutesAndSeconds(text, pos);
        if (!rest) {
            return std::nullopt;
        }
        seconds += *rest;
        readLetter();
    } else if (readLetter() && pos < text.size()) {
        const std::optional<int> rest = MinutesAndSeconds(text, pos);
        if (!rest) {
            return std::nullopt;
        }
        seconds += *rest;
    }
    if (pos != text.size() || (letter != 0 && hadSign) || seconds > 24 * 3600) {
        return std::nullopt;
    }
    return static_cast<int>(seconds) * (letter != 0 ? letter : sign);
}

} // namespace

bool IsZoneName(const std::string& zone) {
    return zone.find('/') != std::string::npos || SameLetters(zone, "UTC");
}

std::optional<int> EngineZoneSecondsEast(const std::string& zone) {
    for (const EngineZoneName& named : kEngineZoneNames) {
        if (SameLetters(zone, named.name)) {
            return static_cast<int>(-named.hoursWest * 3600);
        }
    }
    const std::optional<int> west = HoursWestSeconds(zone);
    if (!west) {
        return std::nullopt;
    }
    return -*west;
}

bool IsLocalTimeZoneName(const std::string& zone) {
    return SameLetters(zone, "LMT") || SameLetters(zone, "LT") || SameLetters(zone, "L") ||
           SameLetters(zone, "LAT");
}

std::string OffsetSwitchText(int secondsEast) {
    // Hours west is the negated offset east; round the magnitude to minutes.
    const int westSeconds = -secondsEast;
    const int minutes = (std::abs(westSeconds) + 30) / 60;
    std::string text = (westSeconds < 0 && minutes != 0) ? "-" : "";
    text += std::to_string(minutes / 60);
    if (minutes % 60 != 0) {
        const int rest = minutes % 60;
        text += (rest < 10 ? ":0" : ":") + std::to_string(rest);
    }
    return text;
}

LocalClock ClockOf(const ChartMoment& moment) {
    int hour = moment.Hour % 12;
    if (moment.Meridiem == "PM") {
        hour += 12;
    }
    return LocalClock{moment.Year, moment.Month, moment.Day, hour, moment.Minute};
}

int NamedZoneOffset(const ChartMoment& moment, const ZoneRules& rules, GapRule gapRule,
                    const FormatSettings& format) {
    const std::optional<std::string> name = rules.CanonicalName(moment.Zone);
    if (!name) {
        throw Error(FormatMessage("Unknown time zone: '%s'", moment.Zone));
    }
    const LocalClock clock = ClockOf(moment);
    const LocalOffset offset = rules.OffsetAtLocal(*name, clock);
    if (offset.Kind == LocalTimeKind::Gap && gapRule == GapRule::Refuse) {
        DateTime date = 0;
        DateTime time = 0;
        TryEncodeDate(clock.Year, clock.Month, clock.Day, date);
        TryEncodeTime(clock.Hour, clock.Minute, 0, 0, time);
        throw Error(ShortTimeText(time, format) + " does not exist in " + *name + " on " +
                    ShortDateText(date, format) + " (the clocks go forward)");
    }
    return offset.SecondsEast;
}

EngineMoment ResolveZone(const ChartMoment& moment, const ZoneRules* rules, GapRule gapRule,
                         const FormatSettings& format) {
    EngineMoment engine{moment, false};
    if (rules == nullptr || !IsZoneName(moment.Zone)) {
        return engine;
    }
    engine.Moment.Zone = OffsetSwitchText(NamedZoneOffset(moment, *rules, gapRule, format));
    engine.StandardTimeOnly = true;
    return engine;
}

} // namespace nivor
