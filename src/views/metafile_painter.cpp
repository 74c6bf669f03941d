/*
 * Plays a parsed metafile's drawings onto a QPainter and works out its flood fills. Player turns
 * each drawing into QPainter calls, including pen, brush and font handling and a fallback for
 * symbol fonts that are not installed. MetafileFills replays the drawings up to the last fill onto
 * a FillRaster without antialiasing. At each fill it runs FloodFillArea from the start pixel and
 * paints the found area in the fill's brush, so that later fills see it, then keeps that painted
 * part with its rectangle in picture units. PaintMetafile maps the frame onto the target and plays
 * every drawing, and Player draws each stored part in its fill's turn.
 */
#include "views/metafile_painter.h"

#include "metafile/metafile_flood.h"
#include "metafile/metafile_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace nivor {

namespace {

QColor ToQColor(MfColor c) {
    return QColor(c.r, c.g, c.b);
}

QPointF ToQPoint(MfPoint p) {
    return {p.x, p.y};
}

QRectF ToQRect(const MfRect& r) {
    // normalized() gives rectangles stored with right < left or bottom < top a positive size.
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
}

bool HasFamily(const QString& family) {
    // Results are cached by family name in a function-local hash, so each name is looked up in the
    // font database only once.
    static QHash<QString, bool> known;
    auto it = known.constFind(family);
    if (it == known.constEnd()) {
        it = known.insert(family, QFontDatabase::hasFamily(family));
    }
    return it.value();
}

QString ReadableFamily() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Whether the font `family` itself (not one Qt would fall back to) has a
// glyph for every character of `text`.
bool FamilyHasAll(const QString& family, const QString& text) {
    // Cached per family and per character, so each character is checked against a family only the
    // first time it is met.
    static QHash<QString, QHash<char32_t, bool>> known;
    QHash<char32_t, bool>& glyphs = known[family];
    QRawFont raw;
    for (char32_t c : text.toUcs4()) {
        auto it = glyphs.constFind(c);
        if (it == glyphs.constEnd()) {
            // The raw font is loaded only when some character is not yet cached, so text whose
            // characters are all cached loads no font.
            if (!raw.isValid()) {
                QFont font(family);
                font.setPixelSize(32);
                raw = QRawFont::fromFont(font);
            }
            // The familyName comparison rejects the font Qt substitutes for a missing family, so a
            // substitute's glyphs do not count for the family that was asked for.
            it = glyphs.insert(c, raw.isValid() && raw.familyName() == family &&
                                      raw.supportsCharacter(c));
        }
        if (!it.value()) {
            return false;
        }
    }
    return true;
}

// The family for text that stands in for a missing symbol font: the desktop's
// own font when it has every symbol, else DejaVu Sans, which has the planet and
// sign symbols, else the desktop's font with Qt's substitutes glyph by glyph.
QString SymbolFamily(const QString& text) {
    const QString desktop = ReadableFamily();
    // Both checks go through the caches, so after the first time, repeated symbol text costs only
    // hash lookups.
    for (const QString& family : {desktop, QStringLiteral("DejaVu Sans")}) {
        if (HasFamily(family) && FamilyHasAll(family, text)) {
            return family;
        }
    }
    return desktop;
}

QBrush ToQBrush(const MfBrush& brush) {
    const QColor color = ToQColor(brush.color);
    switch (brush.style) {
    case MfBrushStyle::Solid:
        return QBrush(color);
    case MfBrushStyle::Null:
        break;
    case MfBrushStyle::Hatched: {
        // Indexed by the hatch value in the order horizontal, vertical, forward diagonal, backward
        // diagonal, cross, diagonal cross, so this order must follow the enum's order.
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(color, kHatches[static_cast<int>(brush.hatch)]);
    }
    case MfBrushStyle::Pattern:
        // Pattern brushes are approximated by a medium dither in the brush colour.
        return QBrush(color, Qt::Dense4Pattern);
    }
    // Null brushes, and any style not listed above, paint nothing.
    return QBrush(Qt::NoBrush);
}

// Plays drawings onto a painter whose world transform maps picture units to
// the device. With `fills` it draws the flood fills found there; without, it
// skips them. `exact` draws text without antialiasing (shapes follow the
// painter's render hints), for the raster that fills are worked out on.
class Player {
public:
    Player(QPainter& painter, const Metafile& picture, const MetafileFills* fills, bool exact)
        : p_(painter), picture_(picture), fills_(fills), exact_(exact) {
        // The lengths of the images of the unit x and y vectors give device pixels per picture
        // unit along each axis, even under rotation; for example scale(2, 3) gives scaleX_ 2 and
        // scaleY_ 3.
        const QTransform t = painter.worldTransform();
        scaleX_ = std::hypot(t.m11(), t.m12());
        scaleY_ = std::hypot(t.m21(), t.m22());
    }

