#pragma once

#include <string>
#include <vector>

namespace nivor {

// A failed calculation as the result area states it, on two lines: what went
// wrong ("No result: " and `what`) and how to mend it. `engineFault`: the
// engine was not found, failed or wrote no usable listing (the mend then
// names the place, the zone and the engine); else an error of the moment or
// the options, mended where it names.
std::vector<std::string> FailedCalculationLines(const std::string& what, bool engineFault);

} // namespace nivor
