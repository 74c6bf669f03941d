#pragma once

#include "bridge/astrolog_job.h"
#include "calc/thelemic_date.h"
#include "calc/zone_rules.h"
#include "hours/hour_in_force.h"
#include "hours/hours_table.h"
#include "hours/rise_set_reader.h"
#include "hours/rise_set_times.h"
#include "platform/datetime.h"

#include <optional>
#include <string>
#include <vector>

namespace nivor {

class UserMessages;

// Shown, and the command ended, when the listings hold no sunrise for the
// day, no sunset after it or no sunrise after that sunset (polar day or
// night).
inline constexpr const char* kNoSunriseMessage =
    "The Sun does not rise and set on this date at this place, so there are no planetary "
    "hours.";

// Shown, and the command ended, when the engine left no listing at all (it
// could not be started, or failed).
inline constexpr const char* kNoListingMessage =
    "Astrolog wrote no rise and set listing, so there are no planetary hours.";

// What the command reads from the rest of the program. The calculation that
// precedes it has filled `state`.
struct PlanetaryHoursInput {
    const CalculationState& state;
    ListingLocale locale;
    DateTime pickedDate = 0; // the date picker's date; gives the weekday
    JobRunner runJob;        // runs the engine
    UserMessages& messages;
    EnginePlace engine = EnginePlace(); // where the engine's listings stand (a folder, or its answers)
    // Resolve a zone name per listing (each listing is in the offset its own
    // date has); without rules both listings count as written in one offset.
    const ZoneRules* zones = nullptr;
};

// The planetary hours of one planetary day, as the window shows them.
struct PlanetaryHoursTable {
    DateTime DayDate = 0;                  // the date whose sunrise begins the hours
    std::vector<std::string> SunMoonLines; // that date's Sun and Moon events, nine lines
    std::vector<PlanetaryHour> Hours;      // the 24 hours, the day hours first
    std::string StatusText;                // the lengths of light and darkness
    HoursDay Day;                          // the times the hours are made from
    RiseSetTimes Times;                    // what the two listings gave
    // With a zone name: the 24 hours' starts and the last hour's end as
    // seconds since 1970-01-01 00:00 UTC (25 values). Empty for a zone in
    // the engine's own forms, whose fixed offset only the caller knows.
    std::vector<long long> UtcBounds;
};

// The planetary day of two listings: the day listing's sunrise, the first
// sunset after it (in either listing; a sunset before the sunrise is the
// evening before's, kept as SunSetBefore) and the next-day listing's first
// sunrise after that sunset. Nothing when one of them is missing (polar day
// or night).
std::optional<HoursDay> PlanetaryDayOf(const RiseSetTimes& times, int weekday);

// "Hours from sunrise on Friday, June 21, 2024": which day's sunrise the
// hours start from, the date in the locale's long date format.
std::string HoursDayHeading(DateTime dayDate, const FormatSettings& format);

// The planetary hours command after its calculation: the rise and set
// listings of the picked date and the next, read, and the planetary day in
// force at the picked moment made into its table. Before the picked date's
// sunrise the day before's planetary day is in force: its listing is asked
// for as well, and the picked date's listing serves as its next-day listing.
//
// Returns nothing when the command ended with a message (already shown): a
// day listing that does not convert, no listing, a listing in no layout the
// reader knows, or no sunrise, sunset or next sunrise. A next-day listing
// that does not convert raises Error("'%s' is not a valid date and time"); a
// listing that cannot be read raises Error("Cannot open file %s").
std::optional<PlanetaryHoursTable> MakePlanetaryHours(const PlanetaryHoursInput& input);

} // namespace nivor
