/*
 * Fits a stored window size and position onto one usable screen area, using 64-bit arithmetic so
 * that every int input, INT_MIN and INT_MAX included, can be handled without overflow. Holds picks
 * the area that contains the stored top-left corner, else the first area. Clamp then limits the
 * sizes and the position in turn. The sizes are fixed first because the position bounds depend on
 * them.
 */
#include "options/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace nivor {

namespace {

// The area is half-open: a point at Left + Width lies outside it. The sum is taken in 64 bits so
// that it cannot overflow.
bool Holds(const ScreenArea& area, int x, int y) {
    return static_cast<std::int64_t>(x) >= area.Left &&
           static_cast<std::int64_t>(x) < static_cast<std::int64_t>(area.Left) + area.Width &&
           static_cast<std::int64_t>(y) >= area.Top &&
           static_cast<std::int64_t>(y) < static_cast<std::int64_t>(area.Top) + area.Height;
}

// `value` within [low, high]; `high` wins when the range is empty.
std::int64_t Clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
    // When low > high the result is high; the caller relies on this when an area is narrower than
    // one pixel.
    return std::min(std::max(value, low), high);
}

} // namespace

MainWindowSettings FitToScreens(MainWindowSettings stored, const std::vector<ScreenArea>& areas,
                                int extraHeight) {
    if (areas.empty())
        return stored;
    const auto found = std::find_if(areas.begin(), areas.end(), [&](const ScreenArea& area) {
        return Holds(area, stored.Left, stored.Top);
    });
    // A corner that lies on no screen falls back to the first area, e.g. a Top of 999999999.
    const ScreenArea& area = found != areas.end() ? *found : areas.front();

    // The upper bound of at least 1 keeps the range non-empty even for an area of zero width.
    const std::int64_t width = Clamp(stored.ClientWidth, 1, std::max(1, area.Width));
    const std::int64_t maxClient =
        std::max<std::int64_t>(1, std::int64_t{area.Height} - extraHeight);
    const std::int64_t clientHeight = Clamp(stored.ClientHeight, 1, maxClient);
    const std::int64_t height = clientHeight + extraHeight;

    stored.ClientWidth = static_cast<int>(width);
    stored.ClientHeight = static_cast<int>(clientHeight);
    stored.Left = static_cast<int>(
        Clamp(stored.Left, area.Left, std::int64_t{area.Left} + area.Width - width));
    stored.Top = static_cast<int>(
        Clamp(stored.Top, area.Top,
              std::max<std::int64_t>(area.Top, std::int64_t{area.Top} + area.Height - height)));
    return stored;
}

} // namespace nivor
