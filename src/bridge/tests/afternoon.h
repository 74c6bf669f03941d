#pragma once

#include "bridge/astrolog_job.h"

namespace nivor::testing {

// 21 May 2024, 3:07 PM at the default place.
inline ChartMoment Afternoon() {
    ChartMoment moment;
    moment.Year = 2024;
    moment.Month = 5;
    moment.Day = 21;
    moment.Hour = 3;
    moment.Minute = 7;
    moment.Meridiem = "PM";
    moment.Zone = "6";
    moment.Longitude = "93W21";
    moment.Latitude = "45N05";
    return moment;
}

} // namespace nivor::testing
