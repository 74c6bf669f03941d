#pragma once

#include "metafile/metafile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nivor {

// The GDI device context that a metafile's records act on while it is read.
// Coordinates come in as the file's logical units; drawings go out into a
// Metafile in picture units, with every piece of state applied. Methods that
// return bool return false when playing must end (an object index out of
// range, or the drawing limit reached).
class MetafileDevice {
public:
    enum MapMode {
        kText = 1,
        kLoMetric,
        kHiMetric,
        kLoEnglish,
        kHiEnglish,
        kTwips,
        kIsotropic,
        kAnisotropic
    };

    // Logical pens and fonts keep their sizes in logical units; they are
    // turned into picture units when they are used, with the mapping then.
    struct Pen {
        MfPenStyle style = MfPenStyle::Solid;
        std::int32_t width = 0; // 0: one device pixel
        MfColor color;
    };
    struct Font {
        std::int32_t height = 0;
        std::int32_t width = 0;
        std::int32_t escapement = 0; // tenths of a degree
        std::int32_t weight = 0;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        std::uint8_t charset = 1;
        std::u16string face;
    };
    // A palette, region or other object that only takes a place in the table.
    struct Placeholder {};
    using Object = std::variant<std::monostate, Pen, MfBrush, Font, Placeholder>;

    // Objects the tables may hold at most; an index at or past it is out of range.
    static constexpr std::size_t kMaxObjects = 65536;

    // `pixelsPerMm` is the picture units per millimetre used by the fixed map
    // modes. `mapping` gives the starting window and viewport.
    MetafileDevice(Metafile& out, MapMode mode, double pixelsPerMmX, double pixelsPerMmY);

    // Window and viewport (logical origin and extents; viewport in picture units).
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void OffsetViewportOrg(double dx, double dy);
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);

    // Plain state.
    void SaveDC();
    void RestoreDC(int which);
    void SetBkMode(unsigned mode);
    void SetBkColor(MfColor color);
    void SetTextColor(MfColor color);
    void SetTextAlign(unsigned align);
    void SetPolyFillMode(unsigned mode);
    void SetArcDirection(unsigned direction);

    // Objects. WMF takes the lowest free place of its table; EMF names the place.
    void ReserveObjects(std::size_t count);
    bool CreateObject(Object object);
    bool CreateObjectAt(std::uint32_t index, Object object);
    bool SelectObject(std::uint32_t index);
    void SelectStockObject(std::uint32_t stock);
    bool DeleteObject(std::uint32_t index);

    // Drawing, in logical units.
    void MoveTo(double x, double y);
    bool LineTo(double x, double y);
    bool Polyline(const std::vector<MfPoint>& points);
    bool PolylineTo(const std::vector<MfPoint>& points);
    bool PolyBezier(const std::vector<MfPoint>& points);
    bool PolyBezierTo(const std::vector<MfPoint>& points);
    bool PolyPolygon(const std::vector<MfPoint>& points, const std::vector<std::uint32_t>& counts);
    bool Rectangle(double left, double top, double right, double bottom);
    bool RoundRect(double left, double top, double right, double bottom, double width,
                   double height);
    bool Ellipse(double left, double top, double right, double bottom);
    bool ArcShape(MfOp op, double left, double top, double right, double bottom, MfPoint start,
                  MfPoint end);
    bool SetPixel(double x, double y, MfColor color);
    bool FloodFill(double x, double y, MfColor color, bool surface);
    // `dx` (logical, may be empty) and `rect` (logical, used with kTextOpaque
    // or kTextClipped in `options`) as ExtTextOut takes them.
    bool Text(double x, double y, std::u16string text, const std::vector<double>& dx,
              unsigned options, MfRect rect);

    const Font& CurrentFont() const { return state_.font; }

private:
    struct State {
        Pen pen;
        MfBrush brush;
        Font font;
        MfColor textColor{0, 0, 0};
        MfColor backgroundColor{255, 255, 255};
        bool opaqueBackground = true;
        bool windingFill = false;
        bool clockwise = false;
        unsigned textAlign = 0;
        int mapMode = kText;
        MfPoint windowOrg;
        MfPoint windowExt{1, 1};
        MfPoint viewportOrg;
        MfPoint viewportExt{1, 1};
        MfPoint position; // logical
    };

    MfPoint Scale() const;
    MfPoint Map(double x, double y) const;
    MfPoint Map(MfPoint p) const { return Map(p.x, p.y); }
    MfRect MapRect(double left, double top, double right, double bottom) const;
    MfStyle CurrentStyle() const;
    MfDrawing* Emit(MfOp op);
    void Changed() { styleDirty_ = true; }
    std::size_t FreeSlot() const;
    bool ValidIndex(std::uint32_t index) const;

    Metafile& out_;
    State state_;
    std::vector<State> saved_;
    std::vector<Object> objects_;
    double pixelsPerMmX_;
    double pixelsPerMmY_;
    bool styleDirty_ = true;
    std::size_t openLine_ = static_cast<std::size_t>(-1);
};

} // namespace nivor
