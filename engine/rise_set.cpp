#include "rise_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "angles.h"
#include "civil_date.h"
#include "listings.h"

namespace nivor::engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180.0;
constexpr double kAuKm = 149597870.7;
constexpr double kEarthRadiusKm = 6378.137;
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kSunSemidiameterAt1Au = 959.63 / 3600.0; // degrees
constexpr double kRefraction = 34.0 / 60.0;               // degrees at the horizon
constexpr double kSiderealRate = 360.98564736629;         // degrees a day
constexpr int kStepsPerDay = 48;                          // half-hour grid near the poles
// Half-width of the window around a culmination that holds the altitude's
// turning point: 2 hours, 30 degrees of hour angle (see searchEvents).
constexpr double kTurnWindow = 2.0 / 24.0;
constexpr double kTurnNear = 15.0 / 1440.0;
// Up to this latitude the windows hold every turning point (degrees).
constexpr double kTurnLatitude = 87.0;
// Step of the central difference that gives the altitude's rate (0.86 s).
constexpr double kRateStep = 1e-5;

double wrap180(double degrees) {
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
}

// Apparent position interpolated over the day from four samples.
class Track {
public:
    static constexpr int kSamples = 4;

    static double sampleTime(double dayStartUt, int i) { return dayStartUt - 0.25 + 0.5 * i; }

    Track(const EclipticPosition* samples, double dayStartUt, double obliquity) {
        double sinE = std::sin(obliquity * kRadians);
        double cosE = std::cos(obliquity * kRadians);
        for (int i = 0; i < kSamples; ++i) {
            times_[i] = sampleTime(dayStartUt, i);
            const EclipticPosition& p = samples[i];
            double l = p.longitude * kRadians;
            double b = p.latitude * kRadians;
            double ra = std::atan2(std::sin(l) * cosE - std::tan(b) * sinE, std::cos(l)) / kRadians;
            double dec =
                std::asin(std::sin(b) * cosE + std::cos(b) * sinE * std::sin(l)) / kRadians;
            ra_[i] = i == 0 ? normalizeDegrees(ra) : ra_[i - 1] + wrap180(ra - ra_[i - 1]);
            longitude_[i] =
                i == 0 ? p.longitude : longitude_[i - 1] + wrap180(p.longitude - longitude_[i - 1]);
            dec_[i] = dec;
            distance_[i] = p.distance;
        }
    }

    struct State {
        double rightAscension; // degrees, continuous over the day
        double declination;    // degrees
        double distance;       // AU
    };

    State at(double t) const {
        double w[kSamples];
        weights(t, w);
        return {sum(ra_, w), sum(dec_, w), sum(distance_, w)};
    }

    double longitude(double t) const {
        double w[kSamples];
        weights(t, w);
        return normalizeDegrees(sum(longitude_, w));
    }

private:
    double times_[kSamples] = {};
    double ra_[kSamples] = {};
    double dec_[kSamples] = {};
    double longitude_[kSamples] = {};
    double distance_[kSamples] = {};

    // Lagrange weights of the four samples at time t.
    void weights(double t, double* w) const {
        for (int i = 0; i < kSamples; ++i) {
            w[i] = 1;
            for (int j = 0; j < kSamples; ++j)
                if (j != i)
                    w[i] *= (t - times_[j]) / (times_[i] - times_[j]);
        }
    }

    static double sum(const double* values, const double* w) {
        return values[0] * w[0] + values[1] * w[1] + values[2] * w[2] + values[3] * w[3];
    }
};

// Sky geometry of one body at one place.
class Sky {
public:
    Sky(const Track& track, Body body, double dayStartUt, double siderealStart, double longitude,
        double latitude)
        : track_(track), body_(body), dayStart_(dayStartUt), siderealStart_(siderealStart),
          longitude_(longitude), sinPhi_(std::sin(latitude * kRadians)),
          cosPhi_(std::cos(latitude * kRadians)) {}

