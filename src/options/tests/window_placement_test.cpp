/*
 * Checks FitToScreens against two side-by-side screens and a 20-pixel menu bar. Each case gives a
 * stored placement and the placement it should become, and the loop compares all four fields. The
 * last test shows that an empty screen list leaves even extreme values untouched.
 */
#include "options/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace nivor {
namespace {

// Builds a placement from the four fields FitToScreens reads and writes, so a case fits on one
// line.
MainWindowSettings Placed(int left, int top, int width, int clientHeight) {
    MainWindowSettings settings;
    settings.Left = left;
    settings.Top = top;
    settings.ClientWidth = width;
    settings.ClientHeight = clientHeight;
    return settings;
}

TEST(FitToScreensTest, StoredPlaceIsKeptOnAScreen) {
    const std::vector<ScreenArea> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    // Passed as extraHeight, so a window 150 high fills 170 pixels; on the first screen its top
    // can be at most 1040 - 170 = 870, as "far below" expects.
    constexpr int kMenuBar = 20;
    struct Case {
        const char* name;
        MainWindowSettings stored;
        MainWindowSettings expected;
    };
    // Worked example: "on the second screen" has its corner (3000, 900) inside the second area, so
    // Left is held to 1920 + 1280 - 400 = 2800 and Top to 1024 - 170 = 854.
    const Case cases[] = {
        {"fits", Placed(10, 10, 400, 150), Placed(10, 10, 400, 150)},
        {"far below", Placed(10, 999999999, 400, 150), Placed(10, 870, 400, 150)},
        {"tallest integer", Placed(10, 10, 400, INT_MAX), Placed(10, 0, 400, 1020)},
        {"negative height", Placed(10, 10, 400, -21), Placed(10, 10, 400, 1)},
        {"smallest integers", Placed(INT_MIN, INT_MIN, INT_MIN, INT_MIN), Placed(0, 0, 1, 1)},
        {"widest integer", Placed(100, 10, INT_MAX, 150), Placed(0, 10, 1920, 150)},
        {"half off the right edge", Placed(1800, 10, 400, 150), Placed(1520, 10, 400, 150)},
        {"on the second screen", Placed(3000, 900, 400, 150), Placed(2800, 854, 400, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MainWindowSettings fitted = FitToScreens(c.stored, screens, kMenuBar);
        EXPECT_EQ(fitted.Left, c.expected.Left);
        EXPECT_EQ(fitted.Top, c.expected.Top);
        EXPECT_EQ(fitted.ClientWidth, c.expected.ClientWidth);
        EXPECT_EQ(fitted.ClientHeight, c.expected.ClientHeight);
    }
}

// With no screens there is no area to clamp to, so the stored values come back as they are.
TEST(FitToScreensTest, NoScreensKeepsTheValues) {
    const MainWindowSettings fitted = FitToScreens(Placed(5, 999999999, 7, INT_MAX), {}, 20);
    EXPECT_EQ(fitted.Top, 999999999);
    EXPECT_EQ(fitted.ClientHeight, INT_MAX);
}

} // namespace
} // namespace nivor
