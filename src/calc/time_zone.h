#pragma once

#include "bridge/astrolog_job.h"
#include "calc/zone_rules.h"
#include "platform/format_settings.h"

#include <optional>
#include <string>

namespace nivor {

// The folder of the system's tz database.
inline constexpr const char* kZoneFolder = "/usr/share/zoneinfo";

// A time zone text (the option value Zone, a batch record's fifth field) is
// either a zone name of the tz database ("America/Chicago", "UTC"), resolved
// for each moment, or a text in the engine's own forms ("6", "-5:30", "CST",
// "H6W"), passed on unchanged for the engine to judge. A text is a name when it
// holds a "/" or, beginning with a letter, names a zone file at the top of
// `folder` in any letter case ("utc").
bool IsZoneName(const std::string& zone, const std::string& folder = kZoneFolder);

// An offset as the switch file states a zone: hours west, with ":MM" when
// there are minutes ("5", "-1", "-5:30", "-10:30", "0"). Seconds round to the
// nearest minute.
std::string OffsetSwitchText(int secondsEast);

// The standard-time offset (seconds east) of a number zone as the engine
// reads it: hours west, optionally signed, with ":MM" minutes or a decimal
// fraction, and an optional "E" (east) or "W" (west) after it ("6", "-1",
// "5:30", "1E", "9.5"). Nothing for a text of another form.
std::optional<int> NumberZoneSecondsEast(const std::string& zone);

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
