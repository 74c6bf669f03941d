/*
 * Plays an enhanced metafile's records onto a MetafileDevice to build a Metafile. PlayEmf checks
 * the header and works out the picture's frame and pixel size. It then walks the records from the
 * header's end, taking each type and size from the record's first eight bytes. PlayRecord reads
 * the rest through a ByteReader limited to that record, trying the point, mode, colour and scale
 * tables before a switch. A record that is short, malformed or rejected by the device ends
 * playback and marks the result incomplete, while unlisted types are passed over. Records are
 * played in file order, since the selected font decides how later single-byte text is decoded.
 */
#include "metafile/emf_player.h"

#include "platform/error.h"
#include "metafile/byte_reader.h"
#include "metafile/metafile_device.h"
#include "metafile/metafile_records.h"
#include "metafile/metafile_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nivor {

namespace {

constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
// Smallest header accepted; both the file length and the header's own size field must reach it.
constexpr std::size_t kHeaderSize = 88;
// A handle with this bit set names a stock object, whose number is the remaining bits.
constexpr std::uint32_t kStockObject = 0x80000000;

// Record type numbers, read from the first four bytes of each record; a type absent from
// PlayRecord's tables and switch is skipped without drawing.
enum : std::uint32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetPixelV = 15,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kScaleViewportExtEx = 31,
    kScaleWindowExtEx = 32,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kArc = 45,
    kChord = 46,
    kPie = 47,
    kCreatePalette = 49,
    kExtFloodFill = 53,
    kLineTo = 54,
    kSetArcDirection = 57,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
};

// With this option bit set the text record stores no rectangle, so the rectangle fields are not
// read. With the second bit set each advance entry is an x and y pair of eight bytes.
constexpr std::uint32_t kTextNoRect = 0x100;
constexpr std::uint32_t kTextPdy = 0x2000;

// Fields are read as signed 32-bit values and held as doubles.
struct RectL {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Reads left, top, right, bottom in that order. On short input the missing fields read as 0 and
// in.Ok() is cleared.
RectL ReadRect(ByteReader& in) {
    RectL r;
    r.left = in.I32();
    r.top = in.I32();
    r.right = in.I32();
    r.bottom = in.I32();
    return r;
}

// The window and viewport records of one point, each one device call.
constexpr RecordCall<std::uint32_t, void (MetafileDevice::*)(double, double)> kPointRecords[] = {
    {kSetWindowExtEx, &MetafileDevice::SetWindowExt},
    {kSetWindowOrgEx, &MetafileDevice::SetWindowOrg},
    {kSetViewportExtEx, &MetafileDevice::SetViewportExt},
    {kSetViewportOrgEx, &MetafileDevice::SetViewportOrg},
};

// The records of one mode number, likewise (the map mode has its own case).
constexpr RecordCall<std::uint32_t, void (MetafileDevice::*)(unsigned)> kModeRecords[] = {
    {kSetBkMode, &MetafileDevice::SetBkMode},
    {kSetPolyFillMode, &MetafileDevice::SetPolyFillMode},
    {kSetTextAlign, &MetafileDevice::SetTextAlign},
    {kSetArcDirection, &MetafileDevice::SetArcDirection},
};

// The records of one colour, likewise.
constexpr RecordCall<std::uint32_t, void (MetafileDevice::*)(MfColor)> kColorRecords[] = {
    {kSetTextColor, &MetafileDevice::SetTextColor},
    {kSetBkColor, &MetafileDevice::SetBkColor},
};

// The records that scale the window's or the viewport's extent.
constexpr RecordCall<std::uint32_t, void (MetafileDevice::*)(double, double, double, double)>
    kScaleRecords[] = {
        {kScaleWindowExtEx, &MetafileDevice::ScaleWindowExt},
        {kScaleViewportExtEx, &MetafileDevice::ScaleViewportExt},
};

// Signed 32-bit x, then y.
MfPoint ReadPoint(ByteReader& in) {
    double x = in.I32();
    double y = in.I32();
    return {x, y};
}

// Small points are two signed 16-bit values (4 bytes), others two 32-bit values (8 bytes). All
// points must fit before anything is reserved, so a huge count from a damaged record allocates
// nothing.
std::vector<MfPoint> ReadPoints(ByteReader& in, std::size_t count, bool small) {
    const std::size_t size = small ? 4 : 8;
    std::vector<MfPoint> points;
    if (!in.Has(count * size)) {
        // Skipping one byte past the end is how Ok() gets cleared; the caller sees the failure
        // through in.Ok().
        in.Skip(in.Remaining() + 1);
        return points;
    }
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (small) {
            double x = in.I16();
            double y = in.I16();
            points.push_back({x, y});
        } else {
            points.push_back(ReadPoint(in));
        }
    }
    return points;
}

