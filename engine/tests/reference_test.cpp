// The Sun's and the Moon's apparent geocentric longitudes against
// independent references:
//
// * Published: Jean Meeus, Astronomical Algorithms (2nd ed., 1998), example
//   25.b (the Sun on 1992 October 13.0 TD: 199deg54'21.56" from the complete
//   VSOP87) and example 47.a (the Moon on 1992 April 12.0 TD: 133.167265 deg
//   from the chapter 47 series).
// * Computed here by an independent method, at 24 moments from 1900 to 2100:
//   the Sun from VSOP87D (Earth, the terms of Meeus' appendix III) with the
//   FK5 correction, the largest 21 terms of the IAU 1980 nutation and annual
//   aberration, good to about 1"; the Moon from the ELP-2000/82 truncation of
//   Meeus chapter 47 (60 terms in longitude), which Meeus gives as good to
//   about 10".
//
// Tolerances follow those accuracies: 2" for the Sun and 12" for the Moon
// against the series (the largest differences seen are 0.5" and 8.3"), 1"
// against the Sun example and 10" against the Moon example (itself computed
// with the chapter 47 series).
#include <cmath>

#include <gtest/gtest.h>
#include <swephexp.h>

#include "angles.h"
#include "ephemeris.h"

using namespace nivor::engine;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

struct Term {
    double a, b, c;
};

double series(const Term* terms, std::size_t count, double tau) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += terms[i].a * std::cos(terms[i].b + terms[i].c * tau);
    return sum;
}

// VSOP87D, Earth, heliocentric longitude (1e-8 radian), Meeus table 32.A.
const Term kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
const Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
const Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
const Term kL3[] = {{289, 5.844, 6283.076}, {35, 0, 0},      {17, 5.49, 12566.15},
                    {3, 5.20, 155.42},      {1, 4.72, 3.52}, {1, 5.30, 18849.23},
                    {1, 5.97, 242.73}};
const Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
const Term kL5[] = {{1, 3.14, 0}};
// Radius vector (1e-8 AU), the leading terms: enough for the aberration.
const Term kR0[] = {
    {100013989, 0, 0},          {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849},          {1576, 2.8469, 7860.4194}};
const Term kR1[] = {{103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}};

template <std::size_t N> double sum(const Term (&terms)[N], double tau) {
    return series(terms, N, tau);
}

// Nutation in longitude, degrees: the 21 largest terms of the IAU 1980
// series (Meeus table 22.A), good to about 0.1".
double nutationInLongitude(double t) {
    double d = (297.85036 + 445267.111480 * t - 0.0019142 * t * t) * kRad;
    double m = (357.52772 + 35999.050340 * t - 0.0001603 * t * t) * kRad;
    double mm = (134.96298 + 477198.867398 * t + 0.0086972 * t * t) * kRad;
    double f = (93.27191 + 483202.017538 * t - 0.0036825 * t * t) * kRad;
    double o = (125.04452 - 1934.136261 * t + 0.0020708 * t * t) * kRad;
    struct N {
        int d, m, mm, f, o;
        double s0, s1;
    };
    const N terms[] = {
        {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6},
        {0, 0, 0, 2, 2, -2274, -0.2},     {0, 0, 0, 0, 2, 2062, 0.2},
        {0, 1, 0, 0, 0, 1426, -3.4},      {0, 0, 1, 0, 0, 712, 0.1},
        {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},
        {0, 0, 1, 2, 2, -301, 0},         {-2, -1, 0, 2, 2, 217, -0.5},
        {-2, 0, 1, 0, 0, -158, 0},        {-2, 0, 0, 2, 1, 129, 0.1},
        {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},
        {0, 0, 1, 0, 1, 63, 0.1},         {2, 0, -1, 2, 2, -59, 0},
        {0, 0, -1, 0, 1, -58, -0.1},      {0, 0, 1, 2, 1, -51, 0},
        {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},
        {2, 0, 0, 2, 2, -38, 0},
    };
    double sumValue = 0;
    for (const N& n : terms)
        sumValue += (n.s0 + n.s1 * t) * std::sin(n.d * d + n.m * m + n.mm * mm + n.f * f + n.o * o);
    return sumValue * 0.0001 / 3600.0;
}

