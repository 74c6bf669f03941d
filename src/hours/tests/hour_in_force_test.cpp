#include "hours/hour_in_force.h"

#include "hours/rulers.h"
#include "testing/listing_fixture.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

using test::At;

// Friday 21 June 2024 as the Friday listings give it: light 15:37, darkness
// 8:24 (the night hours of the day before run from 8:03 PM on Thursday).
HoursDay Friday() {
    return HoursDay{At(2024, 6, 21, 4, 26), At(2024, 6, 21, 20, 3), At(2024, 6, 22, 4, 27), 6,
                    std::nullopt};
}

TEST(HourInForceTest, NamesTheHourThatHoldsTheMoment) {
    struct Case {
        const char* name;
        DateTime now;
        HourInForce::Half part;
        int hour;
        const char* text;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {"at sunrise", At(2024, 6, 21, 4, 26), HourInForce::Half::Day, 1,
         "Now: the hour of Venus, until 5:44 AM", 0},
        {"during the day", At(2024, 6, 21, 10, 0), HourInForce::Half::Day, 5,
         "Now: the hour of Jupiter, until 10:56 AM", 4},
        {"last day hour", At(2024, 6, 21, 20, 2), HourInForce::Half::Day, 12,
         "Now: the hour of Jupiter, until 8:03 PM", 11},
        {"at sunset", At(2024, 6, 21, 20, 3), HourInForce::Half::Night, 1,
         "Now: the hour of Mars, until 8:45 PM", 12},
        {"after sunset", At(2024, 6, 21, 21, 0), HourInForce::Half::Night, 2,
         "Now: the hour of Sun, until 9:27 PM", 13},
        {"after midnight", At(2024, 6, 22, 4, 0), HourInForce::Half::Night, 12,
         "Now: the hour of Moon, until 4:27 AM", 23},
        {"before sunrise", At(2024, 6, 21, 3, 0), HourInForce::Half::NightBefore, 10,
         "Now: the night hours of the day before, the hour of Jupiter, until 3:02 AM",
         std::nullopt},
        {"just after the day before's sunset", At(2024, 6, 20, 20, 4),
         HourInForce::Half::NightBefore, 1,
         "Now: the night hours of the day before, the hour of Moon, until 8:44 PM", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = FindHourInForce(Friday(), HoursOfDay(Friday()), c.now);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->Part, c.part);
        EXPECT_EQ(found->Hour, c.hour);
        EXPECT_LE(found->Start, c.now);
        EXPECT_LT(c.now, found->End);
        EXPECT_EQ(HourInForceText(*found, FormatSettings{}), c.text);
        EXPECT_EQ(HourIndexOf(*found), c.index);
    }
}

TEST(HourInForceTest, NothingOutsideTheThirtySixHours) {
    struct Case {
        const char* name;
        HoursDay day;
        DateTime now;
    };
    HoursDay backwards = Friday();
    backwards.NextSunRise = backwards.SunSet - 0.1; // stale values
    HoursDay noWeekday = Friday();
    noWeekday.Weekday = 0;
    const Case cases[] = {
        {"at the next sunrise", Friday(), At(2024, 6, 22, 4, 27)},
        {"a week later", Friday(), At(2024, 6, 28, 12, 0)},
        {"before the day before's sunset", Friday(), At(2024, 6, 20, 20, 2)},
        {"times running backwards", backwards, At(2024, 6, 21, 21, 0)},
        {"no weekday", noWeekday, At(2024, 6, 21, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(FindHourInForce(c.day, HoursOfDay(c.day), c.now).has_value());
    }
}

TEST(HourInForceTest, TheEndFollowsTheLocalesTimeFormat) {
    FormatSettings format;
    format.ShortTimeFormat = "hh:nn";
    format.TimeSeparator = '.';
    const auto found = FindHourInForce(Friday(), HoursOfDay(Friday()), At(2024, 6, 21, 21, 0));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(HourInForceText(*found, format), "Now: the hour of Sun, until 21.27");
}

// Where a listing gave the evening before's sunset (the far north, where it
// falls after midnight), the night before runs from it, not from an estimate.
TEST(HourInForceTest, TheNightBeforeRunsFromTheListedSunset) {
    HoursDay reykjavik{At(2024, 6, 21, 2, 55), At(2024, 6, 22, 0, 4), At(2024, 6, 22, 2, 54), 6,
                       At(2024, 6, 21, 0, 4)};
    const auto found = FindHourInForce(reykjavik, HoursOfDay(reykjavik), At(2024, 6, 21, 0, 5));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->Part, HourInForce::Half::NightBefore);
    EXPECT_EQ(found->Hour, 1);
    EXPECT_EQ(found->Start, At(2024, 6, 21, 0, 4));
    EXPECT_EQ(RulerName(found->Ruler), "Moon"); // a Thursday's first night hour
    EXPECT_FALSE(FindHourInForce(reykjavik, HoursOfDay(reykjavik), At(2024, 6, 21, 0, 3)));
}

} // namespace
} // namespace nivor
