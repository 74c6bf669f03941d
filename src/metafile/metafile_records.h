#pragma once

#include "metafile/byte_reader.h"
#include "metafile/metafile.h"

#include <cstddef>
#include <cstdint>

namespace nivor {

// Pieces shared by the WMF and EMF players.

inline MfColor ReadColorRef(ByteReader& in) {
    MfColor color;
    color.r = in.U8();
    color.g = in.U8();
    color.b = in.U8();
    in.U8(); // 0 for an RGB value; palette indexes are shown as RGB
    return color;
}

// A record that is one device call with the same parameters as its
// neighbours in a table: the record's function (WMF) or type (EMF) and the
// call.
template <class Number, class Call> struct RecordCall {
    Number record;
    Call call;
};

// The call of `record` in `table`, or null when the table lacks it.
template <class Number, class Call, std::size_t N>
constexpr const Call* FindRecordCall(const RecordCall<Number, Call> (&table)[N], Number record) {
    for (const RecordCall<Number, Call>& entry : table) {
        if (entry.record == record) {
            return &entry.call;
        }
    }
    return nullptr;
}

// The line style in the low bits of a GDI pen style.
inline MfPenStyle PenStyleFromGdi(std::uint32_t style) {
    switch (style & 0x0F) {
    case 1:
    case 7: // user-defined dashes
        return MfPenStyle::Dash;
    case 2:
    case 8: // alternate pixels
        return MfPenStyle::Dot;
    case 3:
        return MfPenStyle::DashDot;
    case 4:
        return MfPenStyle::DashDotDot;
    case 5:
        return MfPenStyle::Null;
    default: // solid and inside-frame
        return MfPenStyle::Solid;
    }
}

inline MfBrush BrushFromGdi(std::uint32_t style, MfColor color, std::uint32_t hatch) {
    MfBrush brush;
    brush.color = color;
    switch (style) {
    case 0:
        brush.style = MfBrushStyle::Solid;
        break;
    case 1:
        brush.style = MfBrushStyle::Null;
        break;
    case 2:
        brush.style = MfBrushStyle::Hatched;
        brush.hatch = hatch <= 5 ? static_cast<MfHatch>(hatch) : MfHatch::Horizontal;
        break;
    default: // bitmap patterns are not decoded: shown as a grey pattern
        brush.style = MfBrushStyle::Pattern;
        brush.color = MfColor{128, 128, 128};
        break;
    }
    return brush;
}

inline MfBrush PatternBrush() {
    return BrushFromGdi(3, MfColor{}, 0);
}

} // namespace nivor
