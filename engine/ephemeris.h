#pragma once

#include <array>

namespace nivor::engine {

// Bodies in listing order.
enum class Body {
    Sun,
    Moon,
    Mercury,
    Venus,
    Mars,
    Jupiter,
    Saturn,
    Uranus,
    Neptune,
    Pluto,
    Chiron,
    Ceres,
    Pallas,
    Juno,
    Vesta,
    Lilith,
    NorthNode
};
constexpr int kBodyCount = 17;

struct BodyInfo {
    const char* name;      // "Mercury", "North Node"
    const char* shortName; // at most 7 characters: "Mercury", "N. Node"
    const char* label;     // the four-letter chart name: "Merc", "Nort"
    int sweId;
    bool asteroid; // needs the asteroid file; missing from the Moshier theory
    bool point;    // a computed point (node, apogee), not a body in the sky
};
const BodyInfo& bodyInfo(Body body);

// Apparent geocentric ecliptic position of the date.
struct EclipticPosition {
    double longitude = 0; // degrees [0, 360)
    double latitude = 0;  // degrees
    double distance = 0;  // AU
    double speed = 0;     // degrees of longitude a day; negative when retrograde
};

struct HouseCusps {
    std::array<double, 12> cusps{}; // degrees, cusp 1 first
    double ascendant = 0;
    double midheaven = 0;
    bool porphyryInstead = false; // the system is undefined at this latitude
};

// The Swiss Ephemeris, set up for one run. Times are Julian days of UT; the
// library supplies delta T. All angles are degrees.
class Ephemeris {
public:
    // Uses the ephemeris files in /usr/share/libswe/ephe when every moment
    // from firstUt to lastUt lies within them (1800 to 2399), else the
    // Moshier theory, which has no asteroids.
    Ephemeris(double firstUt, double lastUt, bool sidereal);

    bool usesFiles() const { return usesFiles_; }
    bool sidereal() const { return sidereal_; }
    bool hasBody(Body body) const { return usesFiles_ || !bodyInfo(body).asteroid; }

    // Tropical or sidereal as set up, with speed.
    EclipticPosition position(Body body, double ut) const;
    // Always tropical; speed only when asked for.
    EclipticPosition tropicalPosition(Body body, double ut, bool withSpeed) const;
    // Tropical, as seen from the place (east longitude, north latitude).
    EclipticPosition topocentricPosition(Body body, double ut, double longitude,
                                         double latitude) const;

    // System index 0 to 12 in the order of the house-system list; 13 (none)
    // gives the Ascendant and Midheaven only.
    HouseCusps houses(double ut, double latitude, double longitude, int system) const;

    double trueObliquity(double ut) const;
    // Greenwich apparent sidereal time in degrees.
    double siderealTimeDegrees(double ut) const;
    // Tropical minus sidereal longitude.
    double ayanamsa(double ut) const;

private:
    int flags_ = 0;
    bool usesFiles_ = false;
    bool sidereal_ = false;
};

// Letter of the Swiss Ephemeris house system, and the system's name.
char houseSystemLetter(int system);
const char* houseSystemName(int system);

} // namespace nivor::engine
