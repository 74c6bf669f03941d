/*
 * Tests the fresh defaults of OptionValues, what ResetToDefaults changes, how IndexFromStored
 * clamps a stored number, and the process-wide hints switch with its handler. The hints test sets
 * a known state first and removes its handler at the end.
 */
#include "options/option_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace nivor {
namespace {

// The option fields without the place, for comparing whole sets.
std::vector<int> OptionFields(const OptionValues& v) {
    // Each enum is cast to int so that two sets compare as vectors and a mismatch prints as
    // numbers. The place strings are left out because ResetToDefaults keeps them.
    return {static_cast<int>(v.DateFormat),
            static_cast<int>(v.TimeFormat),
            static_cast<int>(v.Lines),
            static_cast<int>(v.YearWord),
            static_cast<int>(v.SignDegrees),
            static_cast<int>(v.YearFormat),
            static_cast<int>(v.DaylightTime),
            static_cast<int>(v.HouseSystem),
            static_cast<int>(v.Zodiac),
            v.ClearOutput,
            v.AspectCharts,
            v.WheelChart,
            v.Hints};
}

TEST(OptionValuesTest, ResetToDefaultsDiffersFromFreshStartOnlyInFormatAndBasic) {
    const OptionValues fresh;
    EXPECT_EQ(fresh.YearFormat, YearFormat::RomanAndDigits);
    EXPECT_EQ(fresh.YearWord, YearWord::An);
    EXPECT_EQ(fresh.Longitude, "93W21");
    EXPECT_EQ(fresh.Latitude, "45N05");
    EXPECT_EQ(fresh.Zone, "6");

    // Every non-place field is set away from its fresh value, so the reset must set each one back.
    // Only YearFormat and YearWord end up different from a fresh start.
    OptionValues values;
    values.DateFormat = DateFormat::None;
    values.TimeFormat = TimeFormat::Long;
    values.Lines = LineCount::One;
    values.SignDegrees = SignDegrees::Simple;
    values.DaylightTime = DaylightTime::Daylight;
    values.HouseSystem = HouseSystem::None;
    values.Zodiac = Zodiac::Sidereal;
    values.ClearOutput = false;
    values.AspectCharts = true;
    values.WheelChart = true;
    values.Hints = false;
    values.Longitude = " 0E00 ";
    values.Latitude = "";
    values.Zone = "-5.5\t";
    values.ResetToDefaults();

    OptionValues expected = fresh;
    expected.YearFormat = YearFormat::AllRoman;
    expected.YearWord = YearWord::Anno;
    EXPECT_EQ(OptionFields(values), OptionFields(expected));
    EXPECT_EQ(values.Longitude, " 0E00 ");
    EXPECT_EQ(values.Latitude, "");
    EXPECT_EQ(values.Zone, "-5.5\t");
}

TEST(OptionValuesTest, IndexFromStoredClampsToMinusOneAndLastItem) {
    struct Case {
        int stored;
        int items;
        int expected;
    };
    constexpr int lines = kChoiceItems<LineCount>;
    constexpr int houses = kChoiceItems<HouseSystem>;
    constexpr int formats = kChoiceItems<YearFormat>;
    // Values past the end clamp to items - 1, and anything below 0 becomes -1. For example, 7
    // gives 2, so Lines has 3 items; 13 gives 13 for houses; INT_MAX gives 1, so YearFormat has 2
    // items.
    const Case cases[] = {
        {7, lines, 2},    {-5, houses, -1},       {-1, lines, -1},
        {0, lines, 0},    {2, lines, 2},          {3, lines, 2},
        {13, houses, 13}, {INT_MIN, formats, -1}, {INT_MAX, formats, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IndexFromStored(c.stored, c.items), c.expected)
            << c.stored << " of " << c.items << " items";
    }
}

TEST(OptionValuesTest, HintsSwitchReachesTheInstalledHandlerAndResetTurnsHintsOn) {
    std::vector<bool> calls;
    // Hints are switched off before the handler is installed, so the reset's turning them on is a
    // change the handler records.
    ApplyShowHints(false);
    SetShowHintsHandler([&calls](bool show) { calls.push_back(show); });
    EXPECT_TRUE(calls.empty()) << "installing does not call the handler";
    EXPECT_FALSE(ShowHints());

    OptionValues values;
    values.Hints = false;
    values.ResetToDefaults();
    EXPECT_TRUE(values.Hints);
    EXPECT_TRUE(ShowHints());
    ApplyShowHints(false);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    // With no handler, ApplyShowHints still sets ShowHints, and calls stays at its two entries.
    SetShowHintsHandler(nullptr);
    ApplyShowHints(true);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(ShowHints());
}

} // namespace
} // namespace nivor
