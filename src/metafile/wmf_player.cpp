/*
 * Plays a placeable WMF into a Metafile by reading its records and calling a MetafileDevice for
 * each one. IsPlaceableWmf checks the 22-byte placeable header's key and XOR checksum. PlayWmf
 * reads that header's bounding box and units per inch, checks the standard header, and sets the
 * device's window and viewport so the box fills the picture. It then walks the records, giving
 * each one's parameters as a bounded ByteReader to PlayRecord, which dispatches through the lookup
 * tables or a switch. An end record stops playback normally; a malformed record or a false from
 * PlayRecord also stops it and clears out.complete.
 */
#include "metafile/wmf_player.h"

#include "platform/error.h"
#include "metafile/byte_reader.h"
#include "metafile/metafile_device.h"
#include "metafile/metafile_records.h"
#include "metafile/metafile_text.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nivor {

namespace {

// The 32-bit value a placeable file must start with, compared by IsPlaceableWmf.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Placeable header layout as read here: key at byte 0, bounding box at byte 6, units per inch at
// byte 14, checksum word at byte 20.
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderWords = 9;
// Records begin after both headers: 22 + 2 * 9 = byte 40.
constexpr std::size_t kRecordsStart = kPlaceableSize + 2 * kHeaderWords;

// Record functions (the full 16-bit value, parameter count in the high byte).
enum : std::uint16_t {
    // A record with this function ends playback in PlayWmf without marking the picture incomplete.
    kEof = 0x0000,
    kSaveDC = 0x001E,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetPolyFillMode = 0x0106,
    kRestoreDC = 0x0127,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kCreatePalette = 0x00F7,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kEllipse = 0x0418,
    kFloodFill = 0x0419,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kExtFloodFill = 0x0548,
    kRoundRect = 0x061C,
    kEscape = 0x0626,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kExtTextOut = 0x0A32,
};

// The window and viewport records of one point (y first, then x), each one
// device call.
constexpr RecordCall<std::uint16_t, void (MetafileDevice::*)(double, double)> kPointRecords[] = {
    {kSetWindowOrg, &MetafileDevice::SetWindowOrg},
    {kSetWindowExt, &MetafileDevice::SetWindowExt},
    {kSetViewportOrg, &MetafileDevice::SetViewportOrg},
    {kSetViewportExt, &MetafileDevice::SetViewportExt},
    {kOffsetWindowOrg, &MetafileDevice::OffsetWindowOrg},
    {kOffsetViewportOrg, &MetafileDevice::OffsetViewportOrg},
};

// The records of one mode word, likewise.
constexpr RecordCall<std::uint16_t, void (MetafileDevice::*)(unsigned)> kModeRecords[] = {
    {kSetBkMode, &MetafileDevice::SetBkMode},
    {kSetPolyFillMode, &MetafileDevice::SetPolyFillMode},
    {kSetTextAlign, &MetafileDevice::SetTextAlign},
};

// The records of one colour, likewise.
constexpr RecordCall<std::uint16_t, void (MetafileDevice::*)(MfColor)> kColorRecords[] = {
    {kSetBkColor, &MetafileDevice::SetBkColor},
    {kSetTextColor, &MetafileDevice::SetTextColor},
};

// The records that scale the window's or the viewport's extent.
constexpr RecordCall<std::uint16_t, void (MetafileDevice::*)(double, double, double, double)>
    kScaleRecords[] = {
        {kScaleWindowExt, &MetafileDevice::ScaleWindowExt},
        {kScaleViewportExt, &MetafileDevice::ScaleViewportExt},
};

// Each point is two signed 16-bit values, x then y. When fewer than count * 4 bytes remain, no
// point is read: the bytes are skipped and an empty vector is returned, and callers check in.Ok()
// afterwards.
std::vector<MfPoint> ReadPoints(ByteReader& in, std::size_t count) {
    std::vector<MfPoint> points;
    if (!in.Has(count * 4)) {
        in.Skip(count * 4);
        return points;
    }
    points.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        double x = in.I16();
        double y = in.I16();
        points.push_back({x, y});
    }
    return points;
}

// With a symbol-charset font, each byte b becomes 0xF000 + b, so byte 0x41 gives U+F041. Otherwise
// the bytes are decoded as Windows-1252.
std::u16string DecodeText(std::string_view bytes, const MetafileDevice& device) {
    if (device.CurrentFont().charset == kSymbolCharset) {
        std::u16string text;
        text.reserve(bytes.size());
        for (char c : bytes) {
            text.push_back(static_cast<char16_t>(0xF000 + static_cast<unsigned char>(c)));
        }
        return text;
    }
    return Win1252ToUtf16(bytes);
}

