#include "platform/format_settings.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

TEST(FormatSettings, DefaultsAreTheUsSettings) {
    const FormatSettings us;
    EXPECT_EQ(us.ShortDateFormat, "M/d/yyyy");
    EXPECT_EQ(us.LongTimeFormat, "h:mm:ss AMPM");
    EXPECT_EQ(us.DateSeparator, '/');
    EXPECT_EQ(us.LongMonthNames[11], "December");
    EXPECT_EQ(us.ShortDayNames[0], "Sun");
}

TEST(FormatSettings, DateOrderAndSwitchFollowTheShortDateFormat) {
    struct {
        const char* format;
        DateOrder order;
        const char* dateOrderSwitch;
    } const cases[] = {
        {"M/d/yyyy", DateOrder::MDY, "_Yd"},     {"dd.MM.yyyy", DateOrder::DMY, "=Yd"},
        {"dd/MM/yyyy", DateOrder::DMY, "=Yd"},   {"D/M/yy", DateOrder::DMY, "=Yd"},
        {"yyyy-MM-dd", DateOrder::YMD, "_Yd"},   {"ee/MM/dd", DateOrder::YMD, "_Yd"},
        {"'x' d.M.yyyy", DateOrder::DMY, "_Yd"}, {"", DateOrder::MDY, "_Yd"},
        {"--//", DateOrder::MDY, "_Yd"},         {"mm/dd/yy", DateOrder::MDY, "_Yd"},
    };
    for (const auto& c : cases) {
        FormatSettings settings;
        settings.ShortDateFormat = c.format;
        EXPECT_EQ(ShortDateOrder(settings), c.order) << c.format;
        EXPECT_EQ(DateOrderSwitchFor(settings), c.dateOrderSwitch) << c.format;
    }
}

} // namespace
} // namespace nivor
