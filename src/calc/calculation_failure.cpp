#include "calc/calculation_failure.h"

#include <array>

namespace nivor {

namespace {

bool IsSign(const std::string& name) {
    static const std::array<const char*, 12> kSigns = {
        "Aries", "Taurus",      "Gemini",    "Cancer",   "Leo",   "Virgo",
        "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
    for (const char* sign : kSigns) {
        if (name == sign) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string IncompleteChartReason(const CalculationState& state) {
    if (state.EngineHeading.empty() && state.SolAt.Sign.empty() && state.LunaAt.Sign.empty()) {
        return "The engine wrote no chart listing";
    }
    const bool sun = IsSign(state.SolAt.Sign);
    const bool moon = IsSign(state.LunaAt.Sign);
    if (sun && moon) {
        return std::string();
    }
    return std::string("The engine's chart listing gives no sign for ") +
           (!sun && !moon ? "the Sun and the Moon" : !sun ? "the Sun" : "the Moon");
}

std::vector<std::string> FailedCalculationLines(const std::string& what, bool engineFault) {
    std::string first = "No result: " + what;
    if (!first.empty() && first.back() != '.' && first.back() != ')') {
        first += '.';
    }
    return {first, engineFault
                       ? "Check the place and the time zone in Options and the engine "
                         "(View > Astrolog data window shows what it wrote), then Calculate again."
                       : "Mend this and Calculate again."};
}

} // namespace nivor
