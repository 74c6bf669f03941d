/*
 * Gathers the engine's text listings into one list of lines for the output window, and builds the
 * picture's path. The folder overload wraps its folder in an EnginePlace without a serving engine,
 * so both overloads read through ReadEngineListing.
 */
#include "bridge/astrolog_output.h"

#include "bridge/engine_files.h"
#include "bridge/work_folder.h"

#include <iterator>
#include <optional>

namespace nivor {

void AppendAstrologListings(std::vector<std::string>& lines, bool clear,
                            const std::string& workingFolder) {
    AppendAstrologListings(lines, clear, EnginePlace{workingFolder, std::string(), nullptr});
}

void AppendAstrologListings(std::vector<std::string>& lines, bool clear,
                            const EnginePlace& workingFolder) {
    if (clear) {
        lines.clear();
    }
    for (const AstrologListing& listing : kAstrologListings) {
        std::optional<std::vector<std::string>> file =
            ReadEngineListing(workingFolder, listing.file);
        // A missing listing adds no separator or heading, so when chart.txt is missing the lines
        // begin with wheel.txt's blank line.
        if (!file) {
            continue;
        }
        if (listing.separated) {
            lines.emplace_back(" ");
        }
        if (listing.heading != nullptr) {
            lines.emplace_back(listing.heading);
        }
        lines.insert(lines.end(), std::make_move_iterator(file->begin()),
                     std::make_move_iterator(file->end()));
    }
}

std::string ChartPicturePath(const std::string& workingFolder) {
    return workingFolder + "/" + kChartPictureFile;
}

} // namespace nivor