bool PlayPoly(std::uint32_t type, ByteReader& in, MetafileDevice& device) {
    // The 16-bit types 85 to 91 map onto 2 to 8 by subtracting 83; for example kPolygon16 86
    // becomes kPolygon 3.
    const bool small = type >= kPolyBezier16;
    const std::uint32_t kind = small ? type - (kPolyBezier16 - kPolyBezier) : type;
    in.Skip(16); // bounds
    // These records carry the polygon count and the total point count, then one point count per
    // polygon, then all points.
    if (kind == kPolyPolyline || kind == kPolyPolygon) {
        const std::uint32_t polys = in.U32();
        const std::uint32_t total = in.U32();
        // The count table must fit before it is reserved, so a damaged polygon count cannot force
        // a large allocation.
        if (!in.Ok() || !in.Has(std::size_t{polys} * 4)) {
            return false;
        }
        std::vector<std::uint32_t> counts;
        counts.reserve(polys);
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            counts.push_back(in.U32());
            sum += counts.back();
        }
        // The counts are summed in 64 bits, so they cannot wrap to match a small total. The match
        // keeps every slice below inside the points read.
        if (sum != total) {
            return false;
        }
        std::vector<MfPoint> points = ReadPoints(in, total, small);
        if (!in.Ok()) {
            return false;
        }
        // A poly-polygon goes to the device in one call with its counts; poly-polylines are split
        // into one Polyline per count, stopping at the first rejected one.
        if (kind == kPolyPolygon) {
            return device.PolyPolygon(points, counts);
        }
        std::size_t start = 0;
        for (std::uint32_t count : counts) {
            std::vector<MfPoint> line(points.begin() + static_cast<std::ptrdiff_t>(start),
                                      points.begin() + static_cast<std::ptrdiff_t>(start + count));
            start += count;
            if (!device.Polyline(line)) {
                return false;
            }
        }
        return true;
    }
    // Single-shape records hold a point count followed by the points.
    const std::uint32_t count = in.U32();
    std::vector<MfPoint> points = ReadPoints(in, count, small);
    if (!in.Ok()) {
        return false;
    }
    switch (kind) {
    case kPolyBezier:
        return device.PolyBezier(points);
    case kPolygon:
        // A polygon is drawn as a poly-polygon holding one polygon.
        return device.PolyPolygon(points, {count});
    case kPolyline:
        return device.Polyline(points);
    case kPolyBezierTo:
        return device.PolyBezierTo(points);
    // Only kPolylineTo reaches here, since the poly-poly kinds returned above and PlayRecord
    // routes only poly types here.
    default:
        return device.PolylineTo(points);
    }
}

// EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW; `record` holds the whole record.
bool PlayText(std::uint32_t type, ByteReader& in, std::string_view record, MetafileDevice& device) {
    in.Skip(16 + 12); // bounds, graphics mode and the two scales
    // The reference point where the text is placed.
    const MfPoint reference = ReadPoint(in);
    const std::uint32_t chars = in.U32();
    // Offsets are counted from the start of the whole record, which is why PlayText needs `record`
    // as well as the reader.
    const std::uint32_t offString = in.U32();
    const std::uint32_t options = in.U32();
    MfRect rect;
    if ((options & kTextNoRect) == 0) {
        RectL r = ReadRect(in);
        rect = {r.left, r.top, r.right, r.bottom};
    }
    const std::uint32_t offDx = in.U32();
    if (!in.Ok()) {
        return false;
    }
    // Wide records store 16-bit characters, the others one byte each.
    const std::size_t unit = type == kExtTextOutW ? 2 : 1;
    // The offset must lie inside the record and the characters must fit after it; the product is
    // taken in 64 bits so a large count cannot wrap.
    if (offString > record.size() || std::uint64_t{chars} * unit > record.size() - offString) {
        return false;
    }
    ByteReader string(record.substr(offString, chars * unit));
    std::u16string text;
    if (unit == 2) {
        text.reserve(chars);
        for (std::uint32_t i = 0; i < chars; ++i) {
            text.push_back(static_cast<char16_t>(string.U16()));
        }
    } else if (device.CurrentFont().charset == kSymbolCharset) {
        for (std::uint32_t i = 0; i < chars; ++i) {
            text.push_back(static_cast<char16_t>(0xF000 + string.U8()));
        }
    } else {
        // Other single-byte text is converted by Win1252ToUtf16.
        text = Win1252ToUtf16(string.Bytes(chars));
    }
    // Advances are optional: a missing or damaged table only loses them.
    std::vector<double> dx;
    const std::size_t step = (options & kTextPdy) != 0 ? 8 : 4;
    // An offset of 0 means the record has no advance table. A table that would run past the record
    // is ignored rather than failing the record.
    if (offDx != 0 && offDx <= record.size() &&
        std::uint64_t{chars} * step <= record.size() - offDx) {
        ByteReader advances(record.substr(offDx));
        dx.reserve(chars);
        for (std::uint32_t i = 0; i < chars; ++i) {
            dx.push_back(advances.I32());
            if (step == 8) {
                // Only the x advance of each pair is kept; the second value is read and discarded.
                advances.I32();
            }
        }
    }
    return device.Text(reference.x, reference.y, std::move(text), dx, options, rect);
}

