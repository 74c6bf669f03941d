#pragma once

#include "cli/command_line.h"

namespace nivor {

// `nivor --find TEXT`: reads TEXT as a Thelemic date and prints, in UTF-8,
// each run of minutes of the year it names in which the engine's listing at
// the place and zone in use reads as written: its first and its last minute
// on the zone's clock ("Sunday, April 26, 2020 e.v. 2:13 AM – 4:07 PM"), one
// line each, or one JSON object. Returns 0 when at least one run was found;
// when none was, prints why ("No moment of Anno Vx matches: ...") and returns
// 1. Any error (a text that cannot be read, a bad zone or place, an engine
// failure) is one line on standard error, and the status is 1. The options,
// place and year rule come from the settings file; the request's zone,
// longitude and latitude override them for this run and are never saved.
int RunFindCommand(const StartRequest& request);

} // namespace nivor
