#include "metafile/metafile_flood.h"

#include <algorithm>
#include <utility>

namespace nivor {

// A span fill: each step takes a start pixel, widens it to the longest run of
// open pixels on its row, marks the run, and queues one start for every run of
// open pixels directly above and below it. Every pixel is marked once, and the
// queue holds at most one entry per marked pixel.
FloodArea FloodFillArea(const FloodRaster& raster, int x, int y, std::uint32_t rgb, bool surface) {
    FloodArea area;
    const int width = raster.width;
    const int height = raster.height;
    if (raster.pixels == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width ||
        y >= height) {
        return area;
    }
    rgb &= 0xFFFFFF;
    auto index = [width](int px, int py) { return static_cast<std::size_t>(py) * width + px; };
    auto fillable = [&](int px, int py) {
        const std::uint32_t pixel =
            raster.pixels[static_cast<std::ptrdiff_t>(py) * raster.stride + px];
        return ((pixel & 0xFFFFFF) == rgb) == surface;
    };
    if (!fillable(x, y)) {
        return area;
    }

    area.inside.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto open = [&](int px, int py) { return area.inside[index(px, py)] == 0 && fillable(px, py); };
    area.left = x;
    area.right = x + 1;
    area.top = y;
    area.bottom = y + 1;
    std::vector<std::pair<int, int>> starts{{x, y}};
    while (!starts.empty()) {
        const auto [sx, sy] = starts.back();
        starts.pop_back();
        if (!open(sx, sy)) {
            continue;
        }
        int first = sx;
        while (first > 0 && open(first - 1, sy)) {
            --first;
        }
        int last = sx;
        while (last + 1 < width && open(last + 1, sy)) {
            ++last;
        }
        std::fill(area.inside.begin() + static_cast<std::ptrdiff_t>(index(first, sy)),
                  area.inside.begin() + static_cast<std::ptrdiff_t>(index(last, sy)) + 1, 1);
        area.left = std::min(area.left, first);
        area.right = std::max(area.right, last + 1);
        area.top = std::min(area.top, sy);
        area.bottom = std::max(area.bottom, sy + 1);
        for (int row : {sy - 1, sy + 1}) {
            if (row < 0 || row >= height) {
                continue;
            }
            bool inRun = false;
            for (int px = first; px <= last; ++px) {
                const bool can = open(px, row);
                if (can && !inRun) {
                    starts.emplace_back(px, row);
                }
                inRun = can;
            }
        }
    }
    return area;
}

} // namespace nivor