// Fields come in LOGFONTW order. The orientation and the four bytes after the charset are read
// past unused.
MetafileDevice::Font ReadLogFontW(ByteReader& in) {
    MetafileDevice::Font font;
    font.height = in.I32();
    font.width = in.I32();
    font.escapement = in.I32();
    in.I32(); // orientation
    font.weight = in.I32();
    font.italic = in.U8() != 0;
    font.underline = in.U8() != 0;
    font.strikeOut = in.U8() != 0;
    font.charset = in.U8();
    in.Skip(4);
    // The face name holds at most 32 UTF-16 units and ends at the first zero; nothing after the
    // zero is read.
    for (int i = 0; i < 32; ++i) {
        char16_t c = static_cast<char16_t>(in.U16());
        if (c == 0) {
            break;
        }
        font.face.push_back(c);
    }
    return font;
}

// `in` starts just past the record's type and size, and `record` is the whole record for fields
// found by offset. Returns false when a field is missing or the device rejects the call.
bool PlayRecord(std::uint32_t type, ByteReader& in, std::string_view record,
                MetafileDevice& device) {
    // The four tables are tried before the switch; a matching entry gives the device member
    // function to call with the values read.
    if (const auto* call = FindRecordCall(kPointRecords, type)) {
        const MfPoint p = ReadPoint(in);
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(p.x, p.y);
        return true;
    }
    if (const auto* call = FindRecordCall(kModeRecords, type)) {
        const std::uint32_t value = in.U32();
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(value);
        return true;
    }
    if (const auto* call = FindRecordCall(kColorRecords, type)) {
        const MfColor color = ReadColorRef(in);
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(color);
        return true;
    }
    if (const auto* call = FindRecordCall(kScaleRecords, type)) {
        const double xNum = in.I32();
        const double xDenom = in.I32();
        const double yNum = in.I32();
        const double yDenom = in.I32();
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(xNum, xDenom, yNum, yDenom);
        return true;
    }
    switch (type) {
    case kPolyBezier:
    case kPolygon:
    case kPolyline:
    case kPolyBezierTo:
    case kPolylineTo:
    case kPolyPolyline:
    case kPolyPolygon:
    case kPolyBezier16:
    case kPolygon16:
    case kPolyline16:
    case kPolyBezierTo16:
    case kPolylineTo16:
    case kPolyPolyline16:
    case kPolyPolygon16:
        return PlayPoly(type, in, device);
    case kSetPixelV: {
        // Point, then colour.
        MfPoint p = ReadPoint(in);
        MfColor color = ReadColorRef(in);
        return in.Ok() && device.SetPixel(p.x, p.y, color);
    }
    case kSetMapMode: {
        const std::uint32_t value = in.U32();
        if (!in.Ok()) {
            return false;
        }
        // The mode is capped at 100 before the cast to int, so 0xFFFFFFFF arrives as 100 instead
        // of a negative number.
        device.SetMapMode(static_cast<int>(std::min<std::uint32_t>(value, 100)));
        return true;
    }
    case kMoveToEx:
    case kLineTo: {
        MfPoint p = ReadPoint(in);
        if (!in.Ok()) {
            return false;
        }
        if (type == kMoveToEx) {
            device.MoveTo(p.x, p.y);
            return true;
        }
        return device.LineTo(p.x, p.y);
    }
    case kSaveDC:
        device.SaveDC();
        return true;
    case kRestoreDC: {
        // The saved-state number is signed and is passed to the device as read.
        std::int32_t which = in.I32();
        if (!in.Ok()) {
            return false;
        }
        device.RestoreDC(which);
        return true;
    }
    case kSelectObject:
    case kDeleteObject: {
        std::uint32_t index = in.U32();
        if (!in.Ok()) {
            return false;
        }
        // Selecting a stock object passes its number with the flag cleared; deleting one does
        // nothing and still succeeds.
        if ((index & kStockObject) != 0) {
            if (type == kSelectObject) {
                device.SelectStockObject(index & ~kStockObject);
            }
            return true;
        }
        return type == kSelectObject ? device.SelectObject(index) : device.DeleteObject(index);
    }
    case kCreatePen: {
        // Pen records hold the handle index, style, width x, an unused width y and the colour.
        // Index 0 is read but not stored, and the record still succeeds.
        std::uint32_t index = in.U32();
        MetafileDevice::Pen pen;
        pen.style = PenStyleFromGdi(in.U32());
        pen.width = in.I32();
        in.I32();
        pen.color = ReadColorRef(in);
        return in.Ok() && (index == 0 || device.CreateObjectAt(index, pen));
    }
    case kExtCreatePen: {
        std::uint32_t index = in.U32();
        in.Skip(16); // the bitmap of a pattern pen, not used
        std::uint32_t style = in.U32();
        std::uint32_t width = in.U32();
        std::uint32_t brushStyle = in.U32();
        MetafileDevice::Pen pen;
        pen.color = ReadColorRef(in);
        // Brush style 1 gives a null pen whatever the pen style says.
        pen.style = brushStyle == 1 ? MfPenStyle::Null : PenStyleFromGdi(style);
        // A geometric pen has a width in logical units; a cosmetic one is one pixel.
        pen.width = (style & 0x000F0000) == 0x00010000
                        ? static_cast<std::int32_t>(std::min(width, 1u << 30))
                        : 0;
        return in.Ok() && (index == 0 || device.CreateObjectAt(index, pen));
    }
    case kCreateBrushIndirect: {
        std::uint32_t index = in.U32();
        std::uint32_t style = in.U32();
        MfColor color = ReadColorRef(in);
        std::uint32_t hatch = in.U32();
        return in.Ok() &&
               (index == 0 || device.CreateObjectAt(index, BrushFromGdi(style, color, hatch)));
    }
    // Mono and pattern brushes are stored as a PatternBrush, and a palette as a placeholder, so
    // the handle slot holds an object instead of staying empty.
    case kCreateMonoBrush:
    case kCreateDibPatternBrushPt:
    case kCreatePalette: {
        std::uint32_t index = in.U32();
        if (!in.Ok()) {
            return false;
        }
        MetafileDevice::Object object = MetafileDevice::Placeholder{};
        if (type != kCreatePalette) {
            object = PatternBrush();
        }
        return index == 0 || device.CreateObjectAt(index, std::move(object));
    }
    case kExtCreateFontIndirectW: {
        std::uint32_t index = in.U32();
        MetafileDevice::Font font = ReadLogFontW(in);
        return in.Ok() && (index == 0 || device.CreateObjectAt(index, std::move(font)));
    }
    case kEllipse:
    case kRectangle: {
        RectL r = ReadRect(in);
        if (!in.Ok()) {
            return false;
        }
        return type == kEllipse ? device.Ellipse(r.left, r.top, r.right, r.bottom)
                                : device.Rectangle(r.left, r.top, r.right, r.bottom);
    }
    case kRoundRect: {
        RectL r = ReadRect(in);
        MfPoint corner = ReadPoint(in);
        // The point after the rectangle is the corner's width and height.
        return in.Ok() && device.RoundRect(r.left, r.top, r.right, r.bottom, corner.x, corner.y);
    }
    case kArc:
    case kChord:
    case kPie: {
        RectL r = ReadRect(in);
        MfPoint start = ReadPoint(in);
        MfPoint end = ReadPoint(in);
        if (!in.Ok()) {
            return false;
        }
        // Arc, chord and pie share one layout: the bounding rectangle, then the start and end
        // points.
        MfOp op = type == kArc ? MfOp::Arc : type == kChord ? MfOp::Chord : MfOp::Pie;
        return device.ArcShape(op, r.left, r.top, r.right, r.bottom, start, end);
    }
    case kExtFloodFill: {
        MfPoint p = ReadPoint(in);
        MfColor color = ReadColorRef(in);
        std::uint32_t mode = in.U32();
        // Only fill mode 1 passes true to the device.
        return in.Ok() && device.FloodFill(p.x, p.y, color, mode == 1);
    }
    case kExtTextOutA:
    case kExtTextOutW:
        return PlayText(type, in, record, device);
    default:
        return true; // not drawn
    }
}

} // namespace

