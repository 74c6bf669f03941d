#include "views/metafile_painter.h"

#include "views/metafile_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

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
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
}

bool HasFamily(const QString& family) {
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

class Player {
public:
    Player(QPainter& painter, const Metafile& picture) : p_(painter), picture_(picture) {
        const QTransform t = painter.worldTransform();
        scaleX_ = std::hypot(t.m11(), t.m12());
        scaleY_ = std::hypot(t.m21(), t.m22());
    }

    void Draw(const MfDrawing& d) {
        const MfStyle& style = picture_.styles[d.style];
        switch (d.op) {
        case MfOp::Polyline:
            UsePen(style);
            p_.setBrush(Qt::NoBrush);
            p_.drawPolyline(Polygon(d.points));
            break;
        case MfOp::Bezier: {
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
            break; // needs the device's pixels; left out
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
        static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                   Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
        pen.setStyle(kStyles[static_cast<int>(style.pen.style)]);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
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
        const QColor color = ToQColor(style.brush.color);
        switch (style.brush.style) {
        case MfBrushStyle::Solid:
            p_.setBrush(color);
            break;
        case MfBrushStyle::Null:
            p_.setBrush(Qt::NoBrush);
            break;
        case MfBrushStyle::Hatched: {
            static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                          Qt::FDiagPattern, Qt::BDiagPattern,
                                                          Qt::CrossPattern, Qt::DiagCrossPattern};
            p_.setBrush(QBrush(color, kHatches[static_cast<int>(style.brush.hatch)]));
            break;
        }
        case MfBrushStyle::Pattern:
            p_.setBrush(QBrush(color, Qt::Dense4Pattern));
            break;
        }
    }

    void DrawArc(const MfDrawing& d, const MfStyle& style) {
        const QRectF rect = ToQRect(d.rect);
        QPainterPath path;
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
        const bool privateUse = std::any_of(text.begin(), text.end(),
                                            [](char16_t c) { return c >= 0xF020 && c <= 0xF0FF; });
        if ((f.charset == kSymbolCharset || privateUse) &&
            (family.isEmpty() || !HasFamily(family))) {
            text = SymbolFallbackText(f.face, text);
            family = ReadableFamily();
        }
        QFont font;
        if (!family.isEmpty()) {
            font.setFamily(family);
        }
        font.setStyleHint(QFont::SansSerif);
        font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setStrikeOut(f.strikeOut);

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
        if (!(devicePixels > 0.05) || !std::isfinite(devicePixels)) {
            return; // too small to show
        }
        const int size = static_cast<int>(std::clamp(std::lround(devicePixels), 1L, 2048L));
        const double unit = em / size; // picture units per font pixel
        font.setPixelSize(size);
        if (f.width > 0) {
            const double average = QFontMetricsF(font).averageCharWidth();
            if (average > 0) {
                font.setStretch(static_cast<int>(
                    std::clamp(std::lround(f.width / unit / average * 100), 1L, 4000L)));
            }
        }

        const QString qtext = QString::fromStdU16String(text);
        const QFontMetricsF metrics(font);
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
        if ((d.textOptions & kTextOpaque) != 0) {
            p_.fillRect(ToQRect(d.rect), ToQColor(style.backgroundColor));
        }
        if ((d.textOptions & kTextClipped) != 0) {
            p_.setClipRect(ToQRect(d.rect), Qt::IntersectClip);
        }
        p_.translate(ToQPoint(d.points.front()));
        if (f.escapement != 0) {
            p_.rotate(-f.escapement);
        }
        p_.scale(unit, unit);
        if (style.opaqueBackground && !qtext.isEmpty()) {
            p_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()),
                        ToQColor(style.backgroundColor));
        }
        p_.setFont(font);
        p_.setPen(ToQColor(style.textColor));
        if (advances) {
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
    double scaleX_ = 1;
    double scaleY_ = 1;
};

} // namespace

void PaintMetafile(QPainter& painter, const Metafile& picture, const QRectF& target) {
    const MfRect& frame = picture.frame;
    if (target.isEmpty() || !(frame.Width() > 0) || !(frame.Height() > 0)) {
        return;
    }
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double sx = target.width() / frame.Width();
    const double sy = target.height() / frame.Height();
    painter.translate(target.left() - frame.left * sx, target.top() - frame.top * sy);
    painter.scale(sx, sy);
    Player player(painter, picture);
    for (const MfDrawing& drawing : picture.drawings) {
        player.Draw(drawing);
    }
    painter.restore();
}

} // namespace nivor
