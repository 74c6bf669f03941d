#include "calc/calculation_failure.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

TEST(IncompleteChartReason, NamesWhatTheListingLacks) {
    struct Case {
        const char* name;
        const char* heading;
        const char* sun;
        const char* moon;
        const char* reason;
    };
    const Case cases[] = {
        {"whole", "Astrolog 7.70 chart", "Taurus", "Pisces", ""},
        {"no listing", "", "", "", "The engine wrote no chart listing"},
        {"heading only", "Astrolog 7.70 chart", "", "",
         "The engine's chart listing gives no sign for the Sun and the Moon"},
        {"no Moon", "Astrolog", "Taurus", "", "The engine's chart listing gives no sign for the Moon"},
        {"garbled Sun", "Astrolog", "T@u", "Pisces",
         "The engine's chart listing gives no sign for the Sun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculationState state;
        state.EngineHeading = c.heading;
        state.SolAt.Sign = c.sun;
        state.LunaAt.Sign = c.moon;
        EXPECT_EQ(IncompleteChartReason(state), c.reason);
    }
}

TEST(FailedCalculationLines, SayWhatWentWrongAndHowToMendIt) {
    const auto engine = FailedCalculationLines("Astrolog return code 3", true);
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_EQ(engine[0], "No result: Astrolog return code 3.");
    EXPECT_NE(engine[1].find("place and the time zone in Options"), std::string::npos);
    const auto other = FailedCalculationLines("Unknown time zone: 'X' (see Options)", false);
    EXPECT_EQ(other[0], "No result: Unknown time zone: 'X' (see Options)");
    EXPECT_EQ(other[1], "Mend this and Calculate again.");
}

} // namespace
} // namespace nivor
