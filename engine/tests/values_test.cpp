/*
 * Checks the engine's value parsers and formatters against tables of written inputs and expected
 * results. It covers angles with direction letters or signs, clock times on 12- and 24-hour
 * clocks, truncated zodiac positions, calendar dates around the 1582 reform with weekdays, and
 * date and clock texts. Each case puts its input text in the failure message, so a failing row can
 * be found.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "angles.h"
#include "civil_date.h"

using namespace nivor::engine;

namespace {

// One angle case: the text, the letters meaning positive and negative, the largest magnitude
// allowed, and the value, or nullopt where parseAngle must refuse the text.
struct AngleCase {
    const char* text;
    char positive;
    char negative;
    double limit;
    std::optional<double> expected;
};

TEST(ValuesTest, AnglesInEveryWrittenForm) {
    const AngleCase cases[] = {
        {"93W21", 'W', 'E', 180, 93 + 21 / 60.0},
        {"93w21", 'W', 'E', 180, 93 + 21 / 60.0},
        {"93:21W", 'W', 'E', 180, 93 + 21 / 60.0},
        {"93:21", 'W', 'E', 180, 93 + 21 / 60.0},
        {"93.35", 'W', 'E', 180, 93.35},
        {"-93.35", 'W', 'E', 180, -93.35},
        {"93E21", 'W', 'E', 180, -(93 + 21 / 60.0)},
        {"93W21:30", 'W', 'E', 180, 93 + 21 / 60.0 + 30 / 3600.0},
        {"45N05", 'N', 'S', 90, 45 + 5 / 60.0},
        {"45S05", 'N', 'S', 90, -(45 + 5 / 60.0)},
        {"-45.5", 'N', 'S', 90, -45.5},
        {"6", 'W', 'E', 24, 6},
        {"-1", 'W', 'E', 24, -1},
        {"1E", 'W', 'E', 24, -1},
        {"5:30", 'W', 'E', 24, 5.5},
        {"5.5", 'W', 'E', 24, 5.5},
        {"180W00", 'W', 'E', 180, 180},
        {"90S", 'N', 'S', 90, -90},
        // Refused: unknown letter, minutes 60, out of range, sign with a
        // letter, junk, empty.
        {"93X21", 'W', 'E', 180, std::nullopt},
        {"93W60", 'W', 'E', 180, std::nullopt},
        {"181W00", 'W', 'E', 180, std::nullopt},
        {"90N01", 'N', 'S', 90, std::nullopt},
        {"25", 'W', 'E', 24, std::nullopt},
        {"-93W21", 'W', 'E', 180, std::nullopt},
        {"93W21x", 'W', 'E', 180, std::nullopt},
        {"93.", 'W', 'E', 180, std::nullopt},
        {"", 'W', 'E', 180, std::nullopt},
        {"W21", 'W', 'E', 180, std::nullopt},
        {"45N05", 'W', 'E', 180, std::nullopt},
    };
    // The same two letters may carry longitude (W/E, limit 180) or hour offsets (limit 24), so the
    // rows also check that a letter from the wrong pair is refused.
    for (const AngleCase& c : cases) {
        auto value = parseAngle(c.text, c.positive, c.negative, c.limit);
        // ASSERT ends the test at the first mismatch, so the dereference of c.expected below only
        // runs when both sides hold a value.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text;
        if (value) {
            // Minutes over 60 and seconds over 3600 are inexact in binary, so values are compared
            // within 1e-12, not exactly.
            EXPECT_NEAR(*value, *c.expected, 1e-12) << c.text;
        }
    }
}

// parseClockTime yields seconds since midnight: 12AM is 0 and 12PM is noon. Hours above 12 or of 0
// with AM/PM are refused, as are single-digit minutes and minutes of 60.
TEST(ValuesTest, ClockTimesOnBothClocks) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"3:07PM", 15 * 3600 + 7 * 60},
        {"3:07pm", 15 * 3600 + 7 * 60},
        {"12:00AM", 0},
        {"12:00PM", 12 * 3600},
        {"12:30am", 30 * 60},
        {"11:59PM", 23 * 3600 + 59 * 60},
        {"15:07", 15 * 3600 + 7 * 60},
        {"0:00", 0},
        {"23:59:59", 23 * 3600 + 59 * 60 + 59},
        {"13:00PM", std::nullopt},
        {"0:30AM", std::nullopt},
        {"24:00", std::nullopt},
        {"3:60PM", std::nullopt},
        {"3:7PM", std::nullopt},
        {"3:07XM", std::nullopt},
        {"15", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseClockTime(text), expected) << text;
}

TEST(ValuesTest, ZodiacPositionsAreTruncatedNeverRounded) {
    EXPECT_EQ(formatZodiac(61.2833), " 1Gem16");
    EXPECT_EQ(formatZodiac(6 + 59 / 60.0 + 59.9 / 3600), " 6Ari59");
    EXPECT_EQ(formatZodiac(29.9999999999), "29Ari59");
    EXPECT_EQ(formatZodiac(359.99999999), "29Pis59");
    EXPECT_EQ(formatZodiac(360.0), " 0Ari00");
    EXPECT_EQ(formatZodiac(-0.5), "29Pis30");
    EXPECT_EQ(formatZodiac(190.1702), "10Lib10");
}

// julianDayAtMidnight gives the day's start, so 1957 October 4.81 at JD 2436116.31 becomes
// 2436116.31 - 0.81 = 2436115.5.
TEST(ValuesTest, CalendarAroundTheReformAndWeekdays) {
    // Meeus, Astronomical Algorithms, chapter 7: 1957 October 4.81 is JD
    // 2436116.31; 333 January 27.5 (Julian) is 1842713.0; 1582 October 15
    // follows October 4.
    EXPECT_DOUBLE_EQ(julianDayAtMidnight({1957, 10, 4}), 2436115.5);
    EXPECT_DOUBLE_EQ(julianDayAtMidnight({333, 1, 27}), 1842712.5);
    // October 4 and 15 of 1582 are consecutive days, so the dates between them are invalid.
    EXPECT_DOUBLE_EQ(julianDayAtMidnight({1582, 10, 15}) - julianDayAtMidnight({1582, 10, 4}), 1.0);
    EXPECT_FALSE(isValidDate({1582, 10, 10}));
    EXPECT_TRUE(isValidDate({1500, 2, 29}));  // Julian leap year
    EXPECT_FALSE(isValidDate({1900, 2, 29})); // Gregorian common year
    EXPECT_TRUE(isValidDate({2000, 2, 29}));
    EXPECT_FALSE(isValidDate({2023, 4, 31}));
    // Adding 0.3 day checks that civilDateOf returns the containing date for a Gregorian date, the
    // last Julian date, a negative year and a late year.
    for (CivilDate d : {CivilDate{2024, 5, 21}, CivilDate{1582, 10, 4}, CivilDate{-500, 3, 1},
                        CivilDate{2399, 12, 31}})
        EXPECT_EQ(civilDateOf(julianDayAtMidnight(d) + 0.3), d);
    EXPECT_STREQ(weekdayAbbreviation(weekdayOf(julianDayAtMidnight({2024, 5, 21}))), "Tue");
    EXPECT_STREQ(weekdayAbbreviation(weekdayOf(julianDayAtMidnight({1582, 10, 15}))), "Fri");
}

// The second argument of formatDate picks day-first with dashes and zero padding. formatClock12
// takes minutes since midnight, not the seconds that parseClockTime gives.
TEST(ValuesTest, DateAndClockTexts) {
    EXPECT_EQ(formatDate({2024, 5, 21}, false), "5/21/2024");
    EXPECT_EQ(formatDate({2024, 5, 21}, true), "21-05-2024");
    EXPECT_EQ(formatClock12(0), "12:00am");
    EXPECT_EQ(formatClock12(4 * 60 + 42), "4:42am");
    EXPECT_EQ(formatClock12(12 * 60), "12:00pm");
    EXPECT_EQ(formatClock12(23 * 60 + 50), "11:50pm");
}

} // namespace