// Reads five 16-bit values, four single-byte fields and four skipped bytes, then the face name;
// fields past the record's end are left to the caller's in.Ok() check.
MetafileDevice::Font ReadFont(ByteReader& in) {
    MetafileDevice::Font font;
    font.height = in.I16();
    font.width = in.I16();
    font.escapement = in.I16();
    in.I16(); // orientation of each character: follows the escapement here
    font.weight = in.I16();
    font.italic = in.U8() != 0;
    font.underline = in.U8() != 0;
    font.strikeOut = in.U8() != 0;
    font.charset = in.U8();
    in.Skip(4); // precision, clipping, quality, pitch and family
    // The face name: up to 32 bytes ending at a 0 byte, possibly cut short by
    // the record's end.
    std::string face;
    for (std::size_t i = 0; i < 32 && in.Has(1); ++i) {
        char c = static_cast<char>(in.U8());
        if (c == '\0') {
            break;
        }
        face.push_back(c);
    }
    font.face = Win1252ToUtf16(face);
    return font;
}

// Plays one record from its parameters. Returns false when playing must end.
bool PlayRecord(std::uint16_t function, ByteReader& in, MetafileDevice& device) {
    // Point records store y before x, and the device call is skipped when either value was
    // missing.
    if (const auto* call = FindRecordCall(kPointRecords, function)) {
        const double y = in.I16();
        const double x = in.I16();
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(x, y);
        return true;
    }
    // The result is the reader's state after reading, so a short record ends playback.
    if (const auto* call = FindRecordCall(kModeRecords, function)) {
        (device.**call)(in.U16());
        return in.Ok();
    }
    if (const auto* call = FindRecordCall(kColorRecords, function)) {
        (device.**call)(ReadColorRef(in));
        return in.Ok();
    }
    // The record stores the y denominator, y numerator, x denominator, then x numerator; the
    // device takes the x pair first, numerator before denominator.
    if (const auto* call = FindRecordCall(kScaleRecords, function)) {
        const double yDenom = in.I16();
        const double yNum = in.I16();
        const double xDenom = in.I16();
        const double xNum = in.I16();
        if (!in.Ok()) {
            return false;
        }
        (device.**call)(xNum, xDenom, yNum, yDenom);
        return true;
    }
    switch (function) {
    // Has no parameters, so the reader's state is not consulted.
    case kSaveDC:
        device.SaveDC();
        return true;
    case kRestoreDC:
        // Cases that break rather than return reach the final in.Ok() check.
        device.RestoreDC(in.I16());
        break;
    case kSetMapMode:
        device.SetMapMode(in.U16());
        break;
    case kCreatePenIndirect: {
        MetafileDevice::Pen pen;
        pen.style = PenStyleFromGdi(in.U16());
        pen.width = in.I16();
        // A 16-bit value after the width that is read and ignored.
        in.I16();
        pen.color = ReadColorRef(in);
        // A false from CreateObject also ends playback.
        return in.Ok() && device.CreateObject(pen);
    }
    case kCreateBrushIndirect: {
        std::uint16_t style = in.U16();
        MfColor color = ReadColorRef(in);
        std::uint16_t hatch = in.U16();
        return in.Ok() && device.CreateObject(BrushFromGdi(style, color, hatch));
    }
    case kCreateFontIndirect: {
        MetafileDevice::Font font = ReadFont(in);
        return in.Ok() && device.CreateObject(std::move(font));
    }
    // The pattern's bitmap is not read; a PatternBrush still takes an object slot.
    case kCreatePatternBrush:
    case kDibCreatePatternBrush:
        return device.CreateObject(PatternBrush());
    // Palettes and regions take an object slot as a placeholder, so the indices used by later
    // SelectObject and DeleteObject records stay in step.
    case kCreatePalette:
    case kCreateRegion:
        return device.CreateObject(MetafileDevice::Placeholder{});
    case kSelectObject: {
        std::uint16_t index = in.U16();
        return in.Ok() && device.SelectObject(index);
    }
    case kDeleteObject: {
        std::uint16_t index = in.U16();
        return in.Ok() && device.DeleteObject(index);
    }
    case kMoveTo:
    case kLineTo: {
        double y = in.I16();
        double x = in.I16();
        if (!in.Ok()) {
            return false;
        }
        if (function == kMoveTo) {
            device.MoveTo(x, y);
            return true;
        }
        return device.LineTo(x, y);
    }
    case kPolyline:
    case kPolygon: {
        // A negative point count ends playback.
        std::int16_t count = in.I16();
        if (count < 0) {
            return false;
        }
        std::vector<MfPoint> points = ReadPoints(in, static_cast<std::size_t>(count));
        if (!in.Ok()) {
            return false;
        }
        if (function == kPolyline) {
            return device.Polyline(points);
        }
        // A polygon is played as a PolyPolygon with one ring holding every point.
        return device.PolyPolygon(points, {static_cast<std::uint32_t>(points.size())});
    }
    case kPolyPolygon: {
        std::uint16_t polygons = in.U16();
        // All counts must be present before any is read. The points follow them: counts 4 and 3
        // give a total of 7 points.
        if (!in.Has(std::size_t{polygons} * 2)) {
            return false;
        }
        std::vector<std::uint32_t> counts;
        std::size_t total = 0;
        for (std::uint16_t i = 0; i < polygons; ++i) {
            counts.push_back(in.U16());
            total += counts.back();
        }
        std::vector<MfPoint> points = ReadPoints(in, total);
        return in.Ok() && device.PolyPolygon(points, counts);
    }
    case kRectangle:
    case kEllipse: {
        // The box is stored in reverse: bottom, right, top, left.
        double bottom = in.I16();
        double right = in.I16();
        double top = in.I16();
        double left = in.I16();
        if (!in.Ok()) {
            return false;
        }
        return function == kRectangle ? device.Rectangle(left, top, right, bottom)
                                      : device.Ellipse(left, top, right, bottom);
    }
    case kRoundRect: {
        // The corner height and width come first, followed by the box in reverse order.
        double height = in.I16();
        double width = in.I16();
        double bottom = in.I16();
        double right = in.I16();
        double top = in.I16();
        double left = in.I16();
        return in.Ok() && device.RoundRect(left, top, right, bottom, width, height);
    }
    case kArc:
    case kPie:
    case kChord: {
        // Stored as the end point, then the start point (each y first), then the box in reverse
        // order.
        MfPoint end;
        MfPoint start;
        end.y = in.I16();
        end.x = in.I16();
        start.y = in.I16();
        start.x = in.I16();
        double bottom = in.I16();
        double right = in.I16();
        double top = in.I16();
        double left = in.I16();
        if (!in.Ok()) {
            return false;
        }
        MfOp op = function == kArc ? MfOp::Arc : function == kPie ? MfOp::Pie : MfOp::Chord;
        return device.ArcShape(op, left, top, right, bottom, start, end);
    }
    case kSetPixel: {
        // The colour comes first, then y and x.
        MfColor color = ReadColorRef(in);
        double y = in.I16();
        double x = in.I16();
        return in.Ok() && device.SetPixel(x, y, color);
    }
    case kExtFloodFill:
    case kFloodFill: {
        // Only ExtFloodFill carries a mode word, and the && skips reading it for FloodFill; a mode
        // of 1 sets surface.
        bool surface = function == kExtFloodFill && in.U16() == 1;
        MfColor color = ReadColorRef(in);
        double y = in.I16();
        double x = in.I16();
        return in.Ok() && device.FloodFill(x, y, color, surface);
    }
    case kTextOut: {
        // The string is padded to an even length: a length of 5 is followed by one pad byte before
        // y and x.
        std::uint16_t length = in.U16();
        std::string_view bytes = in.Bytes(length);
        in.Skip(length % 2);
        double y = in.I16();
        double x = in.I16();
        if (!in.Ok()) {
            return false;
        }
        return device.Text(x, y, DecodeText(bytes, device), {}, 0, {});
    }
    case kExtTextOut: {
        // The clipping rectangle is present only when the opaque or clipped option is set, and it
        // comes before the string.
        double y = in.I16();
        double x = in.I16();
        std::int16_t length = in.I16();
        std::uint16_t options = in.U16();
        if (length < 0) {
            return false;
        }
        MfRect rect;
        if ((options & (kTextOpaque | kTextClipped)) != 0) {
            rect.left = in.I16();
            rect.top = in.I16();
            rect.right = in.I16();
            rect.bottom = in.I16();
        }
        const auto count = static_cast<std::size_t>(length);
        std::string_view bytes = in.Bytes(count);
        if (!in.Ok()) {
            return false;
        }
        in.Skip(count % 2);
        std::vector<double> dx;
        // The spacing array is optional: it is read only when count values of 2 bytes remain,
        // otherwise dx stays empty.
        if (in.Ok() && count > 0 && in.Has(count * 2)) {
            dx.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                dx.push_back(in.I16());
            }
        }
        return device.Text(x, y, DecodeText(bytes, device), dx, options, rect);
    }
    // Escapes and unknown functions are skipped and playback continues.
    case kEscape:
    default:
        return true; // not drawn
    }
    return in.Ok();
}

} // namespace