    // Local hour angle in degrees, growing without wrap-around.
    double hourAngle(double t, const Track::State& s) const {
        return siderealStart_ + kSiderealRate * (t - dayStart_) + longitude_ - s.rightAscension;
    }
    double hourAngle(double t) const { return hourAngle(t, track_.at(t)); }

    // Geocentric altitude of the centre, degrees.
    double altitude(double t, const Track::State& s) const {
        double dec = s.declination * kRadians;
        double h = hourAngle(t, s) * kRadians;
        double x = sinPhi_ * std::sin(dec) + cosPhi_ * std::cos(dec) * std::cos(h);
        return std::asin(std::clamp(x, -1.0, 1.0)) / kRadians;
    }

    double azimuth(double t) const {
        Track::State s = track_.at(t);
        double dec = s.declination * kRadians;
        double h = hourAngle(t, s) * kRadians;
        double a = std::atan2(std::sin(h), std::cos(h) * sinPhi_ - std::tan(dec) * cosPhi_);
        return normalizeDegrees(a / kRadians + 180.0);
    }

    // Horizontal parallax of the Sun and the Moon, degrees; the planets' is
    // left out.
    double parallax(const Track::State& s) const {
        if (body_ != Body::Moon && body_ != Body::Sun)
            return 0;
        return std::asin(kEarthRadiusKm / (s.distance * kAuKm)) / kRadians;
    }

    // Geocentric altitude of the centre at which the almanac's rise or set happens.
    double horizonAltitude(const Track::State& s) const {
        switch (body_) {
        case Body::Sun:
            return parallax(s) - kRefraction - kSunSemidiameterAt1Au / s.distance;
        case Body::Moon:
            return parallax(s) - kRefraction -
                   std::asin(kMoonRadiusKm / (s.distance * kAuKm)) / kRadians;
        default:
            return bodyInfo(body_).point ? 0.0 : -kRefraction;
        }
    }

    // Altitude above the almanac horizon: positive while the body is up.
    double aboveHorizon(double t) const {
        Track::State s = track_.at(t);
        return altitude(t, s) - horizonAltitude(s);
    }

    // Altitude at a culmination, for the Sun and the Moon as seen from the place.
    double culminationAltitude(double t) const {
        Track::State s = track_.at(t);
        double h = altitude(t, s);
        return h - parallax(s) * std::cos(h * kRadians);
    }

private:
    const Track& track_;
    Body body_;
    double dayStart_;
    double siderealStart_;
    double longitude_;
    double sinPhi_;
    double cosPhi_;
};

// Root of f between low and high (f changes sign there; fLow and fHigh are
// its values at the ends) by regula falsi with the Illinois step, to about
// 0.01 second.
template <typename F> double findRoot(F f, double low, double high, double fLow, double fHigh) {
    int side = 0;
    double t = low;
    for (int i = 0; i < 40 && high - low > 1e-7; ++i) {
        t = (low * fHigh - high * fLow) / (fHigh - fLow);
        double ft = f(t);
        if (ft == 0)
            return t;
        if ((ft > 0) == (fHigh > 0)) {
            high = t;
            fHigh = ft;
            if (side == -1)
                fLow /= 2;
            side = -1;
        } else {
            low = t;
            fLow = ft;
            if (side == 1)
                fHigh /= 2;
            side = 1;
        }
    }
    return t;
}

// Moment near `guess` when the hour angle reaches `target` (mod 360).
double findHourAngle(const Sky& sky, double target, double guess) {
    double t = guess;
    for (int i = 0; i < 4; ++i)
        t += wrap180(target - sky.hourAngle(t)) / kSiderealRate;
    return t;
}

std::string angleText(double degrees) {
    long minutes = static_cast<long>(std::fabs(degrees) * 60.0);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%ld:%02ld'", degrees < 0 && minutes > 0 ? "-" : "",
                  minutes / 60, minutes % 60);
    return buffer;
}

} // namespace

const char* eventWord(EventKind kind) {
    switch (kind) {
    case EventKind::Rise:
        return "rises";
    case EventKind::Zenith:
        return "zeniths";
    case EventKind::Set:
        return "sets";
    case EventKind::Nadir:
        return "nadirs";
    }
    return "";
}

