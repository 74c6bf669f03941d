/*
 * Computes the start times of the 12 day and 12 night planetary hours from sunrise, sunset and the
 * next sunrise, and gives each hour its ruler. It also renders hours, Sun and Moon times and day
 * lengths as text lines. HourStarts splits each half into twelfths rounded by RoundToReal48.
 * MakeHours turns those starts into 24 PlanetaryHour entries, each ending at the next start. The
 * list functions format them with ShortTimeText and RulerName.
 */
#include "hours/hours_table.h"

#include "hours/rulers.h"
#include "platform/date_format.h"
#include "platform/date_text.h"

#include <cmath>

namespace nivor {

namespace {

// The number of significand bits RoundToReal48 keeps, counting the leading bit of the frexp
// fraction.
constexpr int kReal48SignificandBits = 40;
constexpr int kReal48MinExponent = -128; // smallest magnitude 2^-128

// One twelfth of a span, rounded as a 6-byte real: the span times the
// reciprocal of 12, both in extended precision.
long double HourLength(DateTime from, DateTime to) {
    const long double twelfth = 1.0L / 12.0L;
    return RoundToReal48((static_cast<long double>(to) - static_cast<long double>(from)) * twelfth);
}

} // namespace

long double RoundToReal48(long double value) {
    // Zero, the infinities and NaN are returned as they are, since they have no usable frexp
    // exponent.
    if (value == 0.0L || !std::isfinite(value))
        return value;
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent); // 0.5 <= |fraction| < 1
    // exponent - 1 is the power of two of the value's leading bit, and a value below 2^-128
    // becomes zero.
    if (exponent - 1 < kReal48MinExponent)
        return 0.0L;
    // Scaling the fraction by 2^40 and rounding to an integer under the current rounding mode
    // keeps 40 significant bits. For a fraction of 0.75 the scaled value is already whole and
    // comes back unchanged.
    const long double significand = std::nearbyint(std::ldexp(fraction, kReal48SignificandBits));
    return std::ldexp(significand, exponent - kReal48SignificandBits);
}

HourStartTimes HourStarts(DateTime sunRise, DateTime sunSet, DateTime nextSunRise) {
    const long double dayHour = HourLength(sunRise, sunSet);
    const long double nightHour = HourLength(sunSet, nextSunRise);
    HourStartTimes starts;
    for (int k = 0; k < kHoursPerHalf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Each start is sunrise plus k whole hour lengths rather than a running sum, so rounding
        // does not accumulate; k = 0 gives sunrise itself.
        starts.Day[i] = static_cast<DateTime>(static_cast<long double>(sunRise) + k * dayHour);
        starts.Night[i] = static_cast<DateTime>(static_cast<long double>(sunSet) + k * nightHour);
    }
    return starts;
}

std::vector<PlanetaryHour> MakeHours(const HourStartTimes& starts, DateTime sunSet,
                                     DateTime nextSunRise, int weekday) {
    const int first = FirstRulerOfWeekday(weekday);
    std::vector<PlanetaryHour> hours;
    hours.reserve(2 * kHoursPerHalf);
    const auto half = [&](const std::array<DateTime, kHoursPerHalf>& halfStarts, DateTime end,
                          bool night) {
        for (std::size_t k = 0; k < halfStarts.size(); ++k) {
            PlanetaryHour hour;
            hour.Start = halfStarts[k];
            // The last hour of a half ends exactly at sunset or the next sunrise, not at its start
            // plus a twelfth.
            hour.End = k + 1 < halfStarts.size() ? halfStarts[k + 1] : end;
            // hours.size() + 1 numbers the hours 1 to 24 across both halves, so the night's first
            // hour is the day's 13th.
            hour.Ruler = RulerOfHour(first, static_cast<int>(hours.size()) + 1);
            hour.Night = night;
            hours.push_back(hour);
        }
    };
    half(starts.Day, sunSet, false);
    half(starts.Night, nextSunRise, true);
    return hours;
}

std::vector<std::string> HoursListLines(const std::vector<PlanetaryHour>& hours,
                                        const FormatSettings& format) {
    std::vector<std::string> lines;
    lines.reserve(hours.size() + 3);
    lines.emplace_back("Sunrise ");
    bool night = false;
    for (const PlanetaryHour& hour : hours) {
        // The blank line and the Sunset heading go in once, before the first night hour; a list
        // with no night hours has neither.
        if (hour.Night && !night) {
            night = true;
            lines.emplace_back(" ");
            lines.emplace_back("Sunset ");
        }
        lines.push_back(ShortTimeText(hour.Start, format) + " " + RulerName(hour.Ruler));
    }
    return lines;
}

std::string NoEventTime(const FormatSettings& format) {
    // The format's own time separator is used, so the dashes read like the times shown in the
    // other lines.
    return std::string("--") + format.TimeSeparator + "--";
}

std::vector<std::string> SunMoonLines(const RiseSetTimes& times, const FormatSettings& format) {
    const auto line = [&format](const char* label, const std::optional<DateTime>& value) {
        return std::string(label) + (value ? ShortTimeText(*value, format) : NoEventTime(format));
    };
    return {
        line("Sun   Nadir ", times.SunNadir),
        line("Sun    Rise ", times.SunRise),
        line("Sun  Zenith ", times.SunZenith),
        line("Sun     Set ", times.SunSet),
        " ",
        line("Moon  Nadir ", times.MoonNadir),
        line("Moon   Rise ", times.MoonRise),
        line("Moon Zenith ", times.MoonZenith),
        line("Moon    Set ", times.MoonSet),
    };
}

std::string HoursStatusText(DateTime sunRise, DateTime sunSet, DateTime nextSunRise,
                            const FormatSettings& format) {
    // Light is sunset minus sunrise and darkness the next sunrise minus sunset, both spans in days
    // handed to DurationText.
    return "Hours of Light " + DurationText(sunSet - sunRise, format) + "  Hours of Darkness " +
           DurationText(nextSunRise - sunSet, format);
}

} // namespace nivor
