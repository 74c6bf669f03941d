#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nivor {
namespace {

struct KnownDate {
    int year, month, day;
    double value;
    int weekday; // 1 = Sunday
};

TEST(DateTime, EncodesAndDecodesKnownDates) {
    const KnownDate cases[] = {
        {1899, 12, 30, 0, 7},    {1900, 1, 1, 2, 2},         {1900, 3, 1, 61, 5},
        {2000, 2, 29, 36585, 3}, {2024, 3, 20, 45371, 4},    {2024, 5, 21, 45433, 3},
        {1, 1, 1, -693593, 2},   {9999, 12, 31, 2958465, 6}, {1800, 1, 1, -36522, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        DateTime value = -1e9;
        ASSERT_TRUE(TryEncodeDate(c.year, c.month, c.day, value));
        EXPECT_EQ(value, c.value);
        const DateParts parts = DecodeDate(value);
        EXPECT_EQ(parts.year, c.year);
        EXPECT_EQ(parts.month, c.month);
        EXPECT_EQ(parts.day, c.day);
        EXPECT_EQ(DayOfWeek(value), c.weekday);
        EXPECT_EQ(DayOfWeek(CombineDateTime(value, 0.75)), c.weekday);
    }
}

TEST(DateTime, EveryDayOfTheSupportedYearsRoundTrips) {
    DateTime first = 0;
    ASSERT_TRUE(TryEncodeDate(1, 1, 1, first));
    DateTime expected = first;
    int weekday = DayOfWeek(first);
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= DaysInMonth(year, month); ++day) {
                DateTime value = 0;
                ASSERT_TRUE(TryEncodeDate(year, month, day, value));
                ASSERT_EQ(value, expected) << year << "-" << month << "-" << day;
                const DateParts parts = DecodeDate(value);
                ASSERT_TRUE(parts.year == year && parts.month == month && parts.day == day)
                    << year << "-" << month << "-" << day;
                ASSERT_EQ(DayOfWeek(value), weekday);
                expected += 1;
                weekday = weekday % 7 + 1;
            }
        }
    }
}

TEST(DateTime, RejectsInvalidDatesAndTimes) {
    struct {
        int year, month, day;
    } const dates[] = {{2024, 2, 30}, {1900, 2, 29}, {2023, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                       {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& d : dates) {
        DateTime value = 42;
        EXPECT_FALSE(TryEncodeDate(d.year, d.month, d.day, value))
            << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(value, 42);
    }
    DateTime value = 42;
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, value));
    EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(DateTime, DecodesTimeToTheNearestMillisecond) {
    struct Case {
        const char* name;
        DateTime value;
        int year, month, day, hour, minute, second, msec;
    } const cases[] = {
        {"noon", 0.5, 1899, 12, 30, 12, 0, 0, 0},
        {"just before midnight rounds up", 0.9999999999, 1899, 12, 31, 0, 0, 0, 0},
        {"9:05:59.9996", (9 * 3600 + 5 * 60 + 59.9996) / 86400.0, 1899, 12, 30, 9, 6, 0, 0},
        {"9:05:59", (9 * 3600 + 5 * 60 + 59) / 86400.0, 1899, 12, 30, 9, 5, 59, 0},
        {"below zero: day before, time of the fraction", -1.25, 1899, 12, 29, 6, 0, 0, 0},
        {"small negative fraction", -0.75, 1899, 12, 30, 18, 0, 0, 0},
        {"milliseconds", 0.5 + 123 / 86400000.0, 1899, 12, 30, 12, 0, 0, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DateParts d = DecodeDate(c.value);
        const TimeParts t = DecodeTime(c.value);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.msec, c.msec);
    }
}

TEST(DateTime, TimeEncodingAndCombiningKeepTheTimeOfDay) {
    DateTime time = 0;
    ASSERT_TRUE(TryEncodeTime(6, 0, 0, 0, time));
    EXPECT_EQ(time, 0.25);
    ASSERT_TRUE(TryEncodeTime(23, 59, 59, 999, time));
    const TimeParts t = DecodeTime(time);
    EXPECT_EQ(t.hour * 3600000 + t.minute * 60000 + t.second * 1000 + t.msec, 86399999);

    EXPECT_EQ(CombineDateTime(45371, 0.25), 45371.25);
    EXPECT_EQ(CombineDateTime(-1, 0.25), -1.25);
    const DateParts d = DecodeDate(CombineDateTime(-1, 0.25));
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(DecodeTime(CombineDateTime(-1, 0.25)).hour, 6);
}

TEST(DateTime, OutOfRangeValuesDecodeWithoutFault) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             2958466.0,
                             -693594.0};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const DateParts d = DecodeDate(v);
        if (std::isnan(v)) {
            EXPECT_EQ(d.year, 1899);
        } else {
            EXPECT_EQ(d.year, 0);
            EXPECT_EQ(d.month, 0);
            EXPECT_EQ(d.day, 0);
        }
        const TimeParts t = DecodeTime(v);
        EXPECT_LT(t.hour, 24);
        const int weekday = DayOfWeek(v);
        EXPECT_GE(weekday, 1);
        EXPECT_LE(weekday, 7);
    }
}

} // namespace
} // namespace nivor