    // Drawings are played by index so that DrawFill can find the fill's stored part; each case
    // sets the pen and brush it needs instead of relying on the previous drawing.
    void Draw(std::size_t index) {
        const MfDrawing& d = picture_.drawings[index];
        const MfStyle& style = picture_.styles[d.style];
        switch (d.op) {
        case MfOp::Polyline:
            UsePen(style);
            p_.setBrush(Qt::NoBrush);
            p_.drawPolyline(Polygon(d.points));
            break;
        case MfOp::Bezier: {
            // The first point starts the path, and each following triple is two control points and
            // an end point; trailing points short of a full triple are left out, so 7 points give
            // two curves.
            QPainterPath path(ToQPoint(d.points.front()));
            for (std::size_t i = 1; i + 2 < d.points.size(); i += 3) {
                path.cubicTo(ToQPoint(d.points[i]), ToQPoint(d.points[i + 1]),
                             ToQPoint(d.points[i + 2]));
            }
            UsePen(style);
            p_.setBrush(Qt::NoBrush);
            p_.drawPath(path);
            break;
        }
        case MfOp::Polygon: {
            QPainterPath path;
            path.setFillRule(style.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
            // counts splits the points into consecutive polygons. A count that runs past the
            // remaining points stops the loop, and the earlier polygons are still drawn. Example:
            // 10 points with counts {4, 4, 4} give two polygons, because the third would need 4 of
            // the 2 points left.
            std::size_t start = 0;
            for (std::uint32_t count : d.counts) {
                if (count > d.points.size() - start) {
                    break;
                }
                QPolygonF polygon;
                polygon.reserve(static_cast<qsizetype>(count));
                for (std::size_t i = start; i < start + count; ++i) {
                    polygon.append(ToQPoint(d.points[i]));
                }
                path.addPolygon(polygon);
                path.closeSubpath();
                start += count;
            }
            UsePenAndBrush(style);
            p_.drawPath(path);
            break;
        }
        case MfOp::Rectangle:
            UsePenAndBrush(style);
            p_.drawRect(ToQRect(d.rect));
            break;
        case MfOp::RoundRect: {
            QRectF rect = ToQRect(d.rect);
            UsePenAndBrush(style);
            // The radii are half the corner ellipse's size, capped at half the rectangle. Example:
            // a 40x20 corner on a 30x100 rectangle gives radii 15 and 10.
            p_.drawRoundedRect(rect, std::min(d.corner.x / 2, rect.width() / 2),
                               std::min(d.corner.y / 2, rect.height() / 2));
            break;
        }
        case MfOp::Ellipse:
            UsePenAndBrush(style);
            p_.drawEllipse(ToQRect(d.rect));
            break;
        case MfOp::Arc:
        case MfOp::Chord:
        case MfOp::Pie:
            DrawArc(d, style);
            break;
        case MfOp::Pixel: {
            // One cosmetic pixel without antialiasing keeps the dot one device pixel wide and in
            // its exact colour at any scale; save and restore keep the hint from reaching later
            // drawings.
            p_.save();
            p_.setRenderHint(QPainter::Antialiasing, false);
            QPen pen(ToQColor(d.color), 1);
            pen.setCosmetic(true);
            p_.setPen(pen);
            p_.drawPoint(ToQPoint(d.points.front()));
            p_.restore();
            break;
        }
        case MfOp::FloodFill:
            DrawFill(index);
            break;
        case MfOp::Text:
            DrawText(d, style);
            break;
        }
    }

private:
    static QPolygonF Polygon(const std::vector<MfPoint>& points) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(points.size()));
        for (MfPoint p : points) {
            polygon.append(ToQPoint(p));
        }
        return polygon;
    }

