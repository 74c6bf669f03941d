// libFuzzer target for the chart listing reader (the Sun and Moon lines of
// chart.txt). For any listing it checks that
//  - the reader either raises Error or returns a Sun and a Moon line, each
//    with a sign of the twelve, degree 0 to 29 and minute 0 to 59;
//  - in both sign forms Sol and Luna are then set, and the text added to the
//    date line holds each sign read.
#include "calc/thelemic_date.h"
#include "platform/error.h"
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
    nivor::ChartListing listing;
    try {
        listing = nivor::ReadChartListing(lines);
    } catch (const nivor::Error&) {
        return 0;
    }
    bool sun = false;
    bool moon = false;
    for (const nivor::ChartListing::Body& body : listing.Bodies) {
        (body.Sun ? sun : moon) = true;
        Check(body.At.Degree >= 0 && body.At.Degree <= 29);
        Check(body.At.Minute >= 0 && body.At.Minute <= 59);
        Check(nivor::SignName(body.At.Sign.substr(0, 3)) == body.At.Sign);
    }
    Check(sun && moon);
    for (const nivor::SignDegrees signDegrees :
         {nivor::SignDegrees::Simple, nivor::SignDegrees::Degrees}) {
        std::string dateText = "An iv5";
        nivor::ThelemicDate parts;
        nivor::AppendChartSigns(listing, signDegrees, dateText, parts);
        Check(!parts.Sol.empty());
        Check(!parts.Luna.empty());
        Check(dateText.rfind("An iv5", 0) == 0);
        Check(dateText.find(parts.Sol) != std::string::npos);
        Check(dateText.find(parts.Luna) != std::string::npos);
    }
    return 0;
}
