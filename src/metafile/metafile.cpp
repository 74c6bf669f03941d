/*
 * Picks the player for a metafile's bytes, trying a placeable WMF before an EMF; input over
 * kMaxMetafileBytes, or of neither kind, raises the one error.
 */
#include "metafile/metafile.h"

#include "platform/error.h"
#include "platform/text_file.h"
#include "metafile/emf_player.h"
#include "metafile/wmf_player.h"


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
    return ParseMetafile(ReadRegularFile(path, kMaxMetafileBytes));
}

} // namespace nivor
