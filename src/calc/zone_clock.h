#pragma once

#include "calc/date_request.h"
#include "calc/zone_rules.h"
#include "options/option_values.h"

#include <string>

namespace nivor {

// The computer's own zone at one instant: its name as the zone rules spell it
// (empty when the computer's zone has none) and its offset then.
struct ComputerZone {
    std::string Name;
    int SecondsEast = 0;
};

// "Now" as every face of the program reads it: the current instant shown on
// the clock of the zone in use, as `--date` does.
struct ZoneClockReading {
    ResolvedMoment Moment; // the zone's wall-clock date and time, seconds included
    // The zone in use as the status bar names it when its clock is not the
    // computer's ("America/New_York", "zone 6"), else empty.
    std::string OtherZone;
};

// The instant `utcSeconds` on the clock of the option values' Zone: a zone
// name by `rules` (its daylight time rules included), a number of hours west
// with the Daylight Time option putting it an hour ahead. The zone counts as
// the computer's when it names the same zone (a name), or has the same offset
// at that instant (a number). Raises Error("Unknown time zone: '%s'") and
// Error("Invalid time zone: '%s'") as ResolveWhen does.
ZoneClockReading ReadZoneClock(const OptionValues& options, const ZoneRules* rules,
                               long long utcSeconds, const ComputerZone& computer);

} // namespace nivor
