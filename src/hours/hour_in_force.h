#pragma once

#include "hours/hours_table.h"
#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nivor {

// The planetary day a table is made for: its sunrise, the first sunset after
// it and the first sunrise after that (local date-time values, in the day
// listing's offset), its weekday (1 = Sunday to 7 = Saturday) and, when a
// listing gave it, the sunset of the evening before (before SunRise).
struct HoursDay {
    DateTime SunRise = 0;
    DateTime SunSet = 0;
    DateTime NextSunRise = 0;
    int Weekday = 0;
    std::optional<DateTime> SunSetBefore;
};

// The 24 hours of `day` from its own times (no change of clocks).
std::vector<PlanetaryHour> HoursOfDay(const HoursDay& day);

// One planetary hour that holds a given moment.
struct HourInForce {
    enum class Half { Day, Night, NightBefore };
    Half Part = Half::Day; // NightBefore: a night hour of the day before the table's day
    int Hour = 0;          // 1 to 12 within its half
    int Ruler = 0;         // 1 to 7, see RulerName
    DateTime Start = 0;
    DateTime End = 0; // the next hour's start; the hour holds Start <= now < End
};

// The hour that holds `now`: one of `hours` (the 24 hours of `day` as the
// table shows them), or, before the day's sunrise, one of the night hours of
// the day before. That night runs from day.SunSetBefore, or when no listing
// gave it from the day's sunset one day earlier (the sunset moves by a few
// minutes a day at most outside the polar circles, so an hour's start may be
// off by as much divided by 12), to the day's sunrise. Nothing when `now`
// lies outside those 36 hours or the times do not run forwards.
std::optional<HourInForce> FindHourInForce(const HoursDay& day,
                                           const std::vector<PlanetaryHour>& hours, DateTime now);

// "Now: the hour of Venus, until 5:48 PM"; for a night hour of the day before,
// "Now: the night hours of the day before, the hour of Saturn, until 5:48 AM".
// The end is a short time ("t").
std::string HourInForceText(const HourInForce& hour, const FormatSettings& format);

// The index among the day's 24 hours of `hour`, or nothing for a night hour
// of the day before (the table does not show that night).
std::optional<std::size_t> HourIndexOf(const HourInForce& hour);

} // namespace nivor
