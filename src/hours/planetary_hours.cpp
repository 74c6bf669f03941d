#include "hours/planetary_hours.h"

#include "bridge/engine_files.h"
#include "calc/time_zone.h"
#include "platform/date_format.h"
#include "platform/date_text.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"

#include <algorithm>
#include <cmath>

namespace nivor {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr DateTime kUnixEpoch = 25569.0; // 1 January 1970 00:00

// A named zone of the two listings: the day listing is written in the offset
// of the picked moment, the next-day listing in the offset of the next date.
struct ListingZone {
    const ZoneRules* rules = nullptr;
    std::string name;
    int dayOffset = 0;  // seconds east
    int nextOffset = 0; // seconds east
};

// The listings' moments: the day listing's and the next-day listing's.
struct ListingMoments {
    ChartMoment day;
    ChartMoment next;
    GapRule dayGap = GapRule::Refuse; // the picked moment itself must exist
};

std::optional<ListingZone> ListingZoneOf(const PlanetaryHoursInput& input,
                                         const ListingMoments& moments) {
    const ChartMoment& day = moments.day;
    if (input.zones == nullptr || !IsZoneName(day.Zone)) {
        return std::nullopt;
    }
    const FormatSettings& format = input.locale.format;
    ListingZone zone;
    zone.rules = input.zones;
    zone.dayOffset = NamedZoneOffset(day, *input.zones, moments.dayGap, format);
    zone.nextOffset = NamedZoneOffset(moments.next, *input.zones, GapRule::TakeLater, format);
    zone.name = input.zones->CanonicalName(day.Zone).value_or(day.Zone);
    return zone;
}

// A time of the day listing's offset as the zone's clocks show it then.
DateTime WallClock(DateTime dayListingTime, const ListingZone& zone) {
    const long long utc =
        std::llround((dayListingTime - kUnixEpoch) * kSecondsPerDay) - zone.dayOffset;
    const int offset = zone.rules->OffsetAtUtc(zone.name, utc);
    return dayListingTime + (offset - zone.dayOffset) / kSecondsPerDay;
}

// The picked moment: the picker's date and the moment's time of day.
DateTime PickedMoment(const PlanetaryHoursInput& input) {
    const ChartMoment& moment = input.state.CurrentMoment;
    const int hour = moment.Hour % 12 + (moment.Meridiem == "PM" ? 12 : 0);
    return std::floor(input.pickedDate) + (hour * 60 + moment.Minute) / 1440.0;
}

// `moment` moved to the date `date`, its time of day, zone and place kept.
ChartMoment MomentOnDate(ChartMoment moment, DateTime date) {
    const DateParts parts = DecodeDate(date);
    moment.Year = static_cast<std::uint16_t>(parts.year);
    moment.Month = static_cast<std::uint16_t>(parts.month);
    moment.Day = static_cast<std::uint16_t>(parts.day);
    return moment;
}

// A listing the engine wrote, or nothing (and the message shown) when it
// wrote none.
std::optional<std::vector<std::string>> LoadOrSay(const PlanetaryHoursInput& input,
                                                  const char* name) {
    auto lines = ReadEngineListing(input.engine, name);
    if (!lines)
        input.messages.ShowMessage(kNoListingMessage);
    return lines;
}

// Both listings read, the day listing's lines of `dayDate` and the next-day
// listing's of the date after, or nothing when the command ended with a
// message.
std::optional<RiseSetTimes> ReadListings(const PlanetaryHoursInput& input,
                                         const std::vector<std::string>& dayLines,
                                         const std::vector<std::string>& nextDayLines,
                                         DateTime dayDate) {
    RiseSetTimes times;
    const ReadOutcome dayOutcome =
        ReadDayListing(dayLines, input.locale, times, input.messages, dayDate);
    if (dayOutcome == ReadOutcome::Stopped)
        return std::nullopt;
    if (dayOutcome == ReadOutcome::UnknownLayout ||
        ReadNextDayListing(nextDayLines, input.locale, times, dayDate + 1) ==
            ReadOutcome::UnknownLayout) {
        input.messages.ShowMessage(kUnknownLayoutMessage);
        return std::nullopt;
    }
    return times;
}

} // namespace

