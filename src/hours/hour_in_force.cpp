#include "hours/hour_in_force.h"

#include "hours/hours_table.h"
#include "hours/rulers.h"
#include "platform/date_format.h"

#include <array>
#include <cstddef>

namespace nivor {

namespace {

// The hour of the 12 starting at `starts` and ending at `end` that holds `now`.
std::optional<int> HourAmong(const std::array<DateTime, kHoursPerHalf>& starts, DateTime end,
                             DateTime now) {
    if (now < starts[0] || now >= end)
        return std::nullopt;
    int hour = 1;
    while (hour < kHoursPerHalf && now >= starts[static_cast<std::size_t>(hour)])
        ++hour;
    return hour;
}

HourInForce MakeHour(HourInForce::Half part, int hour, int firstRuler, int rulerOffset,
                     const std::array<DateTime, kHoursPerHalf>& starts, DateTime end) {
    HourInForce result;
    result.Part = part;
    result.Hour = hour;
    result.Ruler = RulerOfHour(firstRuler, rulerOffset + hour);
    result.Start = starts[static_cast<std::size_t>(hour - 1)];
    result.End = hour < kHoursPerHalf ? starts[static_cast<std::size_t>(hour)] : end;
    return result;
}

} // namespace

std::optional<HourInForce> FindHourInForce(const HoursDay& day, DateTime now) {
    if (!(day.SunRise < day.SunSet && day.SunSet < day.NextSunRise))
        return std::nullopt;
    const int first = FirstRulerOfWeekday(day.Weekday);
    if (first == 0)
        return std::nullopt;

    const HourStartTimes starts = HourStarts(day.SunRise, day.SunSet, day.NextSunRise);
    if (const auto hour = HourAmong(starts.Day, day.SunSet, now))
        return MakeHour(HourInForce::Half::Day, *hour, first, 0, starts.Day, day.SunSet);
    if (const auto hour = HourAmong(starts.Night, day.NextSunRise, now))
        return MakeHour(HourInForce::Half::Night, *hour, first, kHoursPerHalf, starts.Night,
                        day.NextSunRise);

    const DateTime sunSetBefore = day.SunSet - 1;
    if (sunSetBefore >= day.SunRise)
        return std::nullopt;
    const HourStartTimes before = HourStarts(day.SunRise - 1, sunSetBefore, day.SunRise);
    const int weekdayBefore = day.Weekday == 1 ? 7 : day.Weekday - 1;
    if (const auto hour = HourAmong(before.Night, day.SunRise, now))
        return MakeHour(HourInForce::Half::NightBefore, *hour, FirstRulerOfWeekday(weekdayBefore),
                        kHoursPerHalf, before.Night, day.SunRise);
    return std::nullopt;
}

std::string HourInForceText(const HourInForce& hour, const FormatSettings& format) {
    const std::string night =
        hour.Part == HourInForce::Half::NightBefore ? "the night hours of the day before, " : "";
    return "Now: " + night + "the hour of " + RulerName(hour.Ruler) + ", until " +
           FormatDateTime("t", hour.End, format);
}

std::optional<int> HoursListLineOf(const HourInForce& hour) {
    switch (hour.Part) {
    case HourInForce::Half::Day:
        return hour.Hour; // the heading is line 0
    case HourInForce::Half::Night:
        return static_cast<int>(kHoursGridRows) + 1 + hour.Hour; // after the blank line
    case HourInForce::Half::NightBefore:
        break;
    }
    return std::nullopt;
}

} // namespace nivor
