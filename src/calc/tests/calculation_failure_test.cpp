#include "calc/calculation_failure.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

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
