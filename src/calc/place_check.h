#pragma once

#include "calc/zone_rules.h"
#include "options/option_values.h"

#include <optional>
#include <string>

namespace nivor {

// A longitude or latitude text as the engine reads it: "13E22" (degrees, a
// direction letter, minutes), "13:22E", "13:22:30E", "13.37E", or a plain
// signed number ("-13.37"; a plain longitude counts west, as the engine
// reads it). Letters in either case; minutes and seconds 0 to 59; at most 180
// (90 for a latitude). Degrees east (north) are positive. Nothing for any
// other text.
std::optional<double> ReadLongitude(const std::string& text);
std::optional<double> ReadLatitude(const std::string& text);

// Raises Nivor's own error, before any engine runs, for a place the engine
// could not read: Error("Longitude '13X22' is not a longitude: write 13E22,
// 13:22E or 13.37E"), likewise for the latitude ("write 52N30, 52:30N or
// 52.5N"). Blanks at either end are allowed, as the engine drops them.
void CheckPlaceTexts(const OptionValues& options);

// Raises Nivor's own error for a place that must not be kept as the place to
// start with: CheckPlaceTexts's, then for the zone Error("Unknown time zone:
// 'NAME'") for a name `rules` do not know (with rules at hand), or
// Error("Time zone 'TEXT' is not a time zone: write ...") for a text in none
// of the engine's forms. The engine's local-time names ("LMT", "LAT") pass:
// an engine may compute them.
void CheckPlaceToKeep(const OptionValues& options, const ZoneRules* rules);

// When the place lies more than 30 degrees of longitude from the longitude
// whose sun time the zone's clock keeps (15 degrees per hour of the zone's
// standard offset at `utcSeconds`), a warning such as "13E22 is far from the
// zone America/Chicago (90W00 keeps its time): sunrise and sunset will look
// wrong"; else, and for a place or zone that cannot be read, empty.
std::string FarFromZoneWarning(const OptionValues& options, const ZoneRules* rules,
                               long long utcSeconds);

} // namespace nivor
