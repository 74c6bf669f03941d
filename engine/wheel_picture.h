#pragma once

#include <string>

#include "chart.h"

namespace nivor::engine {

// The chart wheel as a placeable Windows metafile: the sign ring, the house
// cusps, each body at its longitude with its name and position, the aspect
// lines, and a side panel with the moment, place, house system and positions.
// The Ascendant lies on the left and the zodiac runs counter-clockwise.
std::string wheelPicture(const ChartData& chart);

} // namespace nivor::engine
