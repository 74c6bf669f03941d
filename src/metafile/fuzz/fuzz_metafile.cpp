// libFuzzer target for the metafile reader and the flood fill that the
// painter works out with it. Besides crashes, hangs and sanitizer reports it
// checks what the painter relies on for every input:
//  - the only error is "Metafile is not valid";
//  - every drawing names an existing style, polygon counts add up to the
//    points, and the drawing count stays within its limit;
//  - every coordinate, size and angle is finite, and the frame is not empty;
//  - the flood fills of the picture, started on a small raster made from the
//    input's bytes, reach exactly the 4-connected area GDI would.
#include "platform/error.h"
#include "metafile/metafile.h"
#include "metafile/metafile_flood.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Finite(nivor::MfPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool Finite(const nivor::MfRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

void CheckPicture(const nivor::Metafile& m) {
    Check(Finite(m.frame) && m.frame.Width() > 0 && m.frame.Height() > 0);
    Check(m.widthPixels >= 1 && m.heightPixels >= 1);
    Check(m.drawings.size() <= nivor::kMaxDrawings);
    for (const nivor::MfStyle& style : m.styles) {
        Check(std::isfinite(style.pen.width) && style.pen.width >= 0);
        Check(std::isfinite(style.font.height) && std::isfinite(style.font.width));
        Check(std::isfinite(style.font.escapement));
    }
    for (const nivor::MfDrawing& d : m.drawings) {
        Check(d.style < m.styles.size());
        Check(Finite(d.rect) && Finite(d.corner));
        Check(std::isfinite(d.startAngle) && std::isfinite(d.sweepAngle) &&
              std::abs(d.sweepAngle) <= 360);
        for (nivor::MfPoint p : d.points) {
            Check(Finite(p));
        }
        for (double dx : d.dx) {
            Check(std::isfinite(dx));
        }
        if (d.op == nivor::MfOp::Polygon) {
            std::size_t sum = 0;
            for (std::uint32_t count : d.counts) {
                sum += count;
            }
            Check(sum == d.points.size());
        }
        if (d.op == nivor::MfOp::Text || d.op == nivor::MfOp::Pixel ||
            d.op == nivor::MfOp::FloodFill) {
            Check(d.points.size() == 1);
        }
    }
}

// Runs the picture's first fills on a raster of at most 24 x 24 pixels whose
// colours come from the input's bytes (four colours, one of them the fill's),
// and checks the area against its definition: the start is reached when it
// is open, every reached pixel is open, every open neighbour of a reached
// pixel is reached, and the box is the reached pixels' bounds.
void CheckFloodFills(const nivor::Metafile& m, std::string_view bytes) {
    constexpr int kFills = 4;
    int fills = 0;
    for (const nivor::MfDrawing& d : m.drawings) {
        if (d.op != nivor::MfOp::FloodFill) {
            continue;
        }
        if (++fills > kFills) {
            break;
        }
        const std::uint32_t rgb = std::uint32_t{d.color.r} << 16 | std::uint32_t{d.color.g} << 8 |
                                  std::uint32_t{d.color.b};
        const std::array<std::uint32_t, 4> palette = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000,
                                                      0xFF000000 | rgb};
        const int width = 1 + static_cast<int>(std::fmod(std::abs(d.points[0].x), 24.0));
        const int height = 1 + static_cast<int>(std::fmod(std::abs(d.points[0].y), 24.0));
        const int stride = width + 1;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride * height));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[(i * 7 + fills) % bytes.size()]);
            pixels[i] = palette[byte % 4];
        }
        // Starts off the raster as well as on it.
        const int x = static_cast<int>(bytes.size() % 29) - 2;
        const int y = static_cast<int>(bytes.size() % 31) - 2;
        const nivor::FloodArea area =
            nivor::FloodFillArea({pixels.data(), width, height, stride}, x, y, rgb, d.surface);
        auto open = [&](int px, int py) {
            return ((pixels[static_cast<std::size_t>(py * stride + px)] & 0xFFFFFF) == rgb) ==
                   d.surface;
        };
        const bool startOpen = x >= 0 && y >= 0 && x < width && y < height && open(x, y);
        Check(area.Empty() == !startOpen && area.inside.empty() == !startOpen);
        if (!startOpen) {
            continue;
        }
        Check(area.inside.size() == static_cast<std::size_t>(width * height));
        Check(area.Inside(x, y, width));
        int left = width, top = height, right = 0, bottom = 0;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                if (!area.Inside(px, py, width)) {
                    continue;
                }
                Check(open(px, py));
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px + 1);
                bottom = std::max(bottom, py + 1);
                const int neighbours[4][2] = {
                    {px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& n : neighbours) {
                    if (n[0] >= 0 && n[1] >= 0 && n[0] < width && n[1] < height &&
                        open(n[0], n[1])) {
                        Check(area.Inside(n[0], n[1], width));
                    }
                }
            }
        }
        Check(area.left == left && area.top == top && area.right == right && area.bottom == bottom);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const nivor::Metafile picture = nivor::ParseMetafile(bytes);
        CheckPicture(picture);
        CheckFloodFills(picture, bytes);
    } catch (const nivor::Error& e) {
        Check(std::strcmp(e.what(), "Metafile is not valid") == 0);
    }
    return 0;
}