// The events of one body from its four samples (see Track).
std::vector<RiseSetEvent> searchEvents(Body body, const EclipticPosition* samples,
                                       double dayStartUt, double obliquity, double siderealStart,
                                       double longitude, double latitude) {
    Track track(samples, dayStartUt, obliquity);
    Sky sky(track, body, dayStartUt, siderealStart, longitude, latitude);
    const double dayEnd = dayStartUt + 1.0;

    std::vector<RiseSetEvent> events;
    auto add = [&](EventKind kind, double t) {
        if (t < dayStartUt || t >= dayEnd)
            return;
        RiseSetEvent e;
        e.body = body;
        e.kind = kind;
        e.ut = t;
        e.longitude = track.longitude(t);
        e.angle = (kind == EventKind::Rise || kind == EventKind::Set) ? sky.azimuth(t)
                                                                      : sky.culminationAltitude(t);
        events.push_back(e);
    };

    // Rise and set are where the altitude above the almanac horizon changes
    // sign. The altitude has a turning point near each culmination and none
    // in between: with A = sin(lat) sin(dec) and B = cos(lat) cos(dec), the
    // rate of sin(altitude) is A' + B' cos(H) - B H' sin(H), and |A'| + |B'|
    // is at most |dec'|, so a turning point needs |sin H| <= |dec'| / (B H').
    // For the Moon (dec' up to 0.135 radian a day, H' at least 5.9 radians a
    // day, |dec| up to 29.5 degrees) that is within 30 degrees of hour angle
    // (kTurnWindow) of a culmination up to 87 degrees of latitude
    // (kTurnLatitude), for the Sun and the planets further; inside that
    // window the rate itself changes sign once. So the day, cut at its
    // turning points, falls into pieces on which the altitude only rises or
    // only falls: each piece holds at most one crossing, found by the sign at
    // its ends however briefly the body dips below the horizon or peeks above
    // it. Closer to a pole, or where a window shows no turning point, the day
    // is cut on a half-hour grid as well.
    auto above = [&](double t) { return sky.aboveHorizon(t); };
    auto rate = [&](double t) { return above(t + kRateStep) - above(t - kRateStep); };
    std::vector<double> cuts{dayStartUt, dayEnd};
    bool gridToo = std::fabs(latitude) > kTurnLatitude;
    auto cutAtTurn = [&](double culmination) {
        // The turning point is mostly within minutes of the culmination: a
        // short bracket first, the whole window when it holds no sign change.
        for (double reach : {kTurnNear, kTurnWindow}) {
            double low = culmination - reach;
            double high = culmination + reach;
            double rateLow = rate(low);
            double rateHigh = rate(high);
            if ((rateLow < 0) != (rateHigh < 0)) {
                double turn = findRoot(rate, low, high, rateLow, rateHigh);
                if (turn > dayStartUt && turn < dayEnd)
                    cuts.push_back(turn);
                return;
            }
        }
        if (culmination > dayStartUt && culmination < dayEnd)
            cuts.push_back(culmination);
        gridToo = true;
    };

    // Culminations: the hour angle grows by about 361 degrees a day, so each
    // comes once a day or, for a slow body, twice near midnight. The one
    // before the day counts for its turning point only.
    const double period = 360.0 / kSiderealRate;
    double start = sky.hourAngle(dayStartUt);
    for (double target : {0.0, 180.0}) {
        double first =
            dayStartUt +
            (target - start - 360.0 * std::floor((target - start) / 360.0)) / kSiderealRate;
        for (double guess = first - period; guess < dayEnd + 0.1; guess += period) {
            double t = findHourAngle(sky, target, guess);
            add(target == 0.0 ? EventKind::Zenith : EventKind::Nadir, t);
            if (t > dayStartUt - kTurnWindow && t < dayEnd + kTurnWindow)
                cutAtTurn(t);
        }
    }

    if (gridToo)
        for (int i = 1; i < kStepsPerDay; ++i)
            cuts.push_back(dayStartUt + static_cast<double>(i) / kStepsPerDay);
    std::sort(cuts.begin(), cuts.end());
    double t0 = cuts[0];
    double f0 = above(t0);
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        double t1 = cuts[i];
        if (t1 <= t0)
            continue;
        double f1 = above(t1);
        if ((f0 >= 0) != (f1 >= 0))
            add(f1 >= 0 ? EventKind::Rise : EventKind::Set, findRoot(above, t0, t1, f0, f1));
        t0 = t1;
        f0 = f1;
    }
    std::sort(events.begin(), events.end(),
              [](const RiseSetEvent& a, const RiseSetEvent& b) { return a.ut < b.ut; });
    return events;
}

