#pragma once

#include "calc/date_reader.h"
#include "calc/date_request.h"
#include "calc/thelemic_date.h"
#include "calc/zone_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace nivor {

class CalculationContext;

// The Sun's and the Moon's places the engine lists for one moment.
struct ChartPlaces {
    SignPosition Sol;
    SignPosition Luna;
};

// Asks the engine for the places at a moment given on the zone's wall clock
// (as `--date` gives it to the engine).
using PlaceProbe = std::function<ChartPlaces(const ResolvedMoment& moment)>;

// The zone in use, as the search turns its minutes into wall-clock times.
struct SearchZone {
    std::string Zone;          // hours west ("6") or a zone name
    bool DaylightTime = false; // the Daylight Time option, for a zone in hours
    const ZoneRules* Rules = nullptr;
};

// One run of minutes in which the date reads as written: its first and its
// last minute (both inside), on the zone's wall clock and in UTC.
struct FoundInterval {
    ResolvedMoment First;
    ResolvedMoment Last;
};

// Finds every run of minutes in the Thelemic year `pattern.YearCount` (20
// March to 19 March, or equinox to equinox with `yearAtEquinox`) in which the
// engine's listing puts the Sun and the Moon in the written signs and degrees
// and the wall clock's date falls on the written weekday. Each boundary is
// exact to the minute: the listing at the first and the last minute matches,
// at the minute before and the minute after it does not. The search steps by
// the bodies' least and greatest daily motion (the Sun about 1° a day, the
// Moon 12° to 15°) and halves the last step, so it asks the engine some tens
// of times for a date with degrees. Raises Error for a year beyond what the
// engine computes and whatever the probe raises.
std::vector<FoundInterval> FindThelemicDate(const DatePattern& pattern, bool yearAtEquinox,
                                            const SearchZone& zone, const PlaceProbe& probe);

// The first minute of the Thelemic year `count` on the zone's clock: 20 March
// 00:00, or with `atEquinox` the first minute whose listing puts the Sun at 0°
// Aries (the engine's own equinox).
ResolvedMoment ThelemicYearStart(int count, bool atEquinox, const SearchZone& zone,
                                 const PlaceProbe& probe);

// What a search that found nothing says: "No moment of Anno Vx matches: the
// Moon is never at 17° Taurus on a Sunday while the Sun is at 6° Taurus"
// (UTF-8; `anno` is the year's numeral as the options write it).
std::string NoMatchText(const DatePattern& pattern, const std::string& anno);

// A probe that runs the engine through `context`'s jobs as a calculation of
// that moment does (the Chart job alone), leaving its listing and state as
// that calculation would.
PlaceProbe EngineProbe(CalculationContext& context);

} // namespace nivor
