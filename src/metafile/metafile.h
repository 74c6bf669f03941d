#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nivor {

// A Windows metafile turned into a flat list of drawings. All GDI state of the
// file (mapping mode, window and viewport, selected objects, saved states,
// current position) is already applied: every coordinate is in picture units,
// the reference device space of the file, and `frame` is the part of that
// space the picture covers. A window draws the picture by mapping `frame` onto
// its own rectangle.
//
// Picture units: for a placeable WMF, the logical units of its bounding box
// (the bounding box itself maps to the frame 0,0 - width,height); for an EMF,
// the pixels of the reference device named in its header.

struct MfColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const MfColor&, const MfColor&) = default;
};

struct MfPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MfPoint&, const MfPoint&) = default;
};

struct MfRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    friend bool operator==(const MfRect&, const MfRect&) = default;
};

enum class MfPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null };

struct MfPen {
    MfPenStyle style = MfPenStyle::Solid;
    double width = 0; // picture units; 0 draws one device pixel wide
    MfColor color;
    friend bool operator==(const MfPen&, const MfPen&) = default;
};

enum class MfBrushStyle : std::uint8_t { Solid, Null, Hatched, Pattern };

// Hatch kinds of a hatched brush (GDI numbering).
enum class MfHatch : std::uint8_t {
    Horizontal,
    Vertical,
    ForwardDiagonal,
    BackwardDiagonal,
    Cross,
    DiagonalCross
};

struct MfBrush {
    MfBrushStyle style = MfBrushStyle::Solid;
    MfColor color{255, 255, 255};
    MfHatch hatch = MfHatch::Horizontal;
    friend bool operator==(const MfBrush&, const MfBrush&) = default;
};

inline constexpr std::uint8_t kSymbolCharset = 2;

struct MfFont {
    // Picture units, with the GDI sign rule: below 0 the character (em) height,
    // above 0 the cell height (ascent plus descent), 0 the device's default.
    double height = 0;
    double width = 0;      // average character width in picture units; 0 = natural
    double escapement = 0; // angle of the baseline in degrees, counter-clockwise
    int weight = 400;      // 100 to 900; 0 in a file means 400
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charset = 0;
    std::u16string face;
    friend bool operator==(const MfFont&, const MfFont&) = default;
};

// Text alignment flags (GDI TA_ values).
inline constexpr unsigned kAlignUpdateCp = 1;
inline constexpr unsigned kAlignRight = 2;
inline constexpr unsigned kAlignCenter = 6;
inline constexpr unsigned kAlignHorizontalMask = 6;
inline constexpr unsigned kAlignBottom = 8;
inline constexpr unsigned kAlignBaseline = 24;
inline constexpr unsigned kAlignVerticalMask = 24;

// Text output options (GDI ETO_ values).
inline constexpr unsigned kTextOpaque = 2;
inline constexpr unsigned kTextClipped = 4;

// Everything of the device context that a drawing needs, shared by all the
// drawings made while it stayed the same.
struct MfStyle {
    MfPen pen;
    MfBrush brush;
    MfFont font;
    MfColor textColor{0, 0, 0};
    MfColor backgroundColor{255, 255, 255};
    bool opaqueBackground = true; // background mode OPAQUE (else TRANSPARENT)
    bool windingFill = false;     // polygon fill mode WINDING (else ALTERNATE)
    unsigned textAlign = 0;
    friend bool operator==(const MfStyle&, const MfStyle&) = default;
};

enum class MfOp : std::uint8_t {
    Polyline,  // points; open, drawn with the pen
    Bezier,    // points: a start point and then three per cubic segment
    Polygon,   // points, split by counts into closed polygons; pen and brush
    Rectangle, // rect; pen and brush
    RoundRect, // rect and corner (the corner ellipse's width and height)
    Ellipse,   // rect
    Arc,       // rect, startAngle, sweepAngle; pen only
    Chord,     // as Arc, closed by a straight line and filled
    Pie,       // as Arc, closed through the centre and filled
    Pixel,     // points[0] set to color
    FloodFill, // from points[0]: fill with the brush the area bounded by color
               // (surface false) or made of color (surface true)
    Text,      // text at points[0], the reference point of the alignment
};

struct MfDrawing {
    MfOp op = MfOp::Polyline;
    std::uint32_t style = 0; // index into Metafile::styles
    std::vector<MfPoint> points;
    std::vector<std::uint32_t> counts; // Polygon: points per polygon
    MfRect rect;                       // shapes; Text: the opaque or clip rectangle
    MfPoint corner;
    // Arcs: angles in degrees as an ellipse's parameter, 0 at three o'clock,
    // positive counter-clockwise as seen on screen; the sweep never exceeds 360.
    double startAngle = 0;
    double sweepAngle = 0;
    MfColor color;
    bool surface = false;
    std::u16string text;
    std::vector<double> dx;   // Text: advance of each character in picture units, or empty
    unsigned textOptions = 0; // kTextOpaque, kTextClipped
};

struct Metafile {
    bool enhanced = false;
    MfRect frame;        // picture units
    int widthPixels = 0; // natural size at 96 dots per inch
    int heightPixels = 0;
    bool complete = true; // false when playing stopped at a damaged record
    std::vector<MfStyle> styles;
    std::vector<MfDrawing> drawings;
};

// At most this many drawings are kept; playing ends there.
inline constexpr std::size_t kMaxDrawings = 1'000'000;

// Files above this size are refused: a chart is a few kilobytes.
inline constexpr std::size_t kMaxMetafileBytes = 64u * 1024 * 1024;

// Reads a placeable Windows metafile (22-byte header with key 9AC6CDD7 hex and
// a correct checksum, then the standard header) or an enhanced metafile.
// Anything else raises Error("Metafile is not valid"). A damaged record ends
// playing: the drawings made before it are kept and `complete` is false.
// Unknown records are skipped.
Metafile ParseMetafile(std::string_view bytes);

// ParseMetafile of a whole regular file of at most kMaxMetafileBytes. Raises
// as ReadRegularFile does when the file cannot be read.
Metafile ReadMetafile(const std::string& path);

} // namespace nivor
