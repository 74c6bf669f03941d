/*
 * Builds a ChartData from a request and an ephemeris, and supplies the short texts that the
 * listings share. computeChart first fixes the list of bodies: Sun to Pluto, then the extras that
 * are switched on and that the ephemeris has, then the North Node. It records notes and, when
 * positions are wanted, asks for the house cusps first and then each body's position and house.
 * dayStartUt anchors both the chart's moment and the span given by firstUtNeeded and lastUtNeeded.
 */
#include "chart.h"

#include <cmath>
#include <cstdio>

#include "angles.h"
#include "civil_date.h"

namespace nivor::engine {

namespace {

double dayStartUt(const ChartRequest& request) {
    // clockToUtHours is divided by 24 to turn hours into days. A clock 6 hours behind UT adds
    // 0.25.
    return julianDayAtMidnight(request.moment.date) + request.moment.clockToUtHours() / 24.0;
}

} // namespace

double firstUtNeeded(const ChartRequest& request) {
    return dayStartUt(request) - 0.5;
}

double lastUtNeeded(const ChartRequest& request) {
    return dayStartUt(request) + 1.5;
}

// Cusp i opens house i + 1, and each span is measured mod 360, so a house that crosses 0 degrees
// still works. With cusps at 350 and 20, longitude 5 gives normalizeDegrees(-345) = 15, which is
// less than 30.
int houseOf(double longitude, const HouseCusps& houses) {
    for (int i = 0; i < 12; ++i) {
        double start = houses.cusps[static_cast<std::size_t>(i)];
        double span =
            normalizeDegrees(houses.cusps[static_cast<std::size_t>((i + 1) % 12)] - start);
        if (normalizeDegrees(longitude - start) < span)
            return i + 1;
    }
    return 1; // all cusps equal: only at a pole
}

ChartData computeChart(const ChartRequest& request, const Ephemeris& ephemeris,
                       bool withPositions) {
    ChartData chart;
    chart.request = request;
    chart.dayStartUt = dayStartUt(request);
    chart.ut = chart.dayStartUt + request.moment.secondsOfDay / 86400.0;
    // Only house system 13 turns houses off; every body then keeps house 0.
    chart.hasHouses = request.houseSystem != 13;

    std::vector<Body> bodies;
    // Relies on the Body values from 0 to Pluto being contiguous, and on the extras following
    // Chiron in the same order as request.extras.
    for (int b = 0; b <= static_cast<int>(Body::Pluto); ++b)
        bodies.push_back(static_cast<Body>(b));
    std::string leftOut;
    for (int e = 0; e < kExtraCount; ++e) {
        if (!request.extras[static_cast<std::size_t>(e)])
            continue;
        Body body = static_cast<Body>(static_cast<int>(Body::Chiron) + e);
        if (ephemeris.hasBody(body)) {
            bodies.push_back(body);
        } else {
            leftOut += leftOut.empty() ? "" : ", ";
            leftOut += bodyInfo(body).name;
        }
    }
    bodies.push_back(Body::NorthNode);

    // The extras that were left out are reported only in this note.
    if (!ephemeris.usesFiles()) {
        std::string note = "Note: positions from the Moshier theory (the ephemeris files cover "
                           "1800 to 2399)";
        if (!leftOut.empty())
            note += "; left out, for want of an asteroid ephemeris: " + leftOut;
        chart.notes.push_back(note + ".");
    }

    // Without positions, house cusps are never fetched and every body keeps a default position and
    // house 0.
    if (!withPositions) {
        for (Body body : bodies)
            chart.bodies.push_back(BodyPoint{body, EclipticPosition{}, 0});
        return chart;
    }
    chart.houses = ephemeris.houses(chart.ut, request.moment.latitude, request.moment.longitude,
                                    request.houseSystem);
    if (chart.houses.porphyryInstead)
        chart.houseNote = std::string("Note: ") + houseSystemName(request.houseSystem) +
                          " houses are undefined at this latitude; Porphyry houses shown.";
    for (Body body : bodies) {
        BodyPoint point;
        point.body = body;
        point.position = ephemeris.position(body, chart.ut);
        if (chart.hasHouses)
            point.house = houseOf(point.position.longitude, chart.houses);
        chart.bodies.push_back(point);
    }
    if (chart.hasHouses) {
        chart.ascendantHouse = houseOf(chart.houses.ascendant, chart.houses);
        chart.midheavenHouse = houseOf(chart.houses.midheaven, chart.houses);
    }
    return chart;
}

std::string programTitle() {
    return "Nivor engine 0.1.0";
}

std::string zoneText(const ChartMoment& moment) {
    // The clock's offset from UT, east positive as usual for "UTC+1".
    double offset = -moment.clockToUtHours();
    // For example, a clockToUtHours of -5.5 gives an offset of 5.5 and 330 minutes, printed as
    // "UTC+5:30".
    long minutes = std::lround(std::fabs(offset) * 60.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s UTC%c%ld:%02ld", moment.daylight ? "DT" : "ST",
                  offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return buffer;
}

std::string placeText(const ChartMoment& moment) {
    return formatPlace(moment.longitude, 'E', 'W') + " " + formatPlace(moment.latitude, 'N', 'S');
}

std::string momentText(const ChartData& chart) {
    const ChartMoment& m = chart.request.moment;
    // formatClock12 receives whole minutes, so the seconds are dropped.
    return std::string(weekdayAbbreviation(weekdayOf(julianDayAtMidnight(m.date)))) + " " +
           formatDate(m.date, chart.request.dayFirst) + " " + formatClock12(m.secondsOfDay / 60);
}

std::string zodiacText(const ChartRequest& request) {
    return request.sidereal ? "sidereal zodiac (Fagan-Bradley)" : "tropical zodiac";
}

std::string notesText(const ChartData& chart, bool withHouses) {
    std::string out;
    for (const std::string& note : chart.notes)
        out += note + "\n";
    if (withHouses && !chart.houseNote.empty())
        out += chart.houseNote + "\n";
    // The leading empty line is added only when there is at least one note.
    return out.empty() ? out : "\n" + out;
}

} // namespace nivor::engine
