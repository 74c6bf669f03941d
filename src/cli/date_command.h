#pragma once

#include "cli/command_line.h"

namespace nivor {

// `nivor --date`: computes the Thelemic date of the request's moment with the
// settings file's options and place (the request's zone, longitude and
// latitude override them for this run and are never saved), prints it on
// standard output in UTF-8 (the result lines, or one JSON object) and returns
// 0. Any error (a bad WHEN, a date outside 1904 to 2999, a bad zone or place,
// an engine failure) is one line on standard error, and the status is 1.
// Needs no display and makes no window.
int RunDateCommand(const StartRequest& request);

} // namespace nivor
