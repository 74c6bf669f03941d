// libFuzzer target for the bundled engine's switch-file parser and the checks
// of the chart's moment and place. Besides crashes and sanitizer reports it
// checks what must hold for every input:
//  - the parser either throws EngineError or returns a request whose moment,
//    place and file names pass the checks (a valid date in the years the
//    ephemeris covers, a clock time within the day, a zone of at most 24
//    hours, a place on the globe, plain file names inside the working folder);
//  - the span the ephemeris is asked for lies within the Moshier theory's;
//  - such a request computes (or fails with EngineError, never otherwise) and
//    gives a listing with CR LF line ends, and a picture when it asks for one;
//  - each blank-separated word of the input, read as a place angle, a clock
//    time or a whole number, stays within the limits it was read with, and a
//    place angle written back to the nearest minute reads back within a
//    minute.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "angles.h"
#include "chart.h"
#include "civil_date.h"
#include "engine.h"
#include "engine_error.h"
#include "switch_file.h"

namespace {

using namespace nivor::engine;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool PlainName(const std::string& name) {
    try {
        checkPlainFileName(name, "file");
    } catch (const EngineError&) {
        return false;
    }
    return true;
}

void CheckWord(std::string_view word) {
    if (auto angle = parseAngle(word, 'W', 'E', 180)) {
        Check(std::isfinite(*angle) && std::fabs(*angle) <= 180);
        auto back = parseAngle(formatPlace(*angle, 'W', 'E'), 'W', 'E', 180);
        Check(back && std::fabs(*back - *angle) <= 1 / 120.0 + 1e-9);
    }
    if (auto hours = parseAngle(word, 'W', 'E', 24))
        Check(std::isfinite(*hours) && std::fabs(*hours) <= 24);
    if (auto seconds = parseClockTime(word))
        Check(*seconds >= 0 && *seconds < 86400);
    if (auto value = parseInteger(word, -2999, 3002))
        Check(*value >= -2999 && *value <= 3002);
}

void CheckWords(std::string_view text) {
    int words = 0;
    std::size_t at = 0;
    while (at < text.size() && words < 64) {
        std::size_t end = text.find_first_of(" \t\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > at) {
            CheckWord(text.substr(at, end - at));
            ++words;
        }
        at = end + 1;
    }
}

void CheckRequest(const ChartRequest& request) {
    const ChartMoment& m = request.moment;
    Check(m.date.month >= 1 && m.date.month <= 12);
    Check(m.date.year >= -2999 && m.date.year <= 3002);
    Check(isValidDate(m.date));
    Check(civilDateOf(julianDayAtMidnight(m.date)) == m.date);
    Check(m.secondsOfDay >= 0 && m.secondsOfDay < 86400);
    Check(std::isfinite(m.zoneHours) && std::fabs(m.zoneHours) <= 24);
    Check(std::isfinite(m.longitude) && std::fabs(m.longitude) <= 180);
    Check(std::isfinite(m.latitude) && std::fabs(m.latitude) <= 90);

    const double first = firstUtNeeded(request);
    const double last = lastUtNeeded(request);
    Check(first < last);
    Check(first >= julianDayAtMidnight({-3000, 3, 1}) && last <= julianDayAtMidnight({3003, 4, 1}));

    Check(request.houseSystem >= 0 && request.houseSystem <= 13);
    Check(request.wheelRows >= 1 && request.wheelRows <= 50);
    for (std::size_t i = 0; i < request.listings.size(); ++i)
        for (std::size_t j = i + 1; j < request.listings.size(); ++j)
            Check(request.listings[i] != request.listings[j]);
    Check(request.metafile == request.pictureFile.has_value());
    if (request.outputFile)
        Check(PlainName(*request.outputFile));
    if (request.pictureFile)
        Check(PlainName(*request.pictureFile) && request.pictureFile != request.outputFile);
}

void CheckOutput(const ChartRequest& request) {
    RequestOutput output;
    try {
        output = computeRequest(request);
    } catch (const EngineError&) {
        return;
    }
    Check(!output.listing.empty());
    for (std::size_t i = 0; i < output.listing.size(); ++i) {
        if (output.listing[i] == '\n')
            Check(i > 0 && output.listing[i - 1] == '\r');
        if (output.listing[i] == '\r')
            Check(i + 1 < output.listing.size() && output.listing[i + 1] == '\n');
    }
    Check(output.picture.empty() != request.metafile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckWords(text);
    ChartRequest request;
    try {
        request = parseSwitchFile(text, "input.txt");
    } catch (const EngineError&) {
        return 0;
    }
    CheckRequest(request);
    CheckOutput(request);
    return 0;
}
