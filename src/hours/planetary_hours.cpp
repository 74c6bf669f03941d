#include "hours/planetary_hours.h"

#include "platform/user_messages.h"

namespace nivor {

std::optional<PlanetaryHoursTable> PlanetaryHours::Run(const PlanetaryHoursInput& input) {
    given_ = RiseSetGiven{};
    RequestRiseSetListings(input.state, input.runJob);

    const auto dayLines = LoadListing(kDayListingPath);
    if (!dayLines) {
        input.messages.ShowMessage(kNoListingMessage);
        return std::nullopt;
    }
    if (ReadDayListing(*dayLines, input.locale, times_, given_, input.messages) ==
        ReadOutcome::Stopped)
        return std::nullopt;
    if (!given_.SunRise || !given_.SunSet) {
        input.messages.ShowMessage(kNoSunriseMessage);
        return std::nullopt;
    }

    PlanetaryHoursTable table;
    table.SunMoonLines = SunMoonLines(times_, given_, input.locale.format);

    const auto nextDayLines = LoadListing(kNextDayListingPath);
    if (!nextDayLines) {
        input.messages.ShowMessage(kNoListingMessage);
        return std::nullopt;
    }
    ReadNextDayListing(*nextDayLines, input.locale, times_, given_);
    if (!given_.NextSunRise) {
        input.messages.ShowMessage(kNoSunriseMessage);
        return std::nullopt;
    }

    table.StatusText =
        HoursStatusText(times_.SunRise, times_.SunSet, times_.NextSunRise, input.locale.format);
    table.Grid = NewHoursGrid();
    FillHoursGrid(table.Grid, HourStarts(times_.SunRise, times_.SunSet, times_.NextSunRise),
                  DayOfWeek(input.pickedDate), input.locale.format);
    table.HoursLines = HoursListLines(table.Grid);
    table.Day =
        HoursDay{times_.SunRise, times_.SunSet, times_.NextSunRise, DayOfWeek(input.pickedDate)};
    return table;
}

} // namespace nivor
