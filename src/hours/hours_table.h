#pragma once

#include "hours/rise_set_times.h"
#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <array>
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

// One planetary hour: its start and end (local date-time values, as the
// zone's clocks show them), its ruler (1 to 7, see RulerName) and whether it
// is one of the night's hours (sunset to the next sunrise).
struct PlanetaryHour {
    DateTime Start = 0;
    DateTime End = 0; // the next hour's start; the last day hour ends at sunset
    int Ruler = 0;
    bool Night = false;
};

// The 24 hours of a day, the 12 day hours first: the starts of `starts`, the
// ends at the next start, `sunSet` and `nextSunRise`; the first day hour ruled
// by the weekday's planet (1 = Sunday to 7 = Saturday) and the rest following
// the Chaldean cycle through all 24 hours.
std::vector<PlanetaryHour> MakeHours(const HourStartTimes& starts, DateTime sunSet,
                                     DateTime nextSunRise, int weekday);

// The hours list as text, 27 lines: "Sunrise " (with its blank), the 12 day
// hours as "start ruler" (the start a short time, "t"), a line holding one
// blank, "Sunset ", then the 12 night hours. This is what copying the whole
// list gives.
std::vector<std::string> HoursListLines(const std::vector<PlanetaryHour>& hours,
                                        const FormatSettings& format);

// Shown instead of a time for an event the current listings did not give:
// "--:--" with the locale's time separator between the dashes.
std::string NoEventTime(const FormatSettings& format);

// The nine lines of the Sun and Moon list: a 12-character label and the
// event's short time ("t"), the Sun's four events, a line holding one blank,
// then the Moon's four.
std::vector<std::string> SunMoonLines(const RiseSetTimes& times, const FormatSettings& format);

// "Hours of Light H:MM  Hours of Darkness H:MM" from the exact differences
// SunSet - SunRise and NextSunRise - SunSet (whole days dropped, a negative
// difference shown by its magnitude).
std::string HoursStatusText(DateTime sunRise, DateTime sunSet, DateTime nextSunRise,
                            const FormatSettings& format);

} // namespace nivor
