#include "calc/date_search.h"

#include "platform/datetime.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nivor {
namespace {

// A sky of the right speeds without the engine: the Sun and the Moon each
// move forward at a rate that wobbles (the Moon between about 11.8° and 15.4°
// a day), listed as the engine lists them, cut to the whole arcminute.
SignPosition Listed(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) {
        degrees += 360.0;
    }
    const long long arcminutes = static_cast<long long>(std::floor(degrees * 60.0));
    return {SignNameAt(static_cast<int>(arcminutes / 1800)),
            static_cast<int>(arcminutes % 1800 / 60), static_cast<int>(arcminutes % 60)};
}

constexpr double kPi = 3.14159265358979323846;

ChartPlaces FakeSky(long long utcMinute) {
    const double days = static_cast<double>(utcMinute) / 1440.0;
    // 0° Aries near 20 March 2020 10:00 UTC.
    const double sinceEquinox = days - 18341.4166;
    const double sun = sinceEquinox * 0.98561 + 1.9 * std::sin(2 * kPi * sinceEquinox / 365.2422);
    const double moon = days * 13.17640 + 40.0 + 6.3 * std::sin(2 * kPi * days / 27.5546);
    return {Listed(sun), Listed(moon)};
}

struct Counting {
    int calls = 0;
    PlaceProbe Probe() {
        return [this](const ResolvedMoment& moment) {
            ++calls;
            return FakeSky(moment.UtcSeconds / 60);
        };
    }
};

bool Matches(const DatePattern& pattern, const ResolvedMoment& moment) {
    const ChartPlaces places = FakeSky(moment.UtcSeconds / 60);
    const auto body = [](const BodyPattern& want, const SignPosition& at) {
        return !want.Named() || (at.Sign == SignNameAt(want.Sign) &&
                                 (want.Degree < 0 || at.Degree == want.Degree));
    };
    return body(pattern.Sol, places.Sol) && body(pattern.Luna, places.Luna) &&
           (pattern.Weekday == 0 || DayOfWeek(std::floor(moment.Date)) == pattern.Weekday);
}

ResolvedMoment At(const SearchZone& zone, long long utcMinute) {
    return ResolveWhen(WhenRequest{}, zone.Zone, zone.DaylightTime, zone.Rules, utcMinute * 60);
}

// Every run the search finds, minute by minute over the whole year, against
// the fake sky: each run matches from its first to its last minute, the
// minutes just outside do not, and no matching minute lies outside them.
TEST(FindThelemicDate, FindsExactlyTheMatchingMinutesOfTheYear) {
    const SearchZone zone{"6", false, nullptr};
    struct Case {
        const char* text;
        bool equinox;
    };
    const Case cases[] = {
        {"An v6 Sol 6° Taurus, Luna 17° Taurus Dies Solis", false},
        {"An v6 Sol 6° Taurus, Luna 17° Taurus Dies Solis", true},
        {"An v6 Sol 6° Taurus Dies Solis", false},
        {"An v6 Luna 3° Leo Dies Martis", false},
        {"An v6 Sol in Aries, Luna in Scorpio", true},
        {"An v6 Sol 29° Pisces", false},
        {"An v6 Sol 0° Aries", true},
        {"An v6 Sol 29° Pisces", true},
        {"An v6 Sol 12° Gemini, Luna 0° Aries", false},
    };
    int nonEmpty = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.equinox ? " (equinox year)" : ""));
        const DatePattern pattern = ReadThelemicDate(c.text);
        Counting counting;
        const PlaceProbe probe = counting.Probe();
        const std::vector<FoundInterval> found = FindThelemicDate(pattern, c.equinox, zone, probe);
        const long long first = ThelemicYearStart(116, c.equinox, zone, probe).UtcSeconds / 60;
        const long long end = ThelemicYearStart(117, c.equinox, zone, probe).UtcSeconds / 60;
        std::vector<std::pair<long long, long long>> expected;
        for (long long t = first; t < end; ++t) {
            if (Matches(pattern, At(zone, t))) {
                if (!expected.empty() && expected.back().second == t - 1) {
                    expected.back().second = t;
                } else {
                    expected.emplace_back(t, t);
                }
            }
        }
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].First.UtcSeconds / 60, expected[i].first) << "run " << i;
            EXPECT_EQ(found[i].Last.UtcSeconds / 60, expected[i].second) << "run " << i;
        }
        nonEmpty += expected.empty() ? 0 : 1;
    }
    EXPECT_GE(nonEmpty, 5); // the cases are not all dates that never come
}

TEST(FindThelemicDate, TheEquinoxYearBeginsAtTheSunsFirstMinuteInAries) {
    const SearchZone zone{"0", false, nullptr};
    Counting counting;
    const PlaceProbe probe = counting.Probe();
    const long long start = ThelemicYearStart(116, true, zone, probe).UtcSeconds / 60;
    EXPECT_EQ(FakeSky(start).Sol.Sign, "Aries");
    EXPECT_EQ(FakeSky(start).Sol.Degree, 0);
    EXPECT_EQ(FakeSky(start - 1).Sol.Sign, "Pisces");
    // The 20 March rule: local midnight (UTC+0 here).
    const ResolvedMoment civil = ThelemicYearStart(116, false, zone, probe);
    EXPECT_EQ(civil.UtcSeconds % 86400, 0);
    EXPECT_EQ(DecodeDate(civil.Date).day, 20);
}

TEST(FindThelemicDate, AnImpossibleDateFindsNothingAndSaysWhy) {
    const SearchZone zone{"6", false, nullptr};
    Counting counting;
    // The Moon passes 17° Taurus once while the Sun is at 6° Taurus at most,
    // so on one weekday at most; one of the seven must find nothing.
    int empty = 0;
    for (int day = 1; day <= 7; ++day) {
        DatePattern pattern = ReadThelemicDate("An v6 Sol 6° Taurus, Luna 17° Taurus");
        pattern.Weekday = day;
        if (FindThelemicDate(pattern, false, zone, counting.Probe()).empty()) {
            ++empty;
        }
    }
    EXPECT_GE(empty, 5);
    DatePattern pattern = ReadThelemicDate("An Vx Sol 6° Taurus, Luna 17° Taurus Dies Solis");
    EXPECT_EQ(NoMatchText(pattern, "Vx"),
              "No moment of Anno Vx matches: the Moon is never at 17° Taurus on a Sunday while "
              "the Sun is at 6° Taurus");
    EXPECT_EQ(NoMatchText(ReadThelemicDate("An Vx Sol in Taurus Dies Solis"), "Vx"),
              "No moment of Anno Vx matches: the Sun is never in Taurus on a Sunday");
}

TEST(FindThelemicDate, RefusesAYearBeyondTheEngine) {
    const SearchZone zone{"6", false, nullptr};
    Counting counting;
    DatePattern pattern;
    pattern.YearCount = 2999 - 1904 + 1;
    EXPECT_THROW(FindThelemicDate(pattern, false, zone, counting.Probe()), Error);
    EXPECT_EQ(counting.calls, 0);
}

} // namespace
} // namespace nivor
