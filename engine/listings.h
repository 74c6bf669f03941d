#pragma once

#include <string>

#include "chart.h"
#include "ephemeris.h"

namespace nivor::engine {

// Each listing is text with LF line ends; the engine turns them into CR LF
// when it writes a file.

// The chart: header, column headings, an empty line, one line per body and
// the Ascendant and Midheaven, with the house cusps beside the first twelve.
std::string chartListing(const ChartData& chart);

// Rise, upper culmination, set and lower culmination of every listed body
// within the chart's local day, sorted by time.
std::string riseSetListing(const ChartData& chart, const Ephemeris& ephemeris);

std::string aspectListListing(const ChartData& chart);
std::string aspectGridListing(const ChartData& chart);
std::string influenceListing(const ChartData& chart);
std::string horizonListing(const ChartData& chart, const Ephemeris& ephemeris);

// The text wheel: twelve house boxes around a centre panel, at most 80
// columns, at least `rows` lines a house.
std::string textWheelListing(const ChartData& chart, int rows);

} // namespace nivor::engine
