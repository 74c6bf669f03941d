#include "options/option_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace nivor {
namespace {

// The option fields without the place, for comparing whole sets.
std::vector<int> OptionFields(const OptionValues& v) {
    return {v.DateFormat,   v.TimeFormat,   v.Lines,       v.YearWord, v.SignDegrees,
            v.YearFormat,   v.DaylightTime, v.HouseSystem, v.Zodiac,   v.ClearOutput,
            v.AspectCharts, v.WheelChart,   v.Hints};
}

TEST(OptionValuesTest, ResetToDefaultsDiffersFromFreshStartOnlyInFormatAndBasic) {
    const OptionValues fresh;
    EXPECT_EQ(fresh.YearFormat, 1);
    EXPECT_EQ(fresh.YearWord, 0);
    EXPECT_EQ(fresh.Long, "93W21");
    EXPECT_EQ(fresh.Lat, "45N05");
    EXPECT_EQ(fresh.Zone, "6");

    OptionValues values;
    values.DateFormat = 2;
    values.TimeFormat = -1;
    values.Lines = 0;
    values.SignDegrees = 0;
    values.DaylightTime = 1;
    values.HouseSystem = 13;
    values.Zodiac = 1;
    values.ClearOutput = false;
    values.AspectCharts = true;
    values.WheelChart = true;
    values.Hints = false;
    values.Long = " 0E00 ";
    values.Lat = "";
    values.Zone = "-5.5\t";
    values.ResetToDefaults();

    OptionValues expected = fresh;
    expected.YearFormat = 0;
    expected.YearWord = 1;
    EXPECT_EQ(OptionFields(values), OptionFields(expected));
    EXPECT_EQ(values.Long, " 0E00 ");
    EXPECT_EQ(values.Lat, "");
    EXPECT_EQ(values.Zone, "-5.5\t");
}

TEST(OptionValuesTest, IndexFromStoredClampsToMinusOneAndLastItem) {
    struct Case {
        int stored;
        int items;
        int expected;
    };
    const Case cases[] = {
        {7, kLinesItems, 2},         {-5, kHouseSystemItems, -1}, {-1, kLinesItems, -1},
        {0, kLinesItems, 0},         {2, kLinesItems, 2},         {3, kLinesItems, 2},
        {13, kHouseSystemItems, 13}, {INT_MIN, kFormatItems, -1}, {INT_MAX, kFormatItems, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IndexFromStored(c.stored, c.items), c.expected)
            << c.stored << " of " << c.items << " items";
    }
}

TEST(OptionValuesTest, HintsSwitchReachesTheInstalledHandlerAndResetTurnsHintsOn) {
    std::vector<bool> calls;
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

    SetShowHintsHandler(nullptr);
    ApplyShowHints(true);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(ShowHints());
}

} // namespace
} // namespace nivor
