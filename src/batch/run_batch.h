#pragma once

#include "batch/batch_target.h"
#include "platform/format_settings.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nivor {

// Converts a file of moments into a file of Thelemic dates. Each input line
// holds, by comma-text rules, Info1, Info2, Date, Time, Zone, Longitude and
// Latitude (further fields are dropped). For each line in turn the date and
// time go to the pickers (read by the locale's rules in `format`; a two-digit
// year or a date without a year take `currentYear`), the place to the option
// values, Calculate runs, and the line's seven fields and the Anno, Sol, Luna
// and Dies parts are kept, each followed by a comma. Afterwards Long and Lat
// get back the texts they had before; Zone and the pickers keep the last
// record's values. The output lines then replace the output file in one step
// (a temporary file beside it is renamed over it), so the output may name the
// input file.
//
// Stops at the first failure by raising Error, leaving the output file as it
// was and the controls as the failing record set them:
//   "Cannot open file %s"             the input cannot be read (nothing changed)
//   "List index out of bounds (%d)"   a line has fewer than seven fields; %d is
//                                     the first missing position of 2 to 6
//   "'%s' is not a valid date"        field 3; likewise "... valid time", field 4
//   any error that Calculate raises
//   "Cannot create file %s"           the output cannot be written (Long and
//                                     Lat are already restored)
//
// `progress`, when given, is called before each record with the number of
// records done and the number of all records, and once more after the last
// with both equal. It returning false stops the run there: Long and Lat are
// restored, the output file is left as it was, and RunBatch returns false.
// Returns true when the output was written.
using BatchProgress = std::function<bool(std::size_t done, std::size_t count)>;
bool RunBatch(const std::string& inputPath, const std::string& outputPath, BatchTarget& target,
              const FormatSettings& format, int currentYear, const BatchProgress& progress = {});

// One output line: the first seven fields, then the four parts, each followed
// by a comma. A value holding a comma or a double quote is written quoted,
// inner quotes doubled, so that it never splits or shifts the row; every other
// value, blanks included, stands as it is.
std::string BatchOutputLine(const std::vector<std::string>& fields, const ThelemicDate& parts);

} // namespace nivor