    void UsePen(const MfStyle& style) {
        if (style.pen.style == MfPenStyle::Null) {
            p_.setPen(Qt::NoPen);
            return;
        }
        QPen pen(ToQColor(style.pen.color));
        // Indexed by the pen style in the order solid, dash, dot, dash-dot, dash-dot-dot, null.
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                   Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
        pen.setStyle(kStyles[static_cast<int>(style.pen.style)]);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // A pen thinner than one device pixel on the smaller axis, including width 0, becomes a
        // one-pixel cosmetic pen so that hairlines stay visible. Example: width 0.5 at scale 1.6
        // gives 0.8 pixels, so the pen is cosmetic; width 1 at the same scale stays one picture
        // unit, which is 1.6 pixels.
        if (style.pen.width * std::min(scaleX_, scaleY_) < 1) {
            pen.setCosmetic(true);
            pen.setWidthF(1);
        } else {
            pen.setWidthF(style.pen.width);
        }
        p_.setPen(pen);
        // Gaps of dashed lines and hatches take the background colour when the
        // background mode is opaque.
        p_.setBackgroundMode(style.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
        p_.setBackground(ToQColor(style.backgroundColor));
    }

    void UsePenAndBrush(const MfStyle& style) {
        UsePen(style);
        p_.setBrush(ToQBrush(style.brush));
    }

    // The fill's part, reduced by averaging first where the device shows it
    // smaller than its raster made it, so that its edges stay exact.
    void DrawFill(std::size_t index) {
        // The raster pass passes no fills, so fills are skipped there; here they are skipped too
        // when the fill painted nothing.
        const MetafileFills::Part* part = fills_ != nullptr ? fills_->Find(index) : nullptr;
        if (part == nullptr) {
            return;
        }
        const QRectF device = p_.worldTransform().mapRect(part->rect);
        if (!std::isfinite(device.width()) || !std::isfinite(device.height())) {
            return;
        }
        // The part is reduced to its device size but never enlarged here, because the clamp caps
        // it at the raster size; enlarging is left to drawImage with smooth interpolation.
        // Example: a 200x100 part shown over 50x25 device pixels is scaled to 50x25 first, and
        // shown over 400x200 it is drawn as it is.
        const int width = static_cast<int>(
            std::clamp(std::ceil(device.width()), 1.0, static_cast<double>(part->image.width())));
        const int height = static_cast<int>(
            std::clamp(std::ceil(device.height()), 1.0, static_cast<double>(part->image.height())));
        p_.save();
        p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (width < part->image.width() || height < part->image.height()) {
            p_.drawImage(part->rect, part->image.scaled(width, height, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation));
        } else {
            p_.drawImage(part->rect, part->image);
        }
        p_.restore();
    }

    void DrawArc(const MfDrawing& d, const MfStyle& style) {
        const QRectF rect = ToQRect(d.rect);
        QPainterPath path;
        // A pie goes from the centre to the arc's start, along the arc and back to the centre, and
        // a chord joins the arc's two ends. An arc stays open and is drawn without a brush.
        if (d.op == MfOp::Pie) {
            path.moveTo(rect.center());
            path.arcTo(rect, d.startAngle, d.sweepAngle);
            path.closeSubpath();
        } else {
            path.arcMoveTo(rect, d.startAngle);
            path.arcTo(rect, d.startAngle, d.sweepAngle);
            if (d.op == MfOp::Chord) {
                path.closeSubpath();
            }
        }
        if (d.op == MfOp::Arc) {
            UsePen(style);
            p_.setBrush(Qt::NoBrush);
        } else {
            UsePenAndBrush(style);
        }
        p_.drawPath(path);
    }

    // Text is laid out in font pixels of a size near the one it will have on
    // the device, then scaled to its size in picture units, so small and
    // stretched pictures keep their text in place.
    void DrawText(const MfDrawing& d, const MfStyle& style) {
        const MfFont& f = style.font;
        std::u16string text = d.text;
        QString family = QString::fromStdU16String(f.face);
        // Characters in this private-use range mark symbol text stored as byte values plus F000
        // hex.
        const bool privateUse = std::any_of(text.begin(), text.end(),
                                            [](char16_t c) { return c >= 0xF020 && c <= 0xF0FF; });
        // The fallback applies only when the face is unnamed or not installed; an installed symbol
        // font draws the text as it is stored.
        if ((f.charset == kSymbolCharset || privateUse || IsSymbolFace(f.face)) &&
            (family.isEmpty() || !HasFamily(family))) {
            text = SymbolFallbackText(f.face, text);
            family = SymbolFamily(QString::fromStdU16String(text));
        }
        QFont font;
        if (!family.isEmpty()) {
            font.setFamily(family);
        }
        font.setStyleHint(QFont::SansSerif);
        if (exact_) {
            font.setStyleStrategy(QFont::NoAntialias);
        }
        font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setStrikeOut(f.strikeOut);

        // A positive height is the cell height, so it is turned into an em size using the font's
        // line height at 100 pixels. A negative height is the em size itself, and zero gives 12
        // device pixels. Example: height 30 with a line height of 115 at 100 pixels gives an em of
        // about 26.1.
        double em = std::abs(f.height);
        if (f.height > 0) {
            QFont probe(font);
            probe.setPixelSize(100);
            const double cell = QFontMetricsF(probe).height();
            em = cell > 0 ? f.height * 100 / cell : f.height;
        } else if (f.height == 0) {
            em = 12 / std::max(scaleY_, 1e-9);
        }
        const double devicePixels = em * scaleY_;
        // The negated comparison also rejects NaN, which compares false.
        if (!(devicePixels > 0.05) || !std::isfinite(devicePixels)) {
            return; // too small to show
        }
        // The font gets whole device pixels and the painter is scaled by unit, so glyphs are
        // hinted at about their shown size. Example: em 20 at scaleY 0.6 gives 12 pixels and a
        // unit of about 1.67 picture units per font pixel.
        const int size = static_cast<int>(std::clamp(std::lround(devicePixels), 1L, 2048L));
        const double unit = em / size; // picture units per font pixel
        font.setPixelSize(size);
        // A positive width is the average character width in picture units, and stretch is its
        // ratio to the font's own average, in percent. Example: width 10 at unit 2, with an
        // average of 6 pixels, gives 5/6 and a stretch of 83.
        if (f.width > 0) {
            const double average = QFontMetricsF(font).averageCharWidth();
            if (average > 0) {
                font.setStretch(static_cast<int>(
                    std::clamp(std::lround(f.width / unit / average * 100), 1L, 4000L)));
            }
        }

        const QString qtext = QString::fromStdU16String(text);
        const QFontMetricsF metrics(font);
        // Stored advances are used only when there is exactly one per UTF-16 unit; otherwise the
        // font's own advance sets the width.
        const bool advances = d.dx.size() == text.size() && !text.empty();
        double width = 0;
        if (advances) {
            for (double dx : d.dx) {
                width += dx / unit;
            }
        } else {
            width = metrics.horizontalAdvance(qtext);
        }
        double x = 0;
        // Left alignment keeps x at 0; right and centre alignment move the start back by the full
        // or half width.
        switch (style.textAlign & kAlignHorizontalMask) {
        case kAlignRight:
            x = -width;
            break;
        case kAlignCenter:
            x = -width / 2;
            break;
        default:
            break;
        }
        // By default the reference point is the text's top, so the baseline lies one ascent below
        // it; baseline alignment uses the point as it is, and bottom alignment lifts the text by
        // the descent.
        double y = metrics.ascent();
        switch (style.textAlign & kAlignVerticalMask) {
        case kAlignBaseline:
            y = 0;
            break;
        case kAlignBottom:
            y = -metrics.descent();
            break;
        default:
            break;
        }

        p_.save();
        // The opaque box and the clip use the drawing's rectangle in picture units, before the
        // text transform; restore removes the clip afterwards.
        if ((d.textOptions & kTextOpaque) != 0) {
            p_.fillRect(ToQRect(d.rect), ToQColor(style.backgroundColor));
        }
        if ((d.textOptions & kTextClipped) != 0) {
            p_.setClipRect(ToQRect(d.rect), Qt::IntersectClip);
        }
        // The order matters: move to the reference point, turn by the escapement, then scale to
        // font pixels, so that x, y and the advances are font pixels around the reference point.
        p_.translate(ToQPoint(d.points.front()));
        if (f.escapement != 0) {
            p_.rotate(-f.escapement);
        }
        p_.scale(unit, unit);
        // The background box spans the text's width and the font's full line height.
        if (style.opaqueBackground && !qtext.isEmpty()) {
            p_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()),
                        ToQColor(style.backgroundColor));
        }
        p_.setFont(font);
        p_.setPen(ToQColor(style.textColor));
        if (advances) {
            // Each UTF-16 unit is drawn alone and x moves by its stored advance converted to font
            // pixels.
            for (std::size_t i = 0; i < text.size(); ++i) {
                p_.drawText(QPointF(x, y), QString(QChar(text[i])));
                x += d.dx[i] / unit;
            }
        } else {
            p_.drawText(QPointF(x, y), qtext);
        }
        p_.restore();
    }

    QPainter& p_;
    const Metafile& picture_;
    const MetafileFills* fills_;
    bool exact_;
    // Device pixels per picture unit, fixed when the player is made; transforms applied later do
    // not change them.
    double scaleX_ = 1;
    double scaleY_ = 1;
};

