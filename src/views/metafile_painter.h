#pragma once

#include "metafile/metafile.h"

#include <QImage>
#include <QRectF>

#include <cstddef>
#include <vector>

class QPainter;

namespace nivor {

// The flood fills of a picture (ExtFloodFill and FloodFill records), worked
// out once per picture.
//
// A fill needs the pixels that the drawings before it left on the device, so
// the picture is played onto a raster of its own resolution: one pixel a
// picture unit, or fewer for a picture of more than kMaxFillRasterPixels,
// white at the start as the chart window's canvas. There every drawing is
// made without antialiasing, so that colours are exact as on a GDI device, and
// each fill is worked out from its start pixel (FloodFillArea) and painted in
// its brush, so that later fills see it. Each fill keeps the part of the raster
// it painted; PaintMetafile draws that part in the fill's turn, scaled to the
// target: exact wherever the picture is drawn at or below its own resolution
// (the part is reduced by averaging), with edges interpolated over one raster
// pixel above that.
//
// Working at the picture's own resolution, not the window's, keeps the result
// the same at every window size: on a small window, lines close together
// merge and would close areas that are open, and a fill would find a different
// area at every size.
class MetafileFills {
public:
    // At most this many fills are worked out; later ones are not drawn. The
    // parts kept take at most kMaxFillBytes; fills beyond are not drawn.
    static constexpr std::size_t kMaxFills = 1024;
    static constexpr std::size_t kMaxFillBytes = 128u * 1024 * 1024;
    static constexpr double kMaxFillRasterPixels = 4'000'000;

    struct Part {
        std::size_t drawing = 0; // index of the fill in Metafile::drawings
        QRectF rect;             // where the part lies, in picture units
        QImage image;            // the painted pixels over transparent ones
    };

    MetafileFills() = default; // a picture without fills
    explicit MetafileFills(const Metafile& picture);

    // The part that the fill at `drawing` painted, or null when it painted
    // nothing.
    const Part* Find(std::size_t drawing) const;

private:
    std::vector<Part> parts_; // by drawing index
};

// Draws `picture` onto `painter`, its frame stretched to `target` in both
// directions (the proportions are not kept) and clipped to it. Lines thinner
// than one device pixel are drawn one pixel wide. Text in a symbol font this
// machine lacks is drawn in a font that has its symbols (SymbolFallbackText).
// Flood fills are drawn from `fills`, made from the same picture; the form
// without it works them out on every call. The painter's state is left as it
// was.
void PaintMetafile(QPainter& painter, const Metafile& picture, const MetafileFills& fills,
                   const QRectF& target);
void PaintMetafile(QPainter& painter, const Metafile& picture, const QRectF& target);

} // namespace nivor
