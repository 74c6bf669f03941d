#pragma once

#include "hours/rise_set_times.h"
#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace nivor {

inline constexpr int kHoursPerHalf = 12; // planetary hours of daylight, and of darkness

// The value as a 6-byte real holds it: the significand rounded to nearest at
// 40 bits (ties to even), zero below the format's smallest magnitude 2^-128.
// The hour lengths pass through this format, so their last digits, and thus
// which minute an hour start rounds to, match the established tables.
long double RoundToReal48(long double value);

// The starts of the 12 day hours (from sunrise, by (SunSet - SunRise) / 12)
// and the 12 night hours (from sunset, by (NextSunRise - SunSet) / 12). Each
// hour length is stored as a 6-byte real; the starts are computed in extended
// precision and stored as date-time values. Stale values that put the next
// sunrise before the sunset make the night hours run backwards.
struct HourStartTimes {
    std::array<DateTime, kHoursPerHalf> Day{};
    std::array<DateTime, kHoursPerHalf> Night{};
};
HourStartTimes HourStarts(DateTime sunRise, DateTime sunSet, DateTime nextSunRise);

// The hours table, indexed [column][row]: column 0 the day-hour starts and
// column 1 their rulers, column 2 the night-hour starts and column 3 their
// rulers; row 0 holds the headings "Sunrise" and "Sunset" in columns 0 and 2,
// rows 1 to 12 the hours.
inline constexpr std::size_t kHoursGridColumns = 4;
inline constexpr std::size_t kHoursGridRows = 13;
using HoursGrid = std::array<std::array<std::string, kHoursGridRows>, kHoursGridColumns>;

// An empty table with its headings.
HoursGrid NewHoursGrid();

// Writes rows 1 to 12: the starts as short times ("t") and the rulers' names,
// the first day hour ruled by the weekday's planet (1 = Sunday to 7 = Saturday)
// and the rest following the Chaldean cycle through all 24 hours.
void FillHoursGrid(HoursGrid& grid, const HourStartTimes& starts, int weekday,
                   const FormatSettings& format);

// The 27 lines of the hours list: "start ruler" for rows 0 to 12 of columns
// 0 and 1, a line holding one blank, then rows 0 to 12 of columns 2 and 3.
std::vector<std::string> HoursListLines(const HoursGrid& grid);

// Shown instead of a time for an event the current listings did not give:
// "--:--" with the locale's time separator between the dashes.
std::string NoEventTime(const FormatSettings& format);

// The nine lines of the Sun and Moon list: a 12-character label and the
// event's short time ("t"), the Sun's four events, a line holding one blank,
// then the Moon's four.
std::vector<std::string> SunMoonLines(const RiseSetTimes& times, const RiseSetGiven& given,
                                      const FormatSettings& format);

// "Hours of Light H:MM  Hours of Darkness H:MM" from the exact differences
// SunSet - SunRise and NextSunRise - SunSet (whole days dropped, a negative
// difference shown by its magnitude).
std::string HoursStatusText(DateTime sunRise, DateTime sunSet, DateTime nextSunRise,
                            const FormatSettings& format);

} // namespace nivor
