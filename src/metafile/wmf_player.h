#pragma once

#include "metafile/metafile.h"

#include <string_view>

namespace nivor {

// True when `bytes` start with a placeable header: the key 9AC6CDD7 hex and a
// checksum that matches the header's first ten 16-bit words.
bool IsPlaceableWmf(std::string_view bytes);

// Plays a placeable Windows metafile into `out`. Raises
// Error("Metafile is not valid") when the headers are not sound.
Metafile PlayWmf(std::string_view bytes);

} // namespace nivor