// Where fills are worked out: the picture's frame over a raster of at most
// kMaxFillRasterPixels (and 16384 pixels a side), one pixel a picture unit
// where that fits. Pixel (i, j) stands for the unit square centred on the
// picture point (i, j) (scaled): lines drawn without antialiasing then lie
// on the pixels under the lines that PaintMetafile draws, and a fill's part
// meets them on both sides when it is enlarged.
class FillRaster {
public:
    explicit FillRaster(const MfRect& frame) : frame_(frame) {
        constexpr double kMaxSide = 16384;
        // Example: a 4000x3000 frame has an area of 12,000,000, so the scale is about 0.577 and
        // the raster is 2311x1734. The extra pixel on each side holds points on the right and
        // bottom edges, which round to pixel Width*scale.
        const double area = frame.Width() * frame.Height();
        scale_ = 1;
        if (area > MetafileFills::kMaxFillRasterPixels) {
            scale_ = std::sqrt(MetafileFills::kMaxFillRasterPixels / area);
        }
        // The side cap lowers the scale so that neither side, with its extra pixel, exceeds 16384
        // pixels.
        scale_ =
            std::min({scale_, (kMaxSide - 1) / frame.Width(), (kMaxSide - 1) / frame.Height()});
        const int width =
            static_cast<int>(std::clamp(std::ceil(frame.Width() * scale_) + 1, 1.0, kMaxSide));
        const int height =
            static_cast<int>(std::clamp(std::ceil(frame.Height() * scale_) + 1, 1.0, kMaxSide));
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }

