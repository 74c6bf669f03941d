// libFuzzer target for the metafile reader. Besides crashes, hangs and
// sanitizer reports it checks what the painter relies on for every input:
//  - the only error is "Metafile is not valid";
//  - every drawing names an existing style, polygon counts add up to the
//    points, and the drawing count stays within its limit;
//  - every coordinate, size and angle is finite, and the frame is not empty.
#include "platform/error.h"
#include "views/metafile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        CheckPicture(nivor::ParseMetafile(bytes));
    } catch (const nivor::Error& e) {
        Check(std::strcmp(e.what(), "Metafile is not valid") == 0);
    }
    return 0;
}
