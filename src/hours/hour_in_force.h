#pragma once

#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <optional>
#include <string>

namespace nivor {

// The day a planetary hours table is made for: its sunrise, sunset and the
// next day's sunrise (local date-time values) and its weekday (1 = Sunday to
// 7 = Saturday).
struct HoursDay {
    DateTime SunRise = 0;
    DateTime SunSet = 0;
    DateTime NextSunRise = 0;
    int Weekday = 0;
};

// One planetary hour that holds a given moment.
struct HourInForce {
    enum class Half { Day, Night, NightBefore };
    Half Part = Half::Day; // NightBefore: a night hour of the day before the table's day
    int Hour = 0;          // 1 to 12 within its half
    int Ruler = 0;         // 1 to 7, see RulerName
    DateTime Start = 0;
    DateTime End = 0; // the next hour's start; the hour holds Start <= now < End
};

// The hour of `day` that holds `now`: one of its 12 day hours (sunrise to
// sunset) or 12 night hours (sunset to the next sunrise), with the starts of
// HourStarts. Before the day's sunrise, the night hours of the day before are
// in force; the day before's sunset is not listed, so it is taken as this
// day's sunset one day earlier (the sunset moves by a few minutes a day at
// most outside the polar circles, so an hour's start may be off by as much
// divided by 12). Nothing when `now` lies outside those 36 hours or the times
// do not run forwards.
std::optional<HourInForce> FindHourInForce(const HoursDay& day, DateTime now);

// "Now: the hour of Venus, until 5:48 PM"; for a night hour of the day before,
// "Now: the night hours of the day before, the hour of Saturn, until 5:48 AM".
// The end is a short time ("t").
std::string HourInForceText(const HourInForce& hour, const FormatSettings& format);

// The line of HoursListLines that shows `hour`, or nothing for a night hour of
// the day before (the list does not show that night).
std::optional<int> HoursListLineOf(const HourInForce& hour);

} // namespace nivor