    bool Valid() const { return !image_.isNull(); }
    QImage& Image() { return image_; }

    // Starts painting with the transform from picture units to raster pixels.
    void Begin(QPainter& painter) {
        painter.begin(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // The half-pixel shift puts picture point (i, j), once scaled, at the centre of pixel (i,
        // j), which is the mapping Pixel and PictureRect use.
        painter.translate(0.5, 0.5);
        painter.scale(scale_, scale_);
        painter.translate(-frame_.left, -frame_.top);
    }

    // The pixel under a picture point, or (-1, -1) off the raster.
    QPoint Pixel(MfPoint p) const {
        // Adding 0.5 before floor rounds to the nearest pixel: at scale 1, x 3.4 falls in pixel 3
        // and x 3.6 in pixel 4. The negated test also sends NaN off the raster.
        const double x = std::floor((p.x - frame_.left) * scale_ + 0.5);
        const double y = std::floor((p.y - frame_.top) * scale_ + 0.5);
        if (!(x >= 0 && y >= 0 && x < image_.width() && y < image_.height())) {
            return {-1, -1};
        }
        return {static_cast<int>(x), static_cast<int>(y)};
    }

    // The picture units that a box of pixels covers.
    QRectF PictureRect(const QRect& pixels) const {
        // Pixel i covers picture units from (i - 0.5) / scale to (i + 0.5) / scale past the
        // frame's left edge. Example: at scale 0.5, pixels from 10 that are 4 wide start 19 units
        // past the left edge and span 8.
        return QRectF(frame_.left + (pixels.left() - 0.5) / scale_,
                      frame_.top + (pixels.top() - 0.5) / scale_, pixels.width() / scale_,
                      pixels.height() / scale_);
    }

private:
    MfRect frame_;
    double scale_ = 1;
    QImage image_;
};

// The pixels of `area` painted with the fill's brush (hatch gaps in the
// background colour when the background mode is opaque), the rest transparent.
QImage PaintedArea(const FloodArea& area, int rasterWidth, const MfStyle& style) {
    // The area's right and bottom are one past its last pixel, so the box ends one pixel before
    // them.
    const QRect box(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
    QImage part(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (part.isNull()) {
        return part;
    }
    part.fill(Qt::transparent);
    {
        QPainter painter(&part);
        // Setting the brush origin to the box's negated corner makes hatch lines fall where they
        // would if the whole raster were filled, so the part's hatches match the raster's.
        painter.setBrushOrigin(-box.topLeft());
        // Only non-solid brushes leave gaps; with an opaque background the gaps are filled with
        // the background colour first.
        if (style.brush.style != MfBrushStyle::Solid && style.opaqueBackground) {
            painter.fillRect(part.rect(), ToQColor(style.backgroundColor));
        }
        painter.fillRect(part.rect(), ToQBrush(style.brush));
    }
    // Pixels outside the area are set to 0, which is fully transparent in premultiplied ARGB.
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (!area.Inside(box.left() + x, box.top() + y, rasterWidth)) {
                row[x] = 0;
            }
        }
    }
    return part;
}

} // namespace

