/*
 * Reads the tz database's zone table (zone1970.tab if it can be opened, else zone.tab) to turn
 * zone names into cities and places. Each place is given as "DDDx MM" strings with the seconds
 * dropped. ZoneCities parses every usable row, and PrincipalPlaceOfZone searches that list.
 * PlaceLabels and PlaceDefaultsForZone build on the lookup. The table is read from disk again on
 * every lookup, and no state is kept between calls.
 */
#include "options/zone_place.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

namespace nivor {

namespace {

// Returns false for empty text, so a bare sign never counts as a number.
bool AllDigits(const std::string& text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return !text.empty();
}

// "+DDMM[SS]" or "+DDDMM[SS]" as "DD<letter>MM" without leading zeros on the
// degrees; the sign picks the letter.
std::optional<std::string> Coordinate(const std::string& text, int degreeDigits, char positive,
                                      char negative) {
    // Texts shorter than 2 are rejected by the first test below, before the digit count is used.
    const std::size_t digits = text.size() - 1;
    const auto width = static_cast<std::size_t>(degreeDigits);
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-') ||
        (digits != width + 2 && digits != width + 4) || !AllDigits(text.substr(1))) {
        return std::nullopt;
    }
    // Worked example: "+415100" with 2 degree digits has 6 digits (width + 4), so degrees = 41,
    // the letter is N and the minutes are "51", giving "41N51"; the seconds "00" are dropped, and
    // "-0054" gives "0S54".
    const int degrees = std::stoi(text.substr(1, width));
    return std::to_string(degrees) + (text[0] == '+' ? positive : negative) +
           text.substr(1 + width, 2);
}

// The tz database's table in `folder`: "zone1970.tab", else "zone.tab".
std::string TablePath(const std::string& folder) {
    // An empty folder gives bare file names, which are resolved against the current directory.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    const std::string preferred = base + "zone1970.tab";
    if (std::ifstream(preferred).good()) {
        return preferred;
    }
    return base + "zone.tab";
}

} // namespace

// Searching from index 1 skips the latitude's own sign. For "+5230+01322" the split is at 5, which
// gives "+5230" and "+01322", i.e. "52N30" and "13E22". "+4151" has no second sign, and
// "+4151-087" has a longitude of the wrong length, so both give nothing.
std::optional<ZonePlace> PlaceFromTableCoordinates(const std::string& coordinates) {
    // The longitude starts at the second sign.
    const std::size_t split = coordinates.find_first_of("+-", 1);
    if (split == std::string::npos) {
        return std::nullopt;
    }
    const auto lat = Coordinate(coordinates.substr(0, split), 2, 'N', 'S');
    const auto lon = Coordinate(coordinates.substr(split), 3, 'E', 'W');
    if (!lat || !lon) {
        return std::nullopt;
    }
    return ZonePlace{*lon, *lat};
}

std::string CityOfZoneName(const std::string& zone) {
    // Names that do not start with a letter, such as "6" or "-5:30", have no city.
    if (zone.empty() || !std::isalpha(static_cast<unsigned char>(zone[0]))) {
        return std::string();
    }
    // When there is no '/', rfind returns npos and npos + 1 wraps to 0, so the whole name is kept.
    std::string city = zone.substr(zone.rfind('/') + 1);
    for (char& c : city) {
        if (c == '_') {
            c = ' ';
        }
    }
    return city;
}

std::optional<ZonePlace> PrincipalPlaceOfZone(const std::string& zone, const std::string& folder) {
    // The first row with this zone wins; when no row matches, or the table cannot be read, the
    // result is nothing.
    for (ZoneCity& city : ZoneCities(folder)) {
        if (city.Zone == zone) {
            return std::move(city.Place);
        }
    }
    return std::nullopt;
}

std::vector<ZoneCity> ZoneCities(const std::string& folder) {
    std::vector<ZoneCity> cities;
    std::ifstream table(TablePath(folder));
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string codes;
        std::string coordinates;
        std::string name;
        // Fields are split on whitespace, and any comment column after the zone name is ignored.
        // Rows with fewer than three fields or with unreadable coordinates are skipped.
        if (fields >> codes >> coordinates >> name) {
            if (const auto place = PlaceFromTableCoordinates(coordinates)) {
                cities.push_back({CityOfZoneName(name), name, *place});
            }
        }
    }
    return cities;
}

PlaceLabelTexts PlaceLabels(const std::string& zone, const std::string& lon,
                            const std::string& lat, const std::string& folder) {
    const std::string dot = " \xB7 ";
    const std::string where = lon + " " + lat;
    const std::string city = CityOfZoneName(zone);
    // Numeric zones get the form "zone 6" followed by the place, and the short label is the same.
    if (city.empty()) {
        const std::string text = "zone " + zone + dot + where;
        return {text, text};
    }
    const auto principal = PrincipalPlaceOfZone(zone, folder);
    // The city is named only when lon and lat equal the table's strings exactly; "13E20" beside
    // Berlin's "13E22" gives the zone-only label.
    if (principal && principal->Longitude == lon && principal->Latitude == lat) {
        return {city + dot + zone + dot + where, city + dot + where};
    }
    const std::string text = zone + dot + where;
    return {text, text};
}

std::string PlaceLabel(const std::string& zone, const std::string& lon, const std::string& lat,
                       const std::string& folder) {
    return PlaceLabels(zone, lon, lat, folder).Full;
}

PlaceDefaults PlaceDefaultsForZone(const std::string& zone, const std::string& folder) {
    PlaceDefaults defaults;
    defaults.Zone = zone;
    if (const auto place = PrincipalPlaceOfZone(zone, folder)) {
        defaults.Longitude = place->Longitude;
        defaults.Latitude = place->Latitude;
    } else {
        // A zone the table does not list falls back to the Greenwich constants instead of
        // borrowing another zone's place.
        defaults.Longitude = kGreenwichLongitude;
        defaults.Latitude = kGreenwichLatitude;
    }
    return defaults;
}

} // namespace nivor
