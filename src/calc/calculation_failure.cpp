/*
 * Formats a failed calculation as two result lines, the second chosen by whether the engine was at
 * fault.
 */
#include "calc/calculation_failure.h"

namespace nivor {

std::vector<std::string> FailedCalculationLines(const std::string& what, bool engineFault) {
    std::string first = "No result: " + what;
    // A period is added unless the text already ends in '.' or ')': 'bad zone' gives 'No result:
    // bad zone.'.
    if (!first.empty() && first.back() != '.' && first.back() != ')') {
        first += '.';
    }
    return {first, engineFault
                       ? "Check the place and the time zone in Options and the engine "
                         "(View > Astrolog data window shows what it wrote), then Calculate again."
                       : "Mend this and Calculate again."};
}

} // namespace nivor