std::optional<HoursDay> PlanetaryDayOf(const RiseSetTimes& times, int weekday) {
    if (!times.SunRise)
        return std::nullopt;
    HoursDay day;
    day.SunRise = *times.SunRise;
    day.Weekday = weekday;

    std::optional<DateTime> sunSet;
    const auto takeSunSet = [&](DateTime value) {
        if (value > day.SunRise && (!sunSet || value < *sunSet))
            sunSet = value;
        if (value < day.SunRise && (!day.SunSetBefore || value > *day.SunSetBefore))
            day.SunSetBefore = value;
    };
    std::for_each(times.DaySunSets.begin(), times.DaySunSets.end(), takeSunSet);
    std::for_each(times.NextSunSets.begin(), times.NextSunSets.end(), takeSunSet);
    if (!sunSet)
        return std::nullopt;
    day.SunSet = *sunSet;

    std::optional<DateTime> nextSunRise;
    for (const DateTime value : times.NextSunRises) {
        if (value > day.SunSet && (!nextSunRise || value < *nextSunRise))
            nextSunRise = value;
    }
    if (!nextSunRise)
        return std::nullopt;
    day.NextSunRise = *nextSunRise;
    return day;
}

std::string HoursDayHeading(DateTime dayDate, const FormatSettings& format) {
    return "Hours from sunrise on " + LongDateText(dayDate, format);
}

std::optional<PlanetaryHoursTable> MakePlanetaryHours(const PlanetaryHoursInput& input) {
    RequestRiseSetListings(input.state, input.runJob);
    auto dayLines = LoadOrSay(input, kDayListingName);
    if (!dayLines)
        return std::nullopt;
    auto nextDayLines = LoadOrSay(input, kNextDayListingName);
    if (!nextDayLines)
        return std::nullopt;
    DateTime dayDate = std::floor(input.pickedDate);
    std::optional<RiseSetTimes> times = ReadListings(input, *dayLines, *nextDayLines, dayDate);
    if (!times)
        return std::nullopt;

    ListingMoments moments{input.state.CurrentMoment, NextDayMoment(input.state)};
    if (times->SunRise && PickedMoment(input) < *times->SunRise) {
        // Before sunrise the night of the day before is in force: show that
        // day, with the picked date's listing as its next-day listing.
        dayDate -= 1;
        moments = {MomentOnDate(input.state.CurrentMoment, dayDate), input.state.CurrentMoment,
                   GapRule::TakeLater};
        DeleteEngineFiles(input.engine, {kDayListingName});
        input.runJob(AstrologJob::RiseSet, moments.day, kDayListingName);
        nextDayLines = std::move(dayLines);
        dayLines = LoadOrSay(input, kDayListingName);
        if (!dayLines)
            return std::nullopt;
        // The listings in the folder are those of the hours shown.
        WriteEngineFile(input.engine, kNextDayListingName, *nextDayLines);
        times = ReadListings(input, *dayLines, *nextDayLines, dayDate);
        if (!times)
            return std::nullopt;
    }

    const std::optional<HoursDay> day = PlanetaryDayOf(*times, DayOfWeek(dayDate));
    if (!day) {
        input.messages.ShowMessage(kNoSunriseMessage);
        return std::nullopt;
    }

    PlanetaryHoursTable table;
    table.DayDate = dayDate;
    table.SunMoonLines = SunMoonLines(*times, input.locale.format);
    table.Day = *day;

    // Lengths are real elapsed time: with a zone name a time of the next-day
    // listing is taken into the day listing's offset, and each hour start is
    // shown as the zone's clocks show it (after a change in the night, in the
    // new offset).
    const std::optional<ListingZone> zone = ListingZoneOf(input, moments);
    const auto elapsed = [&zone](DateTime value, bool nextDayListing) {
        return zone && nextDayListing
                   ? value - (zone->nextOffset - zone->dayOffset) / kSecondsPerDay
                   : value;
    };
    const bool sunSetInNextDay = std::find(times->NextSunSets.begin(), times->NextSunSets.end(),
                                           day->SunSet) != times->NextSunSets.end();
    const DateTime sunSet = elapsed(day->SunSet, sunSetInNextDay);
    const DateTime nextSunRise = elapsed(day->NextSunRise, true);
    table.StatusText = HoursStatusText(day->SunRise, sunSet, nextSunRise, input.locale.format);
    HourStartTimes starts = HourStarts(day->SunRise, sunSet, nextSunRise);
    if (zone) {
        const auto utc = [&zone](DateTime value) {
            return std::llround((value - kUnixEpoch) * kSecondsPerDay) - zone->dayOffset;
        };
        for (const DateTime start : starts.Day)
            table.UtcBounds.push_back(utc(start));
        for (const DateTime start : starts.Night)
            table.UtcBounds.push_back(utc(start));
        table.UtcBounds.push_back(utc(nextSunRise));
        for (DateTime& start : starts.Day)
            start = WallClock(start, *zone);
        for (DateTime& start : starts.Night)
            start = WallClock(start, *zone);
    }
    table.Hours = MakeHours(starts, zone ? WallClock(sunSet, *zone) : sunSet,
                            zone ? WallClock(nextSunRise, *zone) : nextSunRise, day->Weekday);
    table.Times = std::move(*times);
    return table;
}

} // namespace nivor
