#include "metafile/metafile.h"

#include "platform/error.h"
#include "metafile/emf_player.h"
#include "metafile/wmf_player.h"

#include <fstream>
#include <iterator>

namespace nivor {

Metafile ParseMetafile(std::string_view bytes) {
    if (bytes.size() <= kMaxMetafileBytes) {
        if (IsPlaceableWmf(bytes)) {
            return PlayWmf(bytes);
        }
        if (IsEmf(bytes)) {
            return PlayEmf(bytes);
        }
    }
    throw Error("Metafile is not valid");
}

Metafile ReadMetafile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Error(FormatMessage("Cannot open file %s", path));
    }
    // Reads at most one byte past the limit, so a huge file costs no memory.
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= kMaxMetafileBytes && file.read(buffer, sizeof buffer).gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        throw Error(FormatMessage("Cannot open file %s", path));
    }
    return ParseMetafile(bytes);
}

} // namespace nivor
