#include "calc/time_zone.h"

#include "platform/date_text.h"
#include "platform/datetime.h"
#include "platform/error.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace nivor {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char LowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A compiled zone file: a regular file that begins with "TZif".
bool IsZoneFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::string_view(magic, 4) == "TZif" &&
           std::filesystem::is_regular_file(path);
}

// The zone names at the top of `folder` ("UTC", "EST", "CST6CDT"), read once.
std::vector<std::string> TopLevelZoneNames(const std::string& folder) {
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>> known;
    const std::lock_guard<std::mutex> hold(mutex);
    const auto found = known.find(folder);
    if (found != known.end()) {
        return found->second;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && IsLetter(name.front()) && IsZoneFile(it->path().string())) {
            names.push_back(name);
        }
    }
    known.emplace(folder, names);
    return names;
}

} // namespace

bool IsZoneName(const std::string& zone, const std::string& folder) {
    if (zone.find('/') != std::string::npos) {
        return true;
    }
    if (zone.empty() || !IsLetter(zone.front())) {
        return false;
    }
    for (const std::string& name : TopLevelZoneNames(folder)) {
        if (name.size() == zone.size() &&
            std::equal(name.begin(), name.end(), zone.begin(),
                       [](char a, char b) { return LowerLetter(a) == LowerLetter(b); })) {
            return true;
        }
    }
    return false;
}

std::optional<int> NumberZoneSecondsEast(const std::string& zone) {
    std::size_t pos = 0;
    int sign = 1;
    if (pos < zone.size() && (zone[pos] == '-' || zone[pos] == '+')) {
        sign = zone[pos] == '-' ? -1 : 1;
        ++pos;
    }
    const auto digits = [&](int& value, std::size_t& count) {
        value = 0;
        count = 0;
        while (pos < zone.size() && zone[pos] >= '0' && zone[pos] <= '9' && count < 6) {
            value = value * 10 + (zone[pos] - '0');
            ++pos;
            ++count;
        }
    };
    int hours = 0;
    std::size_t count = 0;
    digits(hours, count);
    if (count == 0) {
        return std::nullopt;
    }
    int westSeconds = hours * 3600;
    if (pos < zone.size() && (zone[pos] == ':' || zone[pos] == '.')) {
        const bool minutes = zone[pos] == ':';
        ++pos;
        int part = 0;
        digits(part, count);
        if (count == 0 || (minutes && (count != 2 || part > 59))) {
            return std::nullopt;
        }
        if (minutes) {
            westSeconds += part * 60;
        } else {
            double fraction = part;
            for (std::size_t i = 0; i < count; ++i) {
                fraction /= 10;
            }
            westSeconds += static_cast<int>(fraction * 3600 + 0.5);
        }
    }
    if (pos < zone.size() &&
        (zone[pos] == 'E' || zone[pos] == 'e' || zone[pos] == 'W' || zone[pos] == 'w')) {
        if (zone[pos] == 'E' || zone[pos] == 'e') {
            sign = -sign;
        }
        ++pos;
    }
    if (pos != zone.size() || westSeconds > 24 * 3600) {
        return std::nullopt;
    }
    return -sign * westSeconds;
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
