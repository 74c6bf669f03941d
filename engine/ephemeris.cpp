/*
 * Wraps the Swiss Ephemeris for one run: body positions, houses, obliquity, sidereal time and
 * ayanamsa, all in degrees and UT Julian days. The constructor points the library at the system
 * data folder once per process and picks the ephemeris files when the whole time span lies inside
 * them, otherwise the Moshier theory. compute turns a library failure, a non-finite result or a
 * silent switch away from the files into an EngineError. The kBodies table gives each Body its
 * names and library id, indexed by the enum's value.
 */
#include "ephemeris.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <swephexp.h>

#include "angles.h"
#include "engine_error.h"

namespace nivor::engine {

namespace {

// Swiss Ephemeris files of the swe-basic-data package: sepl_18, semo_18 and
// seas_18 reach from 1 January 1800 to 1 January 2400 (a moment is kept a
// day inside so that light-time and speed stay within the files).
constexpr double kFilesFirstUt = 2378497.5;
// The files reach from 1 January 1800 to 1 January 2400.
constexpr double kFilesLastUt = 2597640.5;
constexpr const char* kEphemerisPath = "/usr/share/libswe/ephe";

// bodyInfo indexes this table by the Body value, so its rows must stay in the enum's order.
const BodyInfo kBodies[kBodyCount] = {
    {"Sun", "Sun", "Sun", SE_SUN, false, false},
    {"Moon", "Moon", "Moon", SE_MOON, false, false},
    {"Mercury", "Mercury", "Merc", SE_MERCURY, false, false},
    {"Venus", "Venus", "Venu", SE_VENUS, false, false},
    {"Mars", "Mars", "Mars", SE_MARS, false, false},
    {"Jupiter", "Jupiter", "Jupi", SE_JUPITER, false, false},
    {"Saturn", "Saturn", "Satu", SE_SATURN, false, false},
    {"Uranus", "Uranus", "Uran", SE_URANUS, false, false},
    {"Neptune", "Neptune", "Nept", SE_NEPTUNE, false, false},
    {"Pluto", "Pluto", "Plut", SE_PLUTO, false, false},
    {"Chiron", "Chiron", "Chir", SE_CHIRON, true, false},
    {"Ceres", "Ceres", "Cere", SE_CERES, true, false},
    {"Pallas", "Pallas", "Pall", SE_PALLAS, true, false},
    {"Juno", "Juno", "Juno", SE_JUNO, true, false},
    {"Vesta", "Vesta", "Vest", SE_VESTA, true, false},
    {"Lilith", "Lilith", "Lili", SE_MEAN_APOG, false, true},
    {"North Node", "N. Node", "Nort", SE_MEAN_NODE, false, true},
};

bool finite(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

EclipticPosition compute(Body body, double ut, int flags) {
    double x[6] = {};
    char error[AS_MAXCH] = "";
    int result = swe_calc_ut(ut, bodyInfo(body).sweId, flags, x, error);
    // A negative result is the library's error; its message is used when it wrote one.
    if (result < 0 || !finite(x, 6))
        throw EngineError(std::string("cannot compute ") + bodyInfo(body).name + ": " +
                          (error[0] ? error : "no result"));
    // Without its file the library falls back to the Moshier theory on its
    // own; a chart that promises the files must not change theory silently.
    if ((flags & SEFLG_SWIEPH) && !(result & SEFLG_SWIEPH) && !bodyInfo(body).point)
        throw EngineError(std::string("cannot compute ") + bodyInfo(body).name +
                          ": the Swiss Ephemeris files are missing from " + kEphemerisPath +
                          " (package swe-basic-data)");
    EclipticPosition p;
    p.longitude = normalizeDegrees(x[0]);
    p.latitude = x[1];
    p.distance = x[2];
    p.speed = x[3];
    return p;
}

} // namespace

const BodyInfo& bodyInfo(Body body) {
    return kBodies[static_cast<int>(body)];
}

Ephemeris::Ephemeris(double firstUt, double lastUt, bool sidereal) : sidereal_(sidereal) {
    // Set explicitly, so that no file in the working folder or an environment
    // variable ever decides which ephemeris is read.
    static bool pathSet = false;
    // The path is set only once per process, so later Ephemeris objects reuse it.
    if (!pathSet) {
        // The library prefers this variable to the path it is given.
        ::unsetenv("SE_EPHE_PATH");
        swe_set_ephe_path(kEphemerisPath);
        pathSet = true;
    }
    // Both ends of the span must lie within the files; one moment outside sends the whole run to
    // the Moshier theory.
    usesFiles_ = firstUt >= kFilesFirstUt && lastUt <= kFilesLastUt;
    flags_ = usesFiles_ ? SEFLG_SWIEPH : SEFLG_MOSEPH;
    // Fagan/Bradley is set as the library's sidereal mode, which the SEFLG_SIDEREAL flag and
    // ayanamsa use.
    swe_set_sid_mode(SE_SIDM_FAGAN_BRADLEY, 0, 0);
}

EclipticPosition Ephemeris::position(Body body, double ut) const {
    return compute(body, ut, flags_ | SEFLG_SPEED | (sidereal_ ? SEFLG_SIDEREAL : 0));
}

EclipticPosition Ephemeris::tropicalPosition(Body body, double ut, bool withSpeed) const {
    return compute(body, ut, flags_ | (withSpeed ? SEFLG_SPEED : 0));
}

EclipticPosition Ephemeris::topocentricPosition(Body body, double ut, double longitude,
                                                double latitude) const {
    // Sets the observer in the library's global state at height 0, so the place stays in force
    // until the next call sets another.
    swe_set_topo(longitude, latitude, 0);
    return compute(body, ut, flags_ | SEFLG_TOPOCTR);
}

HouseCusps Ephemeris::houses(double ut, double latitude, double longitude, int system) const {
    double cusps[13] = {};
    double angles[10] = {};
    // System 13 still asks the library for cusps, using the letter 'O', but its porphyryInstead
    // stays false.
    int letter = system == 13 ? 'O' : houseSystemLetter(system);
    int result = swe_houses_ex(ut, sidereal_ ? SEFLG_SIDEREAL : 0, latitude, longitude, letter,
                               cusps, angles);
    if (!finite(cusps, 13) || !finite(angles, 2))
        throw EngineError("cannot compute the houses at this place");
    HouseCusps h;
    // The library fills the cusps from index 1, so index 0 is skipped.
    for (int i = 0; i < 12; ++i)
        h.cusps[static_cast<std::size_t>(i)] = normalizeDegrees(cusps[i + 1]);
    h.ascendant = normalizeDegrees(angles[0]);
    h.midheaven = normalizeDegrees(angles[1]);
    // A negative result from swe_houses_ex means the library gave other cusps for this place than
    // the system asked for.
    h.porphyryInstead = result < 0 && system != 13;
    return h;
}

double Ephemeris::trueObliquity(double ut) const {
    double x[6] = {};
    char error[AS_MAXCH] = "";
    // SE_ECL_NUT gives the true obliquity of the ecliptic in x[0].
    swe_calc_ut(ut, SE_ECL_NUT, 0, x, error);
    return x[0];
}

double Ephemeris::siderealTimeDegrees(double ut) const {
    // swe_sidtime returns hours and each hour is 15 degrees, so 6h gives 90.
    return swe_sidtime(ut) * 15.0;
}

double Ephemeris::ayanamsa(double ut) const {
    return swe_get_ayanamsa_ut(ut);
}

char houseSystemLetter(int system) {
    static const char letters[] = "PKECXROMTBDLW";
    // Indices outside 0 to 12 fall back to the first letter, the same as index 0.
    if (system < 0 || system > 12)
        return 'P';
    return letters[system];
}

const char* houseSystemName(int system) {
    static const char* const names[14] = {
        "Placidus",      "Koch",         "Equal",      "Campanus",    "Meridian",
        "Regiomontanus", "Porphyry",     "Morinus",    "Topocentric", "Alcabitius",
        "Equal (MC)",    "Neo-Porphyry", "Whole sign", "None"};
    // Indices outside 0 to 13 give the name of index 0.
    if (system < 0 || system > 13)
        return "Placidus";
    return names[system];
}

} // namespace nivor::engine