// Apparent longitude of the Sun, degrees, at a Julian day of TT.
double referenceSun(double jde) {
    double tau = (jde - 2451545.0) / 365250.0;
    double t = tau * 10;
    double l = (sum(kL0, tau) + sum(kL1, tau) * tau + sum(kL2, tau) * tau * tau +
                sum(kL3, tau) * std::pow(tau, 3) + sum(kL4, tau) * std::pow(tau, 4) +
                sum(kL5, tau) * std::pow(tau, 5)) /
               1e8;
    double r = (sum(kR0, tau) + sum(kR1, tau) * tau) / 1e8;
    double theta = l / kRad + 180.0;
    theta += -0.09033 / 3600.0; // to the FK5 system
    return normalizeDegrees(theta + nutationInLongitude(t) - 20.4898 / 3600.0 / r);
}

// Meeus chapter 47 (ELP-2000/82 truncated), apparent longitude, degrees.
double referenceMoon(double jde) {
    double t = (jde - 2451545.0) / 36525.0;
    double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    double lp = 218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
    double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
    double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
    double mm = 134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
    double f = 93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;
    double a1 = 119.75 + 131.849 * t;
    double a2 = 53.09 + 479264.290 * t;
    double e = 1 - 0.002516 * t - 0.0000074 * t2;
    struct L {
        int d, m, mm, f;
        double sl;
    };
    const L terms[] = {
        {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},  {0, 0, 2, 0, 213618},
        {0, 1, 0, 0, -185116}, {0, 0, 0, 2, -114332},  {2, 0, -2, 0, 58793},  {2, -1, -1, 0, 57066},
        {2, 0, 1, 0, 53322},   {2, -1, 0, 0, 45758},   {0, 1, -1, 0, -40923}, {1, 0, 0, 0, -34720},
        {0, 1, 1, 0, -30383},  {2, 0, 0, -2, 15327},   {0, 0, 1, 2, -12528},  {0, 0, 1, -2, 10980},
        {4, 0, -1, 0, 10675},  {0, 0, 3, 0, 10034},    {4, 0, -2, 0, 8548},   {2, 1, -1, 0, -7888},
        {2, 1, 0, 0, -6766},   {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},    {2, -1, 1, 0, 4036},
        {2, 0, 2, 0, 3994},    {4, 0, 0, 0, 3861},     {2, 0, -3, 0, 3665},   {0, 1, -2, 0, -2689},
        {2, 0, -1, 2, -2602},  {2, -1, -2, 0, 2390},   {1, 0, 1, 0, -2348},   {2, -2, 0, 0, 2236},
        {0, 1, 2, 0, -2120},   {0, 2, 0, 0, -2069},    {2, -2, -1, 0, 2048},  {2, 0, 1, -2, -1773},
        {2, 0, 0, 2, -1595},   {4, -1, -1, 0, 1215},   {0, 0, 2, 2, -1110},   {3, 0, -1, 0, -892},
        {2, 1, 1, 0, -810},    {4, -1, -2, 0, 759},    {0, 2, -1, 0, -713},   {2, 2, -1, 0, -700},
        {2, 1, -2, 0, 691},    {2, -1, 0, -2, 596},    {4, 0, 1, 0, 549},     {0, 0, 4, 0, 537},
        {4, -1, 0, 0, 520},    {1, 0, -2, 0, -487},    {2, 1, 0, -2, -399},   {0, 0, 2, -2, -381},
        {1, 1, 1, 0, 351},     {3, 0, -2, 0, -340},    {4, 0, -3, 0, 330},    {2, -1, 2, 0, 327},
        {0, 2, 1, 0, -323},    {1, 1, -1, 0, 299},     {2, 0, 3, 0, 294},
    };
    double sl = 0;
    for (const L& term : terms) {
        double factor = term.m == 0 ? 1 : (std::abs(term.m) == 1 ? e : e * e);
        sl += term.sl * factor *
              std::sin((term.d * d + term.m * m + term.mm * mm + term.f * f) * kRad);
    }
    sl += 3958 * std::sin(a1 * kRad) + 1962 * std::sin((lp - f) * kRad) + 318 * std::sin(a2 * kRad);
    return normalizeDegrees(lp + sl / 1e6 + nutationInLongitude(t));
}

