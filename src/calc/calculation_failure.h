#pragma once

#include "calc/thelemic_date.h"

#include <string>
#include <vector>

namespace nivor {

// Why the last calculation gave no whole Thelemic date, or empty when it did:
// the engine wrote no chart listing ("The engine wrote no chart listing"), or
// the listing gives no sign for the Sun or the Moon ("The engine's chart
// listing gives no sign for the Moon"). Reads what CalculateThelemicDate left
// in `state`.
std::string IncompleteChartReason(const CalculationState& state);

// A failed calculation as the result area states it, on two lines: what went
// wrong ("No result: " and `what`) and how to mend it. `engineFault`: the
// engine was not found, failed or wrote no usable listing (the mend then
// names the place, the zone and the engine); else an error of the moment or
// the options, mended where it names.
std::vector<std::string> FailedCalculationLines(const std::string& what, bool engineFault);

} // namespace nivor
