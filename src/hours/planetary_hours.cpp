#include "hours/planetary_hours.h"

#include "calc/time_zone.h"
#include "platform/user_messages.h"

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

std::optional<ListingZone> ListingZoneOf(const PlanetaryHoursInput& input) {
    const ChartMoment& day = input.state.CurrentMoment;
    if (input.zones == nullptr || !IsZoneName(day.Zone)) {
        return std::nullopt;
    }
    const FormatSettings& format = input.locale.format;
    ListingZone zone;
    zone.rules = input.zones;
    zone.dayOffset = NamedZoneOffset(day, *input.zones, GapRule::Refuse, format);
    zone.nextOffset =
        NamedZoneOffset(NextDayMoment(input.state), *input.zones, GapRule::TakeLater, format);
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

} // namespace

std::optional<PlanetaryHoursTable> PlanetaryHours::Run(const PlanetaryHoursInput& input) {
    given_ = RiseSetGiven{};
    RequestRiseSetListings(input.state, input.runJob);

    const auto dayLines = LoadListing(input.folder + "/" + kDayListingName);
    if (!dayLines) {
        input.messages.ShowMessage(kNoListingMessage);
        return std::nullopt;
    }
    const ReadOutcome dayOutcome =
        ReadDayListing(*dayLines, input.locale, times_, given_, input.messages);
    if (dayOutcome == ReadOutcome::Stopped)
        return std::nullopt;
    if (dayOutcome == ReadOutcome::UnknownLayout) {
        input.messages.ShowMessage(kUnknownLayoutMessage);
        return std::nullopt;
    }
    if (!given_.SunRise || !given_.SunSet) {
        input.messages.ShowMessage(kNoSunriseMessage);
        return std::nullopt;
    }

    PlanetaryHoursTable table;
    table.SunMoonLines = SunMoonLines(times_, given_, input.locale.format);

    const auto nextDayLines = LoadListing(input.folder + "/" + kNextDayListingName);
    if (!nextDayLines) {
        input.messages.ShowMessage(kNoListingMessage);
        return std::nullopt;
    }
    if (ReadNextDayListing(*nextDayLines, input.locale, times_, given_) ==
        ReadOutcome::UnknownLayout) {
        input.messages.ShowMessage(kUnknownLayoutMessage);
        return std::nullopt;
    }
    if (!given_.NextSunRise) {
        input.messages.ShowMessage(kNoSunriseMessage);
        return std::nullopt;
    }

    // Lengths are real elapsed time: with a zone name the next sunrise is taken
    // into the day listing's offset, and each hour start is shown as the
    // zone's clocks show it (after a change in the night, in the new offset).
    DateTime nextSunRise = times_.NextSunRise;
    const std::optional<ListingZone> zone = ListingZoneOf(input);
    if (zone) {
        nextSunRise -= (zone->nextOffset - zone->dayOffset) / kSecondsPerDay;
    }
    table.StatusText =
        HoursStatusText(times_.SunRise, times_.SunSet, nextSunRise, input.locale.format);
    HourStartTimes starts = HourStarts(times_.SunRise, times_.SunSet, nextSunRise);
    if (zone) {
        for (DateTime& start : starts.Day) {
            start = WallClock(start, *zone);
        }
        for (DateTime& start : starts.Night) {
            start = WallClock(start, *zone);
        }
    }
    table.Grid = NewHoursGrid();
    FillHoursGrid(table.Grid, starts, DayOfWeek(input.pickedDate), input.locale.format);
    table.HoursLines = HoursListLines(table.Grid);
    table.Day =
        HoursDay{times_.SunRise, times_.SunSet, times_.NextSunRise, DayOfWeek(input.pickedDate)};
    return table;
}

} // namespace nivor
