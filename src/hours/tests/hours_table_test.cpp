#include "hours/hours_table.h"

#include "hours/rulers.h"
#include "testing/listing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nivor {
namespace {

using test::At;
using Lines = std::vector<std::string>;

TEST(RulersTest, FirstDayAndNightRulerOfEachWeekday) {
    struct Case {
        int weekday;
        const char* firstDayHour;
        const char* firstNightHour;
    };
    const Case cases[] = {
        {1, "Sun", "Jupiter"},    {2, "Moon", "Venus"},   {3, "Mars", "Saturn"},
        {4, "Mercury", "Sun"},    {5, "Jupiter", "Moon"}, {6, "Venus", "Mars"},
        {7, "Saturn", "Mercury"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekday);
        const int first = FirstRulerOfWeekday(c.weekday);
        EXPECT_EQ(RulerName(RulerOfHour(first, 1)), c.firstDayHour);
        EXPECT_EQ(RulerName(RulerOfHour(first, 13)), c.firstNightHour);
    }
    EXPECT_EQ(FirstRulerOfWeekday(0), 0);
    EXPECT_EQ(RulerName(0), "");
    EXPECT_EQ(RulerName(8), "");
}

TEST(RoundToReal48Test, KeepsFortyBitsOfSignificand) {
    struct Case {
        const char* name;
        long double value;
        long double expected;
    };
    const long double ulp = std::ldexp(1.0L, -39); // of a value in [1, 2)
    const Case cases[] = {
        {"exact value", 0.75L, 0.75L},
        {"zero", 0.0L, 0.0L},
        {"below half an ulp", 1.0L + ulp * 0.49L, 1.0L},
        {"above half an ulp", 1.0L + ulp * 0.51L, 1.0L + ulp},
        {"tie to even, down", 1.0L + ulp * 0.5L, 1.0L},
        {"tie to even, up", 1.0L + ulp * 1.5L, 1.0L + 2 * ulp},
        {"negative", -(1.0L + ulp * 0.51L), -(1.0L + ulp)},
        {"carry into the exponent", 2.0L - ulp * 0.25L, 2.0L},
        {"below the smallest magnitude", std::ldexp(1.0L, -130), 0.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RoundToReal48(c.value), c.expected);
    }
    // One hour of a twelve-hour day: 1/24 to 40 bits, about 12 digits.
    const long double hour = RoundToReal48(0.5L / 12.0L);
    EXPECT_NE(hour, 0.5L / 12.0L);
    EXPECT_NEAR(static_cast<double>(hour), 1.0 / 24.0, 1e-13);
}

TEST(HourStartsTest, StepsByTheRoundedHourLength) {
    // (sunset - sunrise) / 12 is 1/16 plus 2^-49; as a 6-byte real it is 1/16.
    const DateTime sunSet = 0.75 + 0.75 * std::ldexp(1.0, -45);
    const HourStartTimes starts = HourStarts(0.0, sunSet, 1.0);
    EXPECT_EQ(starts.Day[0], 0.0);
    EXPECT_EQ(starts.Day[1], 0.0625);
    EXPECT_EQ(starts.Day[11], 11 * 0.0625);
    EXPECT_EQ(starts.Night[0], sunSet);
}

TEST(HourStartsTest, NightRunsBackwardsWhenTheNextSunriseIsEarlier) {
    const HourStartTimes starts =
        HourStarts(At(2024, 6, 23, 6, 0), At(2024, 6, 23, 18, 0), At(2024, 6, 23, 6, 0));
    for (std::size_t k = 1; k < starts.Night.size(); ++k)
        EXPECT_LT(starts.Night[k], starts.Night[k - 1]);
}

TEST(HoursListTest, TwentySevenLinesForAFixtureDay) {
    struct Case {
        const char* name;
        DateTime sunRise, sunSet, nextSunRise;
        Lines expected;
        const char* status;
    };
    const Case cases[] = {
        {"Sunday, twelve equal hours",
         At(2024, 6, 23, 6, 0),
         At(2024, 6, 23, 18, 0),
         At(2024, 6, 24, 6, 0),
         {"Sunrise ",         "6:00 AM Sun",
          "7:00 AM Venus",    "8:00 AM Mercury",
          "9:00 AM Moon",     "10:00 AM Saturn",
          "11:00 AM Jupiter", "12:00 PM Mars",
          "1:00 PM Sun",      "2:00 PM Venus",
          "3:00 PM Mercury",  "4:00 PM Moon",
          "5:00 PM Saturn",   " ",
          "Sunset ",          "6:00 PM Jupiter",
          "7:00 PM Mars",     "8:00 PM Sun",
          "9:00 PM Venus",    "10:00 PM Mercury",
          "11:00 PM Moon",    "12:00 AM Saturn",
          "1:00 AM Jupiter",  "2:00 AM Mars",
          "3:00 AM Sun",      "4:00 AM Venus",
          "5:00 AM Mercury"},
         "Hours of Light 12:00  Hours of Darkness 12:00"},
        // Day hours of 78 min 5 s and night hours of 42 min; the seconds of
        // each start are dropped, not rounded.
        {"Friday at the solstice",
         At(2024, 6, 21, 4, 26),
         At(2024, 6, 21, 20, 3),
         At(2024, 6, 22, 4, 27),
         {"Sunrise ",         "4:26 AM Venus",
          "5:44 AM Mercury",  "7:02 AM Moon",
          "8:20 AM Saturn",   "9:38 AM Jupiter",
          "10:56 AM Mars",    "12:14 PM Sun",
          "1:32 PM Venus",    "2:50 PM Mercury",
          "4:08 PM Moon",     "5:26 PM Saturn",
          "6:44 PM Jupiter",  " ",
          "Sunset ",          "8:03 PM Mars",
          "8:45 PM Sun",      "9:27 PM Venus",
          "10:09 PM Mercury", "10:51 PM Moon",
          "11:33 PM Saturn",  "12:15 AM Jupiter",
          "12:57 AM Mars",    "1:39 AM Sun",
          "2:21 AM Venus",    "3:03 AM Mercury",
          "3:45 AM Moon"},
         "Hours of Light 15:37  Hours of Darkness 8:24"},
        {"Saturday",
         At(2024, 6, 22, 6, 0),
         At(2024, 6, 22, 18, 0),
         At(2024, 6, 23, 6, 0),
         {"Sunrise ",         "6:00 AM Saturn",
          "7:00 AM Jupiter",  "8:00 AM Mars",
          "9:00 AM Sun",      "10:00 AM Venus",
          "11:00 AM Mercury", "12:00 PM Moon",
          "1:00 PM Saturn",   "2:00 PM Jupiter",
          "3:00 PM Mars",     "4:00 PM Sun",
          "5:00 PM Venus",    " ",
          "Sunset ",          "6:00 PM Mercury",
          "7:00 PM Moon",     "8:00 PM Saturn",
          "9:00 PM Jupiter",  "10:00 PM Mars",
          "11:00 PM Sun",     "12:00 AM Venus",
          "1:00 AM Mercury",  "2:00 AM Moon",
          "3:00 AM Saturn",   "4:00 AM Jupiter",
          "5:00 AM Mars"},
         "Hours of Light 12:00  Hours of Darkness 12:00"},
    };
    const FormatSettings format;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlanetaryHour> hours =
            MakeHours(HourStarts(c.sunRise, c.sunSet, c.nextSunRise), c.sunSet, c.nextSunRise,
                      DayOfWeek(c.sunRise));
        EXPECT_EQ(HoursListLines(hours, format), c.expected);
        // Each hour ends where the next starts; the day ends at sunset, the
        // night at the next sunrise.
        ASSERT_EQ(hours.size(), 24U);
        for (std::size_t k = 0; k + 1 < hours.size(); ++k) {
            if (k != 11) {
                EXPECT_EQ(hours[k].End, hours[k + 1].Start) << k;
            }
            EXPECT_EQ(hours[k].Night, k >= 12) << k;
        }
        EXPECT_EQ(hours[0].Start, c.sunRise);
        EXPECT_EQ(hours[11].End, c.sunSet);
        EXPECT_EQ(hours[12].Start, c.sunSet);
        EXPECT_EQ(hours[23].End, c.nextSunRise);
        EXPECT_TRUE(hours[23].Night);
        EXPECT_EQ(HoursStatusText(c.sunRise, c.sunSet, c.nextSunRise, format), c.status);
    }
}