// The header type is at offset 0 and the signature at offset 40. Input shorter than 44 bytes fails
// because the short reads return 0 and clear Ok().
bool IsEmf(std::string_view bytes) {
    ByteReader in(bytes);
    const std::uint32_t type = in.U32();
    in.Seek(40);
    return type == kHeader && in.U32() == kSignature && in.Ok();
}

Metafile PlayEmf(std::string_view bytes) {
    const Error invalid("Metafile is not valid");
    // Both the type and signature check and the minimum header length must pass before any field
    // is read.
    if (!IsEmf(bytes) || bytes.size() < kHeaderSize) {
        throw invalid;
    }
    ByteReader in(bytes);
    // The header's size is at offset 4, bounds at 8, frame at 24, handle count at 48, the
    // reference device's size in pixels at 72 and in millimetres at 80.
    in.Seek(4);
    const std::uint32_t headerSize = in.U32();
    const RectL bounds = ReadRect(in);
    const RectL frame = ReadRect(in);
    in.Seek(48);
    const std::uint16_t handles = in.U16();
    in.Seek(72);
    const double deviceX = in.I32();
    const double deviceY = in.I32();
    const double millimetresX = in.I32();
    const double millimetresY = in.I32();
    // Records start at the header's end, so its size must be at least 88, inside the file and a
    // multiple of 4 to keep record starts aligned.
    if (headerSize < kHeaderSize || headerSize > bytes.size() || headerSize % 4 != 0) {
        throw invalid;
    }

    // Picture units are the reference device's pixels. The frame, in
    // hundredths of a millimetre, gives the picture's part of that device; a
    // file without a sound frame falls back to the bounds of its drawing.
    double perMmX = 96 / 25.4;
    // 96 pixels per inch is used when any reference device size is zero or negative.
    double perMmY = 96 / 25.4;
    if (deviceX > 0 && deviceY > 0 && millimetresX > 0 && millimetresY > 0) {
        perMmX = deviceX / millimetresX;
        perMmY = deviceY / millimetresY;
    }
    Metafile out;
    out.enhanced = true;
    // A frame running 0 to 2540 hundredths of a millimetre is 25.4 mm, giving widthPixels 2540 /
    // 100 / 25.4 * 96 = 96, while out.frame is scaled into device pixels.
    if (frame.right > frame.left && frame.bottom > frame.top) {
        out.frame = {frame.left * perMmX / 100, frame.top * perMmY / 100,
                     frame.right * perMmX / 100, frame.bottom * perMmY / 100};
        out.widthPixels =
            static_cast<int>(std::lround((frame.right - frame.left) / 100 / 25.4 * 96));
        out.heightPixels =
            static_cast<int>(std::lround((frame.bottom - frame.top) / 100 / 25.4 * 96));
    } else if (bounds.right >= bounds.left && bounds.bottom >= bounds.top) {
        // The bounds are inclusive, so 0 to 99 spans 100 units. At 192 dpi (7.559 per mm) a
        // 200-unit width is 26.46 mm, giving 100 pixels.
        out.frame = {bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1};
        out.widthPixels = static_cast<int>(std::lround(out.frame.Width() / perMmX / 25.4 * 96));
        out.heightPixels = static_cast<int>(std::lround(out.frame.Height() / perMmY / 25.4 * 96));
    } else {
        throw invalid;
    }
    // Each pixel size is kept between 1 and 65536.
    out.widthPixels = std::clamp(out.widthPixels, 1, 1 << 16);
    out.heightPixels = std::clamp(out.heightPixels, 1, 1 << 16);

    MetafileDevice device(out, MetafileDevice::kText, perMmX, perMmY);
    // The header's handle count sizes the object table before any record creates an object.
    device.ReserveObjects(handles);

    std::size_t pos = headerSize;
    while (pos < bytes.size()) {
        ByteReader head(bytes.substr(pos));
        const std::uint32_t type = head.U32();
        const std::uint32_t size = head.U32();
        // A record must hold at least its type and size, be a multiple of 4 and end inside the
        // file; any other record ends playback as incomplete.
        if (!head.Ok() || size < 8 || size % 4 != 0 || size > bytes.size() - pos) {
            out.complete = false;
            break;
        }
        // The end record stops playback without marking the result incomplete; anything after it
        // is ignored.
        if (type == kEof) {
            break;
        }
        const std::string_view record = bytes.substr(pos, size);
        ByteReader body(record);
        // The body reader skips the type and size already read, so PlayRecord starts at the
        // record's first field.
        body.Skip(8);
        if (!PlayRecord(type, body, record, device)) {
            out.complete = false;
            break;
        }
        pos += size;
    }
    return out;
}

} // namespace nivor
