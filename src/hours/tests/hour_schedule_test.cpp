#include "hours/hour_schedule.h"
#include "hours/rulers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace nivor {
namespace {

constexpr long long kHour = 3600;

// 2024-03-09 00:00 UTC.
constexpr long long kMarch9 = 1709942400;

// A planetary day from its sunrise, sunset and next sunrise (UTC seconds):
// twelve equal hours each side, rulers from the weekday's planet.
UtcHours Day(long long sunRise, long long sunSet, long long nextSunRise, int weekday) {
    UtcHours hours;
    for (int k = 0; k < 12; ++k)
        hours.Bounds.push_back(sunRise + k * (sunSet - sunRise) / 12);
    for (int k = 0; k < 12; ++k)
        hours.Bounds.push_back(sunSet + k * (nextSunRise - sunSet) / 12);
    hours.Bounds.push_back(nextSunRise);
    for (int n = 1; n <= 24; ++n)
        hours.Rulers.push_back(RulerOfHour(FirstRulerOfWeekday(weekday), n));
    return hours;
}

// Chicago, Saturday 9 March 2024 and the two days after: sunrise 6:07 CST,
// sunset 17:47 CST; the clocks go forward at 2:00 on the 10th (08:00 UTC),
// and the next sunrise is 7:05 CDT (12:05 UTC).
const UtcHours kSaturday = Day(kMarch9 + 12 * kHour + 7 * 60, kMarch9 + 23 * kHour + 47 * 60,
                               kMarch9 + 36 * kHour + 5 * 60, 7);
const UtcHours kSunday = Day(kMarch9 + 36 * kHour + 5 * 60, kMarch9 + 47 * kHour + 48 * 60,
                             kMarch9 + 60 * kHour + 3 * 60, 1);

// The injected clock and the days it asks for.
class ScheduleTest : public ::testing::Test {
protected:
    HourSchedule schedule_{[this] { return now_; },
                           [this](long long utc) -> std::optional<UtcHours> {
                               asked_.push_back(utc);
                               for (const UtcHours* day : days_) {
                                   if (day->Bounds.front() <= utc && utc < day->Bounds.back())
                                       return *day;
                               }
                               return std::nullopt;
                           }};
    long long now_ = 0;
    std::vector<const UtcHours*> days_{&kSaturday, &kSunday};
    std::vector<long long> asked_;
};

TEST_F(ScheduleTest, NextChangeIsTheEndOfTheHourInForce) {
    const long long sunSet = kSaturday.Bounds[12];
    struct Case {
        const char* name;
        long long now;
        int index;
        long long next;
    };
    const Case cases[] = {
        {"just after sunrise", kSaturday.Bounds[0], 0, kSaturday.Bounds[1]},
        {"a second before sunset", sunSet - 1, 11, sunSet},
        {"at sunset the first night hour", sunSet, 12, kSaturday.Bounds[13]},
        // Local midnight (06:00 UTC) falls within a night hour: no change.
        {"across local midnight", kMarch9 + 30 * kHour, 18, kSaturday.Bounds[19]},
        // The clocks go forward at 08:00 UTC within an hour: its end is the
        // same instant, an hour later on the clocks.
        {"across the change to daylight time", kMarch9 + 32 * kHour, 20, kSaturday.Bounds[21]},
        {"the last night hour ends at sunrise", kSaturday.Bounds[24] - 1, 23, kSaturday.Bounds[24]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now_ = c.now;
        const auto hour = schedule_.Current();
        ASSERT_TRUE(hour.has_value());
        EXPECT_EQ(hour->Index, c.index);
        EXPECT_EQ(hour->Ruler, kSaturday.Rulers[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(hour->Night, c.index >= 12);
        EXPECT_EQ(schedule_.NextChange(), c.next);
    }
    // One day made for all of them: no recompute at sunset, midnight or the
    // change of the clocks.
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(ScheduleTest, SunriseBeginsTheNextDayAndItsRulers) {
    now_ = kSaturday.Bounds[23];
    EXPECT_EQ(schedule_.Current()->Ruler, kSaturday.Rulers[23]);
    now_ = kSaturday.Bounds[24]; // Sunday's sunrise
    const auto hour = schedule_.Current();
    ASSERT_TRUE(hour.has_value());
    EXPECT_EQ(hour->Index, 0);
    EXPECT_EQ(RulerName(hour->Ruler), "Sun");
    EXPECT_EQ(schedule_.NextChange(), kSunday.Bounds[1]);
    EXPECT_EQ(asked_, (std::vector<long long>{kSaturday.Bounds[23], kSaturday.Bounds[24]}));
}

TEST_F(ScheduleTest, ASuspendOrAClockSetBackNeverGivesAStaleHour) {
    now_ = kSaturday.Bounds[3];
    ASSERT_TRUE(schedule_.Current().has_value());
    // Resumed in Sunday's light: Sunday's hour, not Saturday's last.
    now_ = kSunday.Bounds[5] + 10;
    EXPECT_EQ(schedule_.Current()->Start, kSunday.Bounds[5]);
    // The clock set back into Saturday.
    now_ = kSaturday.Bounds[2];
    EXPECT_EQ(schedule_.Current()->Start, kSaturday.Bounds[2]);
    EXPECT_EQ(asked_.size(), 3u);
}

TEST_F(ScheduleTest, WithoutHoursItAsksAgainLater) {
    days_.clear(); // polar day: no hours
    now_ = kMarch9;
    EXPECT_FALSE(schedule_.Current().has_value());
    EXPECT_EQ(schedule_.NextChange(), kMarch9 + HourSchedule::kRetrySeconds);
    days_ = {&kSaturday};
    now_ = kSaturday.Bounds[0];
    EXPECT_TRUE(schedule_.Current().has_value());
}

TEST_F(ScheduleTest, HoursThatDoNotRunForwardAreNoHours) {
    UtcHours backwards = kSaturday;
    std::swap(backwards.Bounds[3], backwards.Bounds[4]);
    days_ = {&backwards};
    now_ = kSaturday.Bounds[3];
    EXPECT_FALSE(schedule_.Current().has_value());
    EXPECT_EQ(schedule_.NextChange(), now_ + HourSchedule::kRetrySeconds);
}

TEST(HourUtcBounds, FixedOffsetOrTheTablesOwnInstants) {
    PlanetaryHoursTable table;
    // 2024-03-20 6:00 and 7:00 local at six hours west: 12:00 and 13:00 UTC.
    const DateTime six = 45371.0 + 0.25;
    table.Hours = {{six, six + 1.0 / 24, 1, false}};
    EXPECT_EQ(HourUtcBounds(table, -6 * 3600),
              (std::vector<long long>{1710936000, 1710936000 + kHour}));
    table.UtcBounds = {1, 2};
    EXPECT_EQ(HourUtcBounds(table, -6 * 3600), (std::vector<long long>{1, 2}));
}

} // namespace
} // namespace nivor