std::vector<RiseSetEvent> findRiseSetEvents(const Ephemeris& ephemeris, Body body,
                                            double dayStartUt, double longitude, double latitude) {
    EclipticPosition samples[Track::kSamples];
    for (int i = 0; i < Track::kSamples; ++i)
        samples[i] = ephemeris.tropicalPosition(body, Track::sampleTime(dayStartUt, i), false);
    return searchEvents(body, samples, dayStartUt, ephemeris.trueObliquity(dayStartUt + 0.5),
                        ephemeris.siderealTimeDegrees(dayStartUt), longitude, latitude);
}

std::string riseSetListing(const ChartData& chart, const Ephemeris& ephemeris) {
    const ChartRequest& request = chart.request;
    const ChartMoment& m = request.moment;
    // All bodies at one moment before the next: the ephemeris computes
    // nutation and precession once for each moment.
    const std::size_t count = chart.bodies.size();
    std::vector<EclipticPosition> samples(count * Track::kSamples);
    for (int i = 0; i < Track::kSamples; ++i)
        for (std::size_t b = 0; b < count; ++b)
            samples[b * Track::kSamples + static_cast<std::size_t>(i)] = ephemeris.tropicalPosition(
                chart.bodies[b].body, Track::sampleTime(chart.dayStartUt, i), false);
    const double obliquity = ephemeris.trueObliquity(chart.dayStartUt + 0.5);
    const double siderealStart = ephemeris.siderealTimeDegrees(chart.dayStartUt);
    std::vector<RiseSetEvent> events;
    for (std::size_t b = 0; b < count; ++b) {
        auto found =
            searchEvents(chart.bodies[b].body, &samples[b * Track::kSamples], chart.dayStartUt,
                         obliquity, siderealStart, m.longitude, m.latitude);
        events.insert(events.end(), found.begin(), found.end());
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const RiseSetEvent& a, const RiseSetEvent& b) { return a.ut < b.ut; });

    const std::string weekday = weekdayAbbreviation(weekdayOf(julianDayAtMidnight(m.date)));
    const std::string date = formatDate(m.date, request.dayFirst);
    const double ayanamsa = request.sidereal ? ephemeris.ayanamsa(chart.dayStartUt + 0.5) : 0.0;
    // No event word and no body name may stand in these lines: readers pick
    // event lines by them.
    std::string out = programTitle() + ": rise and set times of " + date + " at " + placeText(m) +
                      ", " + zoneText(m) + "\n\n";
    for (const RiseSetEvent& e : events) {
        // Nearest minute of local clock time, as almanacs print; an event in
        // the day's last half minute stays on this day.
        long minute = std::lround((e.ut - chart.dayStartUt) * 1440.0);
        minute = std::clamp(minute, 0L, 1439L);
        char line[160];
        std::snprintf(
            line, sizeof line, "%-3s   %10s %7s %7s [%s] %s at %s", weekday.c_str(), date.c_str(),
            formatClock12(static_cast<int>(minute)).c_str(), bodyInfo(e.body).shortName,
            signAbbreviation(static_cast<int>(normalizeDegrees(e.longitude - ayanamsa) / 30.0)),
            eventWord(e.kind), angleText(e.angle).c_str());
        out += line;
        out += "\n";
    }
    out += notesText(chart, false);
    return out;
}

} // namespace nivor::engine