// The checksum is the XOR of the first ten 16-bit words (bytes 0 to 19), compared with the word at
// byte 20.
bool IsPlaceableWmf(std::string_view bytes) {
    if (bytes.size() < kPlaceableSize) {
        return false;
    }
    ByteReader in(bytes);
    if (in.U32() != kPlaceableKey) {
        return false;
    }
    // A second reader starting at byte 0, so the key's two words are part of the XOR.
    ByteReader words(bytes);
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum ^= words.U16();
    }
    in.Seek(20);
    return in.U16() == sum;
}

// Throws when the data is not placeable, is too short for both headers, has a type other than 1 or
// 2, has a header size other than 9 words, or has a zero-width or zero-height box.
Metafile PlayWmf(std::string_view bytes) {
    const Error invalid("Metafile is not valid");
    if (!IsPlaceableWmf(bytes) || bytes.size() < kRecordsStart) {
        throw invalid;
    }
    ByteReader in(bytes);
    // The bounding box starts at byte 6 as left, top, right, bottom, followed by the units per
    // inch.
    in.Seek(6);
    const double left = in.I16();
    const double top = in.I16();
    const double right = in.I16();
    const double bottom = in.I16();
    std::uint16_t inch = in.U16();
    in.Seek(kPlaceableSize);
    const std::uint16_t type = in.U16();
    const std::uint16_t headerWords = in.U16();
    in.U16(); // version
    in.U32(); // size of the file in words: the records are read until the end
    const std::uint16_t objects = in.U16();
    if ((type != 1 && type != 2) || headerWords != kHeaderWords || right == left || bottom == top) {
        throw invalid;
    }
    // A value of 0 is treated as 96 so that the divisions below are defined.
    if (inch == 0) {
        inch = 96;
    }

    // The bounding box, in the file's logical units, fills the picture; the
    // file's own window records may then choose another part of its space.
    Metafile out;
    out.frame = {0, 0, std::abs(right - left), std::abs(bottom - top)};
    // Pixel size is the extent scaled to 96 per inch, at least 1: a box 1440 wide at 1440 units
    // per inch gives 96 pixels.
    out.widthPixels = std::max(1, static_cast<int>(std::lround(out.frame.right * 96 / inch)));
    out.heightPixels = std::max(1, static_cast<int>(std::lround(out.frame.bottom * 96 / inch)));
    // Both axes get the file's units per millimetre, e.g. 1440 / 25.4 ≈ 56.7.
    MetafileDevice device(out, MetafileDevice::kAnisotropic, inch / 25.4, inch / 25.4);
    device.SetWindowOrg(left, top);
    // The extent keeps its sign, so a box with right < left flips the axis into the frame, which
    // starts at 0.
    device.SetWindowExt(right - left, bottom - top);
    device.SetViewportExt(out.frame.right, out.frame.bottom);
    // Sized from the header's object count.
    device.ReserveObjects(objects);

    std::size_t pos = kRecordsStart;
    while (pos < bytes.size()) {
        ByteReader record(bytes.substr(pos));
        // The size is stored in 16-bit words, so it is doubled to bytes in 64 bits. At least 6
        // bytes are needed to hold the size and function themselves.
        const std::uint64_t size = std::uint64_t{record.U32()} * 2;
        const std::uint16_t function = record.U16();
        if (!record.Ok() || size < 6 || size > bytes.size() - pos) {
            out.complete = false;
            break;
        }
        if (function == kEof) {
            break;
        }
        // The parameter reader is bounded by the record's size, so an overlong read fails in this
        // reader instead of reaching the next record.
        ByteReader parameters(bytes.substr(pos + 6, static_cast<std::size_t>(size) - 6));
        if (!PlayRecord(function, parameters, device)) {
            out.complete = false;
            break;
        }
        // Records are chained by size alone, so a record of 10 bytes at byte 40 puts the next one
        // at byte 50.
        pos += static_cast<std::size_t>(size);
    }
    return out;
}

} // namespace nivor
