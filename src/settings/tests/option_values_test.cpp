#include "settings/option_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace nivor {
namespace {

// The option fields without the place, for comparing whole sets.
std::vector<int> OptionFields(const TOptionValues& v) {
    return {v.ODateFormat,  v.OTimeFormat, v.OLines, v.OBasic,   v.OAspect,     v.OFormat, v.OTime,
            v.OHouseSystem, v.OZodiac,     v.OClear, v.OAspects, v.OWheelChart, v.OHints};
}

TEST(OptionValuesTest, ResetToDefaultsDiffersFromFreshStartOnlyInFormatAndBasic) {
    const TOptionValues fresh;
    EXPECT_EQ(fresh.OFormat, 1);
    EXPECT_EQ(fresh.OBasic, 0);
    EXPECT_EQ(fresh.Long, "93W21");
    EXPECT_EQ(fresh.Lat, "45N05");
    EXPECT_EQ(fresh.Zone, "6");

    TOptionValues values;
    values.ODateFormat = 2;
    values.OTimeFormat = -1;
    values.OLines = 0;
    values.OAspect = 0;
    values.OTime = 1;
    values.OHouseSystem = 13;
    values.OZodiac = 1;
    values.OClear = false;
    values.OAspects = true;
    values.OWheelChart = true;
    values.OHints = false;
    values.Long = " 0E00 ";
    values.Lat = "";
    values.Zone = "-5.5\t";
    values.ResetToDefaults();

    TOptionValues expected = fresh;
    expected.OFormat = 0;
    expected.OBasic = 1;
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

    TOptionValues values;
    values.OHints = false;
    values.ResetToDefaults();
    EXPECT_TRUE(values.OHints);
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