MetafileFills::MetafileFills(const Metafile& picture) {
    const MfRect& frame = picture.frame;
    // Only drawings up to the last counted fill are replayed, since later drawings cannot change
    // what a fill finds. Counting stops at kMaxFills, so later fills get no part and DrawFill
    // skips them.
    std::size_t end = 0; // one past the last fill
    std::size_t count = 0;
    for (std::size_t i = 0; i < picture.drawings.size() && count < kMaxFills; ++i) {
        if (picture.drawings[i].op == MfOp::FloodFill) {
            end = i + 1;
            ++count;
        }
    }
    // Nothing is kept when there is no fill or when the frame has no positive width and height
    // (NaN included).
    if (end == 0 || !(frame.Width() > 0) || !(frame.Height() > 0)) {
        return;
    }
    FillRaster raster(frame);
    if (!raster.Valid()) {
        return;
    }
    QPainter painter;
    raster.Begin(painter);
    // This loop handles the fills itself, so the player gets no fills and draws text without
    // antialiasing.
    Player player(painter, picture, nullptr, true);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const MfDrawing& d = picture.drawings[i];
        if (d.op != MfOp::FloodFill) {
            player.Draw(i);
            continue;
        }
        const MfStyle& style = picture.styles[d.style];
        const QPoint start = raster.Pixel(d.points.front());
        // A null brush, or a start point off the raster, paints nothing and keeps no part.
        if (style.brush.style == MfBrushStyle::Null || start.x() < 0) {
            continue;
        }
        painter.end(); // the pixels are read and written while no painter is active
        QImage& image = raster.Image();
        // The stride is bytesPerLine / 4 because each RGB32 pixel is one 32-bit word.
        const FloodRaster pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                 image.width(), image.height(), image.bytesPerLine() / 4};
        // The fill colour is packed in the same red, green, blue order as the low 24 bits of an
        // RGB32 pixel.
        const std::uint32_t rgb = std::uint32_t{d.color.r} << 16 | std::uint32_t{d.color.g} << 8 |
                                  std::uint32_t{d.color.b};
        const FloodArea area = FloodFillArea(pixels, start.x(), start.y(), rgb, d.surface);
        // Painting resumes before the empty check, so the next drawing always finds the painter
        // active.
        raster.Begin(painter);
        if (area.Empty()) {
            continue;
        }
        QImage part = PaintedArea(area, image.width(), style);
        const auto size = static_cast<std::size_t>(part.sizeInBytes());
        // bytes stays at most kMaxFillBytes, so the subtraction cannot wrap. A part over the
        // budget is dropped, but later and smaller parts may still fit.
        if (part.isNull() || size > kMaxFillBytes - bytes) {
            continue;
        }
        bytes += size;
        const QRect box(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
        painter.save();
        // The part is drawn in raster pixels at the box's corner so that later fills find it
        // painted; restore brings back the picture transform.
        painter.resetTransform();
        painter.drawImage(box.topLeft(), part);
        painter.restore();
        // Parts are appended in drawing order, so parts_ stays sorted for Find's binary search.
        parts_.push_back({i, raster.PictureRect(box), std::move(part)});
    }
    painter.end();
}

