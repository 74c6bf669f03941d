// libFuzzer target for the chart listing reader (the Sun and Moon lines of
// chart.txt). For any listing, in both sign forms, it checks that
//  - Sol and Luna are set only when a line beginning "Sun" or "Moon" is there
//    and a sign form is chosen, and always so in the degrees form (a line too
//    short for the sign gives an empty sign in the plain form);
//  - the text added to the date line holds each sign read.
#include "calc/thelemic_date.h"
#include "platform/text_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = nivor::SplitLines(input);
    bool sun = false;
    bool moon = false;
    for (const std::string& line : lines) {
        sun = sun || line.rfind("Sun", 0) == 0;
        moon = moon || line.rfind("Moon", 0) == 0;
    }
    for (int signDegrees = -1; signDegrees <= 2; ++signDegrees) {
        std::string dateText = "An iv5";
        nivor::ThelemicDate parts;
        nivor::ReadChartSigns(lines, signDegrees, dateText, parts);
        const bool shown = signDegrees == 0 || signDegrees == 1;
        Check(parts.Sol.empty() || (sun && shown));
        Check(parts.Luna.empty() || (moon && shown));
        if (signDegrees == 1) {
            Check(!parts.Sol.empty() == sun);
            Check(!parts.Luna.empty() == moon);
        }
        Check(dateText.rfind("An iv5", 0) == 0);
        Check(dateText.find(parts.Sol) != std::string::npos);
        Check(dateText.find(parts.Luna) != std::string::npos);
    }
    return 0;
}
