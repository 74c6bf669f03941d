#pragma once

#include <vector>

#include "ephemeris.h"

namespace nivor::engine {

enum class EventKind { Rise, Zenith, Set, Nadir };

struct RiseSetEvent {
    Body body = Body::Sun;
    EventKind kind = EventKind::Rise;
    double ut = 0;        // Julian day UT
    double longitude = 0; // tropical ecliptic longitude at the event, degrees
    double angle = 0;     // rise, set: azimuth from north through east; culminations: altitude
};

// The events of one body from dayStartUt (inclusive) to one day later
// (exclusive) at a place (east longitude, north latitude, degrees).
//
// Rise and set are the almanac events: the upper limb of the Sun and the Moon
// (the centre of any other body, and the geometric position of a computed
// point) on the horizon with 34' of refraction, the Sun's and the Moon's
// parallax and both bodies' semidiameters from their distance. The body's
// apparent position is computed at four moments 12 hours apart around the
// day and interpolated with a cubic. The day is cut at the altitude's
// turning points, one near each upper and lower culmination; between them the
// altitude only rises or only falls, so every crossing is found, however
// brief the dip below or the peak above the horizon (beyond 87 degrees of
// latitude, or where no turning point shows, the day is cut on a half-hour
// grid as well). Each crossing is refined to a fraction of a second. Without
// a crossing (polar day or night) there is no event. Culminations are where
// the local hour angle is 0 (upper) or 180 degrees (lower).
std::vector<RiseSetEvent> findRiseSetEvents(const Ephemeris& ephemeris, Body body,
                                            double dayStartUt, double longitude, double latitude);

const char* eventWord(EventKind kind);

} // namespace nivor::engine