TEST(HoursStatusTextTest, DurationsToTheNearestMillisecondThenWholeMinutes) {
    struct Case {
        const char* name;
        double lightSeconds;
        double darknessSeconds;
        const char* expected;
    };
    const Case cases[] = {
        {"just under a minute boundary", 9 * 3600 + 5 * 60 + 59.9996, 60,
         "Hours of Light 9:06  Hours of Darkness 0:01"},
        {"seconds dropped", 9 * 3600 + 5 * 60 + 59, 14 * 3600 + 54 * 60 + 0.4,
         "Hours of Light 9:05  Hours of Darkness 14:54"},
        {"next sunrise before sunset", 12 * 3600, -3600.0,
         "Hours of Light 12:00  Hours of Darkness 1:00"},
    };
    const FormatSettings format;
    const DateTime sunRise = At(2024, 3, 20, 6, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DateTime sunSet = sunRise + c.lightSeconds / 86400.0;
        const DateTime nextSunRise = sunSet + c.darknessSeconds / 86400.0;
        EXPECT_EQ(HoursStatusText(sunRise, sunSet, nextSunRise, format), c.expected);
    }
}

TEST(SunMoonLinesTest, NineLabelledTimes) {
    RiseSetTimes times;
    times.SunNadir = At(2024, 6, 21, 0, 14);
    times.SunRise = At(2024, 6, 21, 4, 26);
    times.SunZenith = At(2024, 6, 21, 12, 14);
    times.SunSet = At(2024, 6, 21, 20, 3);
    times.MoonNadir = At(2024, 6, 21, 11, 2);
    times.MoonZenith = At(2024, 6, 21, 23, 41);
    times.MoonSet = At(2024, 6, 21, 4, 9);

    const Lines expected = {
        "Sun   Nadir 12:14 AM",
        "Sun    Rise 4:26 AM",
        "Sun  Zenith 12:14 PM",
        "Sun     Set 8:03 PM",
        " ",
        "Moon  Nadir 11:02 AM",
        "Moon   Rise --:--",
        "Moon Zenith 11:41 PM",
        "Moon    Set 4:09 AM",
    };
    EXPECT_EQ(SunMoonLines(times, FormatSettings{}), expected);
}

TEST(SunMoonLinesTest, MissingEventUsesTheLocalesTimeSeparator) {
    FormatSettings format;
    format.ShortTimeFormat = "h:nn";
    format.TimeSeparator = '.';
    RiseSetTimes times;
    times.SunRise = At(2024, 6, 21, 7, 46);
    const Lines lines = SunMoonLines(times, format);
    EXPECT_EQ(lines[1], "Sun    Rise 7.46");
    EXPECT_EQ(lines[6], "Moon   Rise --.--");
}

} // namespace
} // namespace nivor
