#pragma once

#include "platform/datetime.h"

namespace nivor {

// The Sun and Moon event times of the last planetary hours command, as local
// date-time values. All start at zero (30 December 1899, 00:00) and a field
// changes only when a listing line gives it, so a field the current listings
// leave out keeps an older command's value.
struct RiseSetTimes {
    DateTime SunNadir = 0;
    DateTime SunRise = 0;
    DateTime SunZenith = 0;
    DateTime SunSet = 0;
    DateTime MoonNadir = 0;
    DateTime MoonRise = 0;
    DateTime MoonZenith = 0;
    DateTime MoonSet = 0;
    DateTime NextSunRise = 0; // sunrise on the following date
};

// Which fields of RiseSetTimes the current command's listings gave. Cleared
// at the start of every planetary hours command, so that a value kept from an
// earlier command is never shown or used as if it were today's.
struct RiseSetGiven {
    bool SunNadir = false;
    bool SunRise = false;
    bool SunZenith = false;
    bool SunSet = false;
    bool MoonNadir = false;
    bool MoonRise = false;
    bool MoonZenith = false;
    bool MoonSet = false;
    bool NextSunRise = false;
};

} // namespace nivor