const MetafileFills::Part* MetafileFills::Find(std::size_t drawing) const {
    // Binary search for the first part at or after the index; only an exact match belongs to that
    // fill.
    auto it =
        std::lower_bound(parts_.begin(), parts_.end(), drawing,
                         [](const Part& part, std::size_t index) { return part.drawing < index; });
    return it != parts_.end() && it->drawing == drawing ? &*it : nullptr;
}

void PaintMetafile(QPainter& painter, const Metafile& picture, const QRectF& target) {
    PaintMetafile(painter, picture, MetafileFills(picture), target);
}

void PaintMetafile(QPainter& painter, const Metafile& picture, const MetafileFills& fills,
                   const QRectF& target) {
    const MfRect& frame = picture.frame;
    // An empty target, or a frame without positive width and height, draws nothing.
    if (target.isEmpty() || !(frame.Width() > 0) || !(frame.Height() > 0)) {
        return;
    }
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    // Antialiasing is on for display, unlike the raster pass that works out the fills.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Each axis is scaled on its own, so the target's proportions replace the frame's. Example: a
    // frame from 0 to 1000 by 0 to 500 drawn into a 300x300 target gives sx 0.3 and sy 0.6, and
    // point (1000, 500) lands at the target's bottom-right.
    const double sx = target.width() / frame.Width();
    const double sy = target.height() / frame.Height();
    painter.translate(target.left() - frame.left * sx, target.top() - frame.top * sy);
    painter.scale(sx, sy);
    Player player(painter, picture, &fills, false);
    for (std::size_t i = 0; i < picture.drawings.size(); ++i) {
        player.Draw(i);
    }
    painter.restore();
}

} // namespace nivor
