/*
 * Builds the horizon listing: for each chart body, its topocentric ecliptic position is turned
 * into altitude and azimuth at the chart's moment and place. Azimuth is measured from north
 * through east and also given as one of sixteen compass points, and both angles are printed to
 * whole minutes.
 */
#include <cmath>
#include <cstdio>

#include <swephexp.h>

#include "angles.h"
#include "listings.h"

namespace nivor::engine {

namespace {

const char* compassPoint(double azimuth) {
    static const char* const points[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    // Shifting by half a sector centres each 22.5-degree sector on its point: 350 becomes 1.25,
    // which is N, and 100 becomes 111.25, which is E.
    return points[static_cast<int>(normalizeDegrees(azimuth + 11.25) / 22.5) % 16];
}

std::string degreesMinutes(double degrees, bool withSign) {
    // Whole minutes are cut, not rounded, so 12.999 degrees prints as 12:59'.
    long minutes = static_cast<long>(std::fabs(degrees) * 60.0);
    char buffer[48];
    if (withSign)
        std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld'", degrees < 0 ? '-' : '+',
                      minutes / 60, minutes % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%3ld:%02ld'", minutes / 60, minutes % 60);
    return buffer;
}

} // namespace

std::string horizonListing(const ChartData& chart, const Ephemeris& ephemeris) {
    const ChartMoment& m = chart.request.moment;
    std::string out = "Horizon listing for " + momentText(chart) + " at " + placeText(m) +
                      ": altitude above the horizon without refraction, azimuth from north "
                      "through east,\nas seen from the place.\n\n";
    out += "Body        Altitude   Azimuth\n";
    double place[3] = {m.longitude, m.latitude, 0};
    for (const BodyPoint& point : chart.bodies) {
        EclipticPosition p =
            ephemeris.topocentricPosition(point.body, chart.ut, m.longitude, m.latitude);
        double in[3] = {p.longitude, p.latitude, p.distance};
        double horizon[3] = {};
        // A pressure of 0 turns refraction off, matching the header; horizon[1] is the true
        // altitude.
        swe_azalt(chart.ut, SE_ECL2HOR, place, 0, 10, in, horizon);
        // The library counts azimuth from the south through the west.
        double azimuth = normalizeDegrees(horizon[0] + 180.0);
        char line[120];
        std::snprintf(line, sizeof line, "%-10s  %s  %s %s", bodyInfo(point.body).name,
                      degreesMinutes(horizon[1], true).c_str(),
                      degreesMinutes(azimuth, false).c_str(), compassPoint(azimuth));
        out += line;
        out += "\n";
    }
    return out;
}

} // namespace nivor::engine
