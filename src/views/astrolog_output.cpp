#include "views/astrolog_output.h"

#include "platform/text_file.h"

namespace nivor {

void AppendAstrologListings(std::vector<std::string>& lines, bool clear,
                            const std::string& folder) {
    if (clear) {
        lines.clear();
    }
    for (const AstrologListing& listing : kAstrologListings) {
        const std::string path = folder + "/" + listing.file;
        if (!FileExists(path)) {
            continue;
        }
        if (listing.separated) {
            lines.emplace_back(" ");
        }
        if (listing.heading != nullptr) {
            lines.emplace_back(listing.heading);
        }
        std::vector<std::string> file = ReadTextLines(path);
        lines.insert(lines.end(), std::make_move_iterator(file.begin()),
                     std::make_move_iterator(file.end()));
    }
}

std::string ChartPicturePath(const std::string& folder) {
    return folder + "/" + kChartPictureFile;
}

} // namespace nivor
