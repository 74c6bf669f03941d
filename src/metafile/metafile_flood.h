#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nivor {

// The pixels a GDI flood fill reaches, worked out on a raster of 32-bit
// pixels whose low 24 bits hold the colour as 0xRRGGBB (the high 8 bits are
// ignored), row after row, `stride` pixels from one row to the next.
struct FloodRaster {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

struct FloodArea {
    // The bounding box of the reached pixels, right and bottom exclusive;
    // empty (right <= left) when the fill reaches nothing.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // One byte per raster pixel (width * height, rows packed without a
    // gap): 1 for a reached pixel, else 0. Empty when nothing is reached.
    std::vector<std::uint8_t> inside;

    bool Empty() const { return right <= left || bottom <= top; }
    bool Inside(int x, int y, int width) const {
        return !inside.empty() && inside[static_cast<std::size_t>(y) * width + x] != 0;
    }
};

// From the pixel (x, y), the area of 4-connected pixels that are not `rgb`
// (surface false: FLOODFILLBORDER, `rgb` is the border) or that are `rgb`
// (surface true: FLOODFILLSURFACE). As GDI does, nothing is reached when the
// start lies outside the raster, on the border colour, or (surface) off the
// surface colour. Diagonal neighbours are not connected, so a fill does not
// leak through a one-pixel line drawn with diagonal steps.
FloodArea FloodFillArea(const FloodRaster& raster, int x, int y, std::uint32_t rgb, bool surface);

} // namespace nivor
