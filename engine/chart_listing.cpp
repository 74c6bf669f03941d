/*
 * Builds the main chart listing: a header line naming the moment, zone, place, house system and
 * zodiac, then one fixed-column line per body followed by the Ascendant and Midheaven. Each line
 * is assembled by positionLine from a four-letter label, and the house cusps are appended beside
 * the first twelve lines when the chart has houses. Trailing blanks are cut from every line, and
 * the notes text closes the listing.
 */
#include <cstdio>

#include "angles.h"
#include "listings.h"

namespace nivor::engine {

namespace {

// Cuts or pads the name to exactly four characters before the colon, so "Ascendant" gives "Asce: "
// and "Sun" gives "Sun : ".
std::string bodyLabel(const char* name) {
    std::string label(name);
    label.resize(4, ' ');
    return label + ": ";
}

// Columns 1-6 name, 7-13 position, 15 "R", 17-23 latitude, 26-27 house,
// 30-38 speed, then the house cusp.
std::string positionLine(const std::string& label, double longitude, const char* retrograde,
                         const std::string& latitude, int house, const std::string& speed) {
    // A house of zero or less keeps two blanks so the columns after it stay aligned.
    char houseText[16] = "  ";
    if (house > 0)
        std::snprintf(houseText, sizeof houseText, "%2d", house);
    return label + formatZodiac(longitude) + " " + retrograde + " " + latitude + "  " + houseText +
           "  " + speed;
}

} // namespace

std::string chartListing(const ChartData& chart) {
    const ChartRequest& request = chart.request;
    std::string out = programTitle() + " chart for " + momentText(chart) + " " +
                      zoneText(request.moment) + " " + placeText(request.moment) + "\n";
    std::string heading = "Body  Locat.  R Latit.   Ho      Speed";
    if (chart.hasHouses)
        heading += std::string("   ") + houseSystemName(request.houseSystem) + " houses";
    else
        heading += "   no houses";
    out += heading + ", " + zodiacText(request) + "\n\n";

    std::vector<std::string> lines;
    for (const BodyPoint& point : chart.bodies) {
        const EclipticPosition& p = point.position;
        // A sign is always printed, so "%+9.4f" fills nine columns, the same width as the blank
        // speed column of the angles.
        char speed[24];
        std::snprintf(speed, sizeof speed, "%+9.4f", p.speed);
        lines.push_back(positionLine(bodyLabel(bodyInfo(point.body).label), p.longitude,
                                     p.speed < 0 ? "R" : " ",
                                     formatSignedDegreesMinutes(p.latitude), point.house, speed));
    }
    // The angles have no latitude or speed, so these blanks keep the house column in place.
    const std::string noLatitude(7, ' ');
    const std::string noSpeed(9, ' ');
    lines.push_back(positionLine(bodyLabel("Ascendant"), chart.houses.ascendant, " ", noLatitude,
                                 chart.ascendantHouse, noSpeed));
    lines.push_back(positionLine(bodyLabel("Midheaven"), chart.houses.midheaven, " ", noLatitude,
                                 chart.midheavenHouse, noSpeed));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Lines and cusps are paired by index, so cusp 1 sits beside the first body.
        if (chart.hasHouses && i < 12) {
            char cusp[48];
            std::snprintf(cusp, sizeof cusp, "   Cusp %2zu: ", i + 1);
            line += cusp + formatZodiac(chart.houses.cusps[i]);
        }
        // Blank columns at the end of the Ascendant and Midheaven lines would otherwise leave
        // trailing spaces.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    out += notesText(chart, true);
    return out;
}

} // namespace nivor::engine
