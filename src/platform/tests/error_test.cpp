#include "platform/error.h"
#include "platform/user_messages.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

TEST(FormatMessage, ReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(FormatMessage("Cannot open file %s", "in put.csv"), "Cannot open file in put.csv");
    EXPECT_EQ(FormatMessage("'%s' is not a valid date", "%s"), "'%s' is not a valid date");
    EXPECT_EQ(FormatMessage("%s and %s", "a"), "a and %s");
    EXPECT_EQ(FormatMessage("no placeholder", "x"), "no placeholder");
    EXPECT_EQ(FormatMessage("List index out of bounds (%d)", 2LL), "List index out of bounds (2)");
    EXPECT_EQ(FormatMessage("Astrolog return code %d", -1073741819LL),
              "Astrolog return code -1073741819");
}

TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveTheDot) {
    struct {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"Cannot open file in.csv", "Cannot open file in.csv."},
        {"'x' is not a valid date", "'x' is not a valid date."},
        {"List index out of bounds (7)", "List index out of bounds (7)"},
        {"Ends with a dot.", "Ends with a dot."},
        {"Ends with a dash-", "Ends with a dash-"},
        {"Ends with a digit 5", "Ends with a digit 5."},
        {"Dies Lun\xE6", "Dies Lun\xE6."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
    }
}

TEST(Error, CarriesItsMessage) {
    try {
        throw Error("Cannot create file astrolog/input.txt");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot create file astrolog/input.txt");
    }
}

} // namespace
} // namespace nivor