double arcseconds(double a, double b) {
    double d = normalizeDegrees(a - b);
    if (d > 180)
        d -= 360;
    return d * 3600.0;
}

// The engine's apparent longitude at a moment of TT.
double engineLongitude(const Ephemeris& ephemeris, Body body, double jde) {
    double ut = jde - swe_deltat(jde);
    return ephemeris.position(body, ut).longitude;
}

TEST(ReferenceTest, IndependentSeriesReproduceMeeusExamples) {
    // Guards the hand-written series above against slips.
    EXPECT_NEAR(arcseconds(referenceSun(2448908.5), 199 + 54 / 60.0 + 21.56 / 3600), 0, 1.0);
    EXPECT_NEAR(arcseconds(referenceMoon(2448724.5), 133.167265), 0, 1.0);
}

TEST(ReferenceTest, PublishedExamples) {
    Ephemeris ephemeris(2448000.0, 2449000.0, false);
    EXPECT_NEAR(arcseconds(engineLongitude(ephemeris, Body::Sun, 2448908.5),
                           199 + 54 / 60.0 + 21.56 / 3600),
                0, 1.0);
    EXPECT_NEAR(arcseconds(engineLongitude(ephemeris, Body::Moon, 2448724.5), 133.167265), 0, 10.0);
}

TEST(ReferenceTest, SunAndMoonFrom1900To2100) {
    // 24 moments of TT, 1900 to 2100, at varied times of day.
    const double moments[] = {
        2415021.0,  2416862.47, 2419743.61, 2422100.93, 2425210.15, 2428072.48,
        2430820.77, 2433419.06, 2436301.39, 2439005.62, 2441877.84, 2444508.13,
        2447432.61, 2450009.70, 2451545.0,  2453872.26, 2456620.55, 2459214.83,
        2462001.12, 2464920.38, 2467707.66, 2470493.94, 2473205.21, 2488069.5,
    };
    Ephemeris ephemeris(2415000.0, 2488100.0, false);
    for (double jde : moments) {
        double sun = referenceSun(jde);
        double moon = referenceMoon(jde);
        double engineSun = engineLongitude(ephemeris, Body::Sun, jde);
        double engineMoon = engineLongitude(ephemeris, Body::Moon, jde);
        EXPECT_NEAR(arcseconds(engineSun, sun), 0, 2.0) << "Sun at JDE " << jde;
        EXPECT_NEAR(arcseconds(engineMoon, moon), 0, 12.0) << "Moon at JDE " << jde;
        // The listing shows whole degrees and the sign: they agree with the
        // reference wherever the reference is not within a minute of arc of
        // a degree boundary (none of these moments is).
        for (double reference : {sun, moon}) {
            double minutes = std::fmod(reference * 60.0, 60.0);
            ASSERT_GT(minutes, 1.0) << "moment too close to a degree boundary: " << jde;
            ASSERT_LT(minutes, 59.0) << "moment too close to a degree boundary: " << jde;
        }
        EXPECT_EQ(formatZodiac(engineSun).substr(0, 5), formatZodiac(sun).substr(0, 5)) << jde;
        EXPECT_EQ(formatZodiac(engineMoon).substr(0, 5), formatZodiac(moon).substr(0, 5)) << jde;
    }
}

TEST(ReferenceTest, MoshierOutsideTheFilesAgreesWithTheSeries) {
    // 1750 lies outside the ephemeris files: the Moshier theory answers.
    const double jde = 2360235.3; // 1750 March 25
    Ephemeris ephemeris(jde - 1, jde + 1, false);
    ASSERT_FALSE(ephemeris.usesFiles());
    EXPECT_FALSE(ephemeris.hasBody(Body::Ceres));
    EXPECT_TRUE(ephemeris.hasBody(Body::Lilith));
    EXPECT_NEAR(arcseconds(engineLongitude(ephemeris, Body::Sun, jde), referenceSun(jde)), 0, 5.0);
    EXPECT_NEAR(arcseconds(engineLongitude(ephemeris, Body::Moon, jde), referenceMoon(jde)), 0,
                40.0);
}

} // namespace
