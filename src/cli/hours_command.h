#pragma once

#include "cli/command_line.h"

namespace nivor {

// `nivor --hours`: the planetary hours of the planetary day that holds the
// request's moment (a date alone: the day that begins at its sunrise; no
// moment: the day in force now, the hour in force marked), made as the hours
// window makes them, with the settings file's place and zone unless the
// request overrides them. Prints a heading, the lengths of light and
// darkness, the 24 hours and the day's Sun and Moon events in UTF-8 (or one
// JSON object with ISO 8601 times), or with `ics` writes that many planetary
// days into an iCalendar file (safely, as the batch conversion writes its
// output). Returns 0, or 1 with one line on standard error for any failure:
// the errors of `--date`, and the message of a day without sunrise or sunset
// (polar day or night). In a calendar the hours stop before the first such
// day, with a note in the file and on standard error.
int RunHoursCommand(const StartRequest& request);

} // namespace nivor
