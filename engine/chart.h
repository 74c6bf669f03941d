#pragma once

#include <string>
#include <vector>

#include "ephemeris.h"
#include "switch_file.h"

namespace nivor::engine {

struct BodyPoint {
    Body body = Body::Sun;
    EclipticPosition position;
    int house = 0; // 1 to 12; 0 without houses
};

// One chart: the request, its moment and every listed body's position.
struct ChartData {
    ChartRequest request;
    double ut = 0;                 // the chart's moment, Julian day UT
    double dayStartUt = 0;         // 00:00 local clock time of the chart's date
    std::vector<BodyPoint> bodies; // Sun ... Pluto, extras that are on, North Node
    bool hasHouses = true;
    HouseCusps houses; // Ascendant and Midheaven always; cusps when hasHouses
    int ascendantHouse = 0;
    int midheavenHouse = 0;
    std::vector<std::string> notes; // "Note: ..." lines on the ephemeris, for every listing
    std::string houseNote;          // "Note: ..." when the house system had to be replaced
};

// The time span a request needs from the ephemeris: its local day with half a
// day on either side for rise and set searches.
double firstUtNeeded(const ChartRequest& request);
double lastUtNeeded(const ChartRequest& request);

// Without `withPositions` only the list of bodies and the notes are filled
// (all a rise-and-set listing needs of the chart).
ChartData computeChart(const ChartRequest& request, const Ephemeris& ephemeris,
                       bool withPositions = true);

// House 1 to 12 that contains the longitude.
int houseOf(double longitude, const HouseCusps& houses);

// Texts shared by the listings.
std::string programTitle();
std::string zoneText(const ChartMoment& moment);     // "ST UTC-6:00"
std::string placeText(const ChartMoment& moment);    // "93W21 45N05"
std::string momentText(const ChartData& chart);      // "Tue 5/21/2024 3:07pm"
std::string zodiacText(const ChartRequest& request); // "tropical zodiac"
// The note lines after an empty line, or nothing when there are none.
std::string notesText(const ChartData& chart, bool withHouses);

} // namespace nivor::engine
