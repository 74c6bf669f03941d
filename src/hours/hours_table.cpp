#include "hours/hours_table.h"

#include "hours/rulers.h"
#include "platform/date_format.h"

#include <cmath>

namespace nivor {

namespace {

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
    if (value == 0.0L || !std::isfinite(value))
        return value;
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent); // 0.5 <= |fraction| < 1
    if (exponent - 1 < kReal48MinExponent)
        return 0.0L;
    const long double significand = std::nearbyint(std::ldexp(fraction, kReal48SignificandBits));
    return std::ldexp(significand, exponent - kReal48SignificandBits);
}

HourStartTimes HourStarts(DateTime sunRise, DateTime sunSet, DateTime nextSunRise) {
    const long double dayHour = HourLength(sunRise, sunSet);
    const long double nightHour = HourLength(sunSet, nextSunRise);
    HourStartTimes starts;
    for (int k = 0; k < kHoursPerHalf; ++k) {
        const auto i = static_cast<std::size_t>(k);
        starts.Day[i] = static_cast<DateTime>(static_cast<long double>(sunRise) + k * dayHour);
        starts.Night[i] = static_cast<DateTime>(static_cast<long double>(sunSet) + k * nightHour);
    }
    return starts;
}

HoursGrid NewHoursGrid() {
    HoursGrid grid;
    grid[0][0] = "Sunrise";
    grid[2][0] = "Sunset";
    return grid;
}

void FillHoursGrid(HoursGrid& grid, const HourStartTimes& starts, int weekday,
                   const FormatSettings& format) {
    const int first = FirstRulerOfWeekday(weekday);
    for (int r = 1; r <= kHoursPerHalf; ++r) {
        const auto row = static_cast<std::size_t>(r);
        grid[0][row] = FormatDateTime("t", starts.Day[row - 1], format);
        grid[1][row] = RulerName(RulerOfHour(first, r));
        grid[2][row] = FormatDateTime("t", starts.Night[row - 1], format);
        grid[3][row] = RulerName(RulerOfHour(first, kHoursPerHalf + r));
    }
}

std::vector<std::string> HoursListLines(const HoursGrid& grid) {
    std::vector<std::string> lines;
    lines.reserve(2 * kHoursGridRows + 1);
    for (std::size_t row = 0; row < kHoursGridRows; ++row)
        lines.push_back(grid[0][row] + " " + grid[1][row]);
    lines.emplace_back(" ");
    for (std::size_t row = 0; row < kHoursGridRows; ++row)
        lines.push_back(grid[2][row] + " " + grid[3][row]);
    return lines;
}

std::string NoEventTime(const FormatSettings& format) {
    return std::string("--") + format.TimeSeparator + "--";
}

std::vector<std::string> SunMoonLines(const RiseSetTimes& times, const RiseSetGiven& given,
                                      const FormatSettings& format) {
    const auto line = [&format](const char* label, DateTime value, bool isGiven) {
        return std::string(label) +
               (isGiven ? FormatDateTime("t", value, format) : NoEventTime(format));
    };
    return {
        line("Sun   Nadir ", times.SunNadir, given.SunNadir),
        line("Sun    Rise ", times.SunRise, given.SunRise),
        line("Sun  Zenith ", times.SunZenith, given.SunZenith),
        line("Sun     Set ", times.SunSet, given.SunSet),
        " ",
        line("Moon  Nadir ", times.MoonNadir, given.MoonNadir),
        line("Moon   Rise ", times.MoonRise, given.MoonRise),
        line("Moon Zenith ", times.MoonZenith, given.MoonZenith),
        line("Moon    Set ", times.MoonSet, given.MoonSet),
    };
}

std::string HoursStatusText(DateTime sunRise, DateTime sunSet, DateTime nextSunRise,
                            const FormatSettings& format) {
    return "Hours of Light " + FormatDateTime("H:MM", sunSet - sunRise, format) +
           "  Hours of Darkness " + FormatDateTime("H:MM", nextSunRise - sunSet, format);
}

} // namespace nivor
