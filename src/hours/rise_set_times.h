#pragma once

#include "platform/datetime.h"

#include <optional>
#include <vector>

namespace nivor {

// What one planetary hours command read from its two rise and set listings,
// as local date-time values. Made afresh by every command: an event the
// listings do not give is empty, never a value of an earlier command.
struct RiseSetTimes {
    // The day listing's Sun and Moon events (the last line that gives an
    // event wins), as the Sun and Moon list shows them.
    std::optional<DateTime> SunNadir;
    std::optional<DateTime> SunRise;
    std::optional<DateTime> SunZenith;
    std::optional<DateTime> SunSet;
    std::optional<DateTime> MoonNadir;
    std::optional<DateTime> MoonRise;
    std::optional<DateTime> MoonZenith;
    std::optional<DateTime> MoonSet;
    // Every sunset of the day listing, and every sunrise and sunset of the
    // next-day listing, in listing order. At high latitudes the day listing's
    // only sunset may be the evening before's (just after midnight), and the
    // sunset that ends the day's light stands in the next-day listing.
    std::vector<DateTime> DaySunSets;
    std::vector<DateTime> NextSunRises;
    std::vector<DateTime> NextSunSets;
};

} // namespace nivor
