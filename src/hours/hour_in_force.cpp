/*
 * Finds which planetary hour holds a given local moment and formats it as text. HoursOfDay builds
 * the 24 hours through HourStarts and MakeHours. FindHourInForce first scans those hours. Only
 * when the moment comes before the first of them does it rebuild the 12 night starts of the
 * previous planetary day from the sunset before and the day's sunrise. HourAmong and MakeHour
 * serve that fallback, and HourIndexOf maps a found hour back to its row among the 24.
 */
#include "hours/hour_in_force.h"

#include "hours/rulers.h"
#include "platform/date_format.h"
#include "platform/date_text.h"

#include <array>
#include <cstddef>

namespace nivor {

namespace {

// The hour of the 12 starting at `starts` and ending at `end` that holds `now`.
std::optional<int> HourAmong(const std::array<DateTime, kHoursPerHalf>& starts, DateTime end,
                             DateTime now) {
    // The span is half-open, so a moment equal to end belongs to what follows, as with Start <=
    // now < End elsewhere.
    if (now < starts[0] || now >= end)
        return std::nullopt;
    int hour = 1;
    // Counts the starts at or before now: with now just after starts[2], the loop stops at hour 3,
    // the 1-based number.
    while (hour < kHoursPerHalf && now >= starts[static_cast<std::size_t>(hour)])
        ++hour;
    return hour;
}

HourInForce MakeHour(HourInForce::Half part, int hour, int firstRuler, int rulerOffset,
                     const std::array<DateTime, kHoursPerHalf>& starts, DateTime end) {
    HourInForce result;
    result.Part = part;
    result.Hour = hour;
    // rulerOffset + hour counts the hour within the whole planetary day, so night hour 3 with
    // offset 12 takes the ruler of the 15th hour from firstRuler.
    result.Ruler = RulerOfHour(firstRuler, rulerOffset + hour);
    result.Start = starts[static_cast<std::size_t>(hour - 1)];
    result.End = hour < kHoursPerHalf ? starts[static_cast<std::size_t>(hour)] : end;
    return result;
}

} // namespace

std::vector<PlanetaryHour> HoursOfDay(const HoursDay& day) {
    return MakeHours(HourStarts(day.SunRise, day.SunSet, day.NextSunRise), day.SunSet,
                     day.NextSunRise, day.Weekday);
}

std::optional<HourInForce> FindHourInForce(const HoursDay& day,
                                           const std::vector<PlanetaryHour>& hours, DateTime now) {
    // The times must run strictly forwards, otherwise neither the table nor the night before can
    // be trusted to hold now.
    if (!(day.SunRise < day.SunSet && day.SunSet < day.NextSunRise))
        return std::nullopt;
    const int first = FirstRulerOfWeekday(day.Weekday);
    // A first ruler of 0 is taken as a weekday with no ruler, and a table without exactly 24 hours
    // is not searched.
    if (first == 0 || hours.size() != 2 * kHoursPerHalf)
        return std::nullopt;

    for (std::size_t i = 0; i < hours.size(); ++i) {
        const PlanetaryHour& hour = hours[i];
        if (hour.Start <= now && now < hour.End) {
            HourInForce result;
            result.Part = hour.Night ? HourInForce::Half::Night : HourInForce::Half::Day;
            // i % 12 + 1 gives the hour within its half, so index 14 is night hour 3.
            result.Hour = static_cast<int>(i % kHoursPerHalf) + 1;
            result.Ruler = hour.Ruler;
            result.Start = hour.Start;
            result.End = hour.End;
            return result;
        }
    }
    // A now at or after the first start that no hour holds lies past the day's hours, and the
    // night before cannot hold it either.
    if (now >= hours.front().Start)
        return std::nullopt;

    // Without a listed sunset before, the day's sunset less one day is used, since DateTime counts
    // in days.
    const DateTime sunSetBefore = day.SunSetBefore.value_or(day.SunSet - 1);
    if (sunSetBefore >= day.SunRise)
        return std::nullopt;
    // Only the Night starts of this call are used; passing sunSetBefore as both sunrise and sunset
    // gives a day half of zero length.
    const HourStartTimes before = HourStarts(sunSetBefore, sunSetBefore, day.SunRise);
    // Weekday 1 (Sunday) wraps to 7 (Saturday).
    const int weekdayBefore = day.Weekday == 1 ? 7 : day.Weekday - 1;
    // The offset of 12 counts the previous day's night hours after its 12 day hours when choosing
    // their rulers.
    if (const auto hour = HourAmong(before.Night, day.SunRise, now))
        return MakeHour(HourInForce::Half::NightBefore, *hour, FirstRulerOfWeekday(weekdayBefore),
                        kHoursPerHalf, before.Night, day.SunRise);
    return std::nullopt;
}

std::string HourInForceText(const HourInForce& hour, const FormatSettings& format) {
    const std::string night =
        hour.Part == HourInForce::Half::NightBefore ? "the night hours of the day before, " : "";
    return "Now: " + night + "the hour of " + RulerName(hour.Ruler) + ", until " +
           ShortTimeText(hour.End, format);
}

std::optional<std::size_t> HourIndexOf(const HourInForce& hour) {
    const auto index = static_cast<std::size_t>(hour.Hour - 1);
    switch (hour.Part) {
    case HourInForce::Half::Day:
        return index;
    case HourInForce::Half::Night:
        return kHoursPerHalf + index;
    case HourInForce::Half::NightBefore:
        break;
    }
    return std::nullopt;
}

} // namespace nivor
