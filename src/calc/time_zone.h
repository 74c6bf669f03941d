#pragma once

#include "bridge/astrolog_job.h"
#include "calc/zone_rules.h"
#include "platform/format_settings.h"

#include <optional>
#include <string>

namespace nivor {

// A time zone text (the option value Zone, a batch record's fifth field) is
// either a zone name of the tz database ("America/Chicago", "UTC"), resolved
// for each moment with its own daylight time, or a text in the engine's own
// forms ("6", "-5:30", "CET", "CST", "H6W"), passed on unchanged for the
// engine to judge, with the Daylight Time option. A text is a name only when
// it holds a "/" or is "UTC" (in any letter case): "CET", "EST" and the like
// are the engine's own zone names, fixed hours from Greenwich.
bool IsZoneName(const std::string& zone);

// An offset as the switch file states a zone: hours west, with ":MM" when
// there are minutes ("5", "-1", "-5:30", "-10:30", "0"). Seconds round to the
// nearest minute.
std::string OffsetSwitchText(int secondsEast);

// The standard-time offset (seconds east) of a zone text in the engine's own
// forms, as the engine reads it: hours west, optionally signed, with ":MM"
// minutes or a decimal fraction, and an optional "E" (east) or "W" (west)
// after it or between hours and minutes ("6", "-1", "5:30", "1E", "9.5",
// "5E30"); the same after an "H" ("H5W", "h2e"); or one of the engine's zone
// names in any letter case ("CET" -1, "CST" 6, "CDT" 5, "IST" -5.5; the
// daylight names hold their summer hour). Nothing for the local-time names
// ("LMT", "LAT"), whose offset depends on the place, nor for any other text.
std::optional<int> EngineZoneSecondsEast(const std::string& zone);

// Whether `zone` is one of the engine's local-time names, local mean time
// ("LMT", "LT", "L") or local apparent time ("LAT"), in any letter case: an
// engine that computes them places the clock by the longitude.
bool IsLocalTimeZoneName(const std::string& zone);

// The wall-clock time of a moment (its 12-hour clock read as 0 to 23 hours).
LocalClock ClockOf(const ChartMoment& moment);

// What to do with a wall-clock time the clocks skipped: refuse it (a picked
// moment), or take the offset after the change (a derived moment such as the
// next day's rise and set run).
enum class GapRule { Refuse, TakeLater };

// The offset (seconds east) of a moment whose Zone is a name. Raises
// Error("Unknown time zone: '%s'") for a name the rules do not know, and under
// GapRule::Refuse Error("TIME does not exist in ZONE on DATE (the clocks go
// forward)") with the short time and date of `format`. An overlap takes the
// earlier moment.
int NamedZoneOffset(const ChartMoment& moment, const ZoneRules& rules, GapRule gapRule,
                    const FormatSettings& format);

// A moment as the engine gets it: a named zone replaced by its offset text at
// that moment, which is always standard time ("ST"), so the Daylight Time
// option does not apply. A number zone, or no rules, leaves the moment as it
// is.
struct EngineMoment {
    ChartMoment Moment;
    bool StandardTimeOnly = false;
};
EngineMoment ResolveZone(const ChartMoment& moment, const ZoneRules* rules, GapRule gapRule,
                         const FormatSettings& format);

} // namespace nivor
