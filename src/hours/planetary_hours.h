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

// Shown, and the command ended, when the listings hold no sunrise or sunset
// for the picked date or no sunrise for the next (polar day or night).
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
    std::string folder = kAstrologFolder; // where the engine writes its listings
    // Resolve a zone name per listing (each listing is in the offset its own
    // date has); without rules both listings count as written in one offset.
    const ZoneRules* zones = nullptr;
};

// What the planetary hours window shows after a completed command.
struct PlanetaryHoursTable {
    std::vector<std::string> SunMoonLines; // nine lines
    HoursGrid Grid;                        // headings and the 24 hours
    std::vector<std::string> HoursLines;   // 27 lines
    std::string StatusText;
    HoursDay Day; // the times the hours are made from, for the hour in force
};

// The planetary hours command after its calculation: two engine runs, the two
// listings read into the program's one RiseSetTimes, and the table made from
// them. One instance lives for the whole run of the program, so RiseSetTimes
// keeps its values from one command to the next.
class PlanetaryHours {
public:
    // Returns the table to show, or nothing when the command ended with a
    // message (already shown): a day listing that does not convert, no
    // listing, a listing in no layout the reader knows, or no sunrise or
    // sunset. A next-day listing that does not
    // convert raises Error("'%s' is not a valid date and time"); a listing
    // that cannot be read raises Error("Cannot open file %s").
    std::optional<PlanetaryHoursTable> Run(const PlanetaryHoursInput& input);

    const RiseSetTimes& Times() const { return times_; }
    const RiseSetGiven& Given() const { return given_; }

private:
    RiseSetTimes times_;
    RiseSetGiven given_;
};

} // namespace nivor
