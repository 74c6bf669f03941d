#include "hours/planetary_hours.h"

#include "platform/user_messages.h"

namespace nivor {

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

    table.StatusText =
        HoursStatusText(times_.SunRise, times_.SunSet, times_.NextSunRise, input.locale.format);
    table.Grid = NewHoursGrid();
    FillHoursGrid(table.Grid, HourStarts(times_.SunRise, times_.SunSet, times_.NextSunRise),
                  DayOfWeek(input.pickedDate), input.locale.format);
    table.HoursLines = HoursListLines(table.Grid);
    return table;
}

} // namespace nivor
