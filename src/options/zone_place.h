#pragma once

#include <optional>
#include <string>

namespace nivor {

// A place as the option values Long and Lat hold it ("87W39", "41N51").
struct ZonePlace {
    std::string Long;
    std::string Lat;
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

// What a start without a stored place and zone takes.
struct PlaceDefaults {
    std::string Zone = "6";
    std::string Long = "93W21";
    std::string Lat = "45N05";
};

// The defaults for the machine's zone text: that zone with its principal place
// when the table lists one, else the fixed place.
PlaceDefaults PlaceDefaultsForZone(const std::string& zone,
                                   const std::string& folder = "/usr/share/zoneinfo");

} // namespace nivor
