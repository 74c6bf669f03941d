#pragma once

#include "calc/thelemic_date.h"
#include "calc/zone_rules.h"
#include "platform/datetime.h"
#include "options/option_values.h"

#include <string>
#include <vector>

namespace nivor {

// The moment a `--date` request names: now, a local date and time in the
// zone in use, or an exact instant (a time with "Z" or an offset).
struct WhenRequest {
    enum class Kind { Now, Local, Instant };
    Kind kind = Kind::Now;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0; // east of UTC, for an instant
};

// Reads an ISO 8601 date and time: "2024-03-20T22:06", "2024-03-20 22:06",
// "2024-03-20T22:06:30", a date alone ("2024-03-20", 00:00), any of the timed
// forms followed by "Z" or an offset ("+05:30", "-0600", "+01"). An empty
// text is now. Raises Error("Invalid date and time: 'TEXT' ...") for anything
// else, including a date or time that does not exist on the calendar.
WhenRequest ParseWhen(const std::string& text);

// A request's moment on the wall clock of the zone in use, with its offset.
struct ResolvedMoment {
    DateTime Date = 0;        // whole days
    DateTime Time = 0;        // the time of day, seconds included
    long long UtcSeconds = 0; // since 1970-01-01 00:00 UTC
    int SecondsEast = 0;      // the zone's offset then
    // False for a local request in a zone text that only the engine can read
    // (the local-time names "LMT" and "LAT", or a form Nivor does not know):
    // the wall clock goes to the engine as it stands, and UtcSeconds and
    // SecondsEast are not known (0).
    bool OffsetKnown = true;
};

// Places `when` in the zone `zone` (a text in the engine's forms, hours west or
// one of its zone names (EngineZoneSecondsEast), with the Daylight Time option
// `daylightTime` putting the clock an hour ahead, or an IANA name resolved by
// `rules`): a local request keeps its wall-clock time, an instant
// and now (`nowUtcSeconds`) are shown on the zone's clock. Raises
// Error("Unknown time zone: '%s'"), and Error("Invalid time zone: '%s'") for
// an instant or now in a zone text whose offset Nivor cannot read. A
// local time the clocks skipped gets the offset after the change here; the
// calculation itself refuses it.
ResolvedMoment ResolveWhen(const WhenRequest& when, const std::string& zone, bool daylightTime,
                           const ZoneRules* rules, long long nowUtcSeconds);

// The result lines in UTF-8. With `symbols`, Sol and Luna are written as ☉
// and ☽ and the signs as ♈ to ♓, each symbol followed by U+FE0E so that it is
// drawn as text, not as a colour emoji ("An v12 ☉︎ 24° ♐︎, ☽︎ 14° ♓︎ Dies
// Mercurii").
std::vector<std::string> Utf8ResultLines(const CalculationResult& result,
                                         const CalculationState& state, const OptionValues& options,
                                         bool symbols);

// The civil date and time text of a calculation (as CalculateThelemicDate
// composes it): the date and the time by the Date Format and Time Format
// options in `format`'s names, blanks collapsed. A face that writes UTF-8
// passes UTF-8 names.
std::string CivilText(const OptionValues& options, DateTime date, DateTime time,
                      const FormatSettings& format);

// The symbol of a sign by its name ("Taurus" → "♉︎"), or the name itself
// when it is none of the twelve.
std::string SignSymbol(const std::string& name);

} // namespace nivor
