#pragma once

#include "bridge/astrolog_job.h"
#include "bridge/work_folder.h"

#include <string>
#include <vector>

namespace nivor {

// The engine's text listings in the order the output window shows them, each
// with the lines written before it: a line of one blank (not for the first)
// and, for some, a heading line.
struct AstrologListing {
    const char* file;    // inside the working folder
    const char* heading; // nullptr: no heading line
    bool separated;      // a line holding one blank comes first
};

inline constexpr AstrologListing kAstrologListings[] = {
    {"chart.txt", nullptr, false},
    {"wheel.txt", nullptr, true},
    {"riseset.txt", "Rise and Set Times", true},
    {"risesetn.txt", "Rise and Set Times (next day)", true},
    {"planets.txt", "Planetary Positions", true},
    {"aspects.txt", "Aspect Charts", true},
};

inline constexpr const char* kChartPictureFile = "chart.wmf";

// The text part of the output command: empties `lines` when `clear` is set,
// then appends every listing of `workingFolder` that exists, with its separator and
// heading, line for line as the file holds it. A listing that exists but
// cannot be read raises Error("Cannot open file %s") with its path; the lines
// appended before it stay in `lines`.
void AppendAstrologListings(std::vector<std::string>& lines, bool clear,
                            const std::string& workingFolder = kDefaultWorkingFolder);
// The same for the listings of `engine` (its folder, or its serving engine's
// answers).
void AppendAstrologListings(std::vector<std::string>& lines, bool clear,
                            const EnginePlace& engine);

// The path of the chart picture in `workingFolder` ("astrolog/chart.wmf").
std::string ChartPicturePath(const std::string& workingFolder = kDefaultWorkingFolder);

} // namespace nivor
