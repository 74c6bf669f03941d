#pragma once

#include "metafile/metafile.h"

#include <string_view>

namespace nivor {

// True when `bytes` start with an enhanced metafile header record (type 1
// with the signature " EMF").
bool IsEmf(std::string_view bytes);

// Plays an enhanced metafile. Raises Error("Metafile is not valid") when the
// header is not sound.
Metafile PlayEmf(std::string_view bytes);

} // namespace nivor
