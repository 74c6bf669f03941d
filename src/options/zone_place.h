#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nivor {

// A place as the option values Longitude and Latitude hold it ("87W39", "41N51").
struct ZonePlace {
    std::string Longitude;
    std::string Latitude;
};

// The principal place of a zone as the tz database's table lists it
// ("zone1970.tab", or "zone.tab" where that is missing, in `folder`): for
// "America/Chicago" 87W39 41N51. Seconds in the table are dropped. Nothing
// when neither table lists the zone or cannot be read.
std::optional<ZonePlace> PrincipalPlaceOfZone(const std::string& zone,
                                              const std::string& folder = "/usr/share/zoneinfo");

// One table line's coordinates ("+415100-0873900", "+5230+01322") as a place;
// nothing for a malformed text.
std::optional<ZonePlace> PlaceFromTableCoordinates(const std::string& coordinates);

// A city of the tz database's table: the last part of its zone name
// ("America/New_York" gives "New York"), the zone and the zone's principal
// place.
struct ZoneCity {
    std::string City;
    std::string Zone;
    ZonePlace Place;
};

// Every zone of the table ("zone1970.tab", else "zone.tab", in `folder`) as a
// city, in the table's order; empty when neither can be read. No network.
std::vector<ZoneCity> ZoneCities(const std::string& folder = "/usr/share/zoneinfo");

// The city a zone name stands for ("Europe/Berlin" gives "Berlin"); empty
// for a number zone.
std::string CityOfZoneName(const std::string& zone);

// The place in use as the main window names it (single-byte Windows-1252,
// parts joined by " \xB7 "): "Berlin \xB7 Europe/Berlin \xB7 13E22 52N30"
// when the place is the zone's principal place, else the zone and the place
// ("Europe/Berlin \xB7 13E20 52N31"); a number zone reads "zone 6".
std::string PlaceLabel(const std::string& zone, const std::string& lon, const std::string& lat,
                       const std::string& folder = "/usr/share/zoneinfo");

// The label in both lengths: Full as PlaceLabel gives it, and Short without
// the zone name when the city names it ("Berlin \xB7 13E22 52N30"), for a
// narrow place such as a status bar.
struct PlaceLabelTexts {
    std::string Full;
    std::string Short;
};
PlaceLabelTexts PlaceLabels(const std::string& zone, const std::string& lon,
                            const std::string& lat,
                            const std::string& folder = "/usr/share/zoneinfo");

// What a start without a stored place and zone takes.
struct PlaceDefaults {
    std::string Zone = "6";
    std::string Longitude = "93W21";
    std::string Latitude = "45N05";
};

// Greenwich, where a start in a zone without a city (UTC, a bare offset)
// stands.
inline constexpr const char* kGreenwichLongitude = "0W00";
inline constexpr const char* kGreenwichLatitude = "51N29";

// The defaults for the machine's zone text: that zone with its principal place
// when the table lists one, else Greenwich.
PlaceDefaults PlaceDefaultsForZone(const std::string& zone,
                                   const std::string& folder = "/usr/share/zoneinfo");

} // namespace nivor
