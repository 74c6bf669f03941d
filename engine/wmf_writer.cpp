/*
 * Builds a metafile in memory as a list of 16-bit words: each drawing or state call appends one
 * record to records_, and finish() writes the placeable header, the standard header, those records
 * and an end record as little-endian bytes. Create calls also claim a slot in slots_, which
 * mirrors the player's object table, so the returned index is the one later select and delete
 * records must name. deleteObject frees a slot for reuse by the next create. maxRecordWords_ grows
 * with every record so the header can report the largest one. finish() leaves records_ unchanged,
 * so further calls after it keep appending to the same drawing.
 */
#include "wmf_writer.h"

#include <algorithm>
#include <stdexcept>

namespace nivor::engine {

namespace {

// Goes through int16_t so negative values become two's-complement words, e.g. -18 becomes 0xFFEE.
std::uint16_t word(int value) {
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
}

// Low byte first, as the file format is little-endian.
void putWord(std::string& out, std::uint16_t w) {
    out.push_back(static_cast<char>(w & 0xFF));
    out.push_back(static_cast<char>(w >> 8));
}

// Low word first, e.g. the end record's size 3 is written as the bytes 03 00 00 00.
void putDword(std::string& out, std::uint32_t d) {
    putWord(out, static_cast<std::uint16_t>(d & 0xFFFF));
    putWord(out, static_cast<std::uint16_t>(d >> 16));
}

// Bytes packed little-endian into words, padded with a zero byte.
void appendBytes(std::vector<std::uint16_t>& words, const std::string& bytes) {
    // An odd-length string gets a zero high byte in its last word, e.g. "abc" gives 0x6261 then
    // 0x0063.
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        auto low = static_cast<unsigned char>(bytes[i]);
        auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        words.push_back(static_cast<std::uint16_t>(low | (high << 8)));
    }
}

constexpr std::uint16_t kSetBkMode = 0x0102;
constexpr std::uint16_t kSetTextAlign = 0x012E;
constexpr std::uint16_t kSelectObject = 0x012D;
constexpr std::uint16_t kDeleteObject = 0x01F0;
constexpr std::uint16_t kSetTextColor = 0x0209;
constexpr std::uint16_t kSetWindowOrg = 0x020B;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr std::uint16_t kLineTo = 0x0213;
constexpr std::uint16_t kMoveTo = 0x0214;
constexpr std::uint16_t kCreatePenIndirect = 0x02FA;
constexpr std::uint16_t kCreateFontIndirect = 0x02FB;
constexpr std::uint16_t kCreateBrushIndirect = 0x02FC;
constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kPolyline = 0x0325;
constexpr std::uint16_t kEllipse = 0x0418;
constexpr std::uint16_t kRectangle = 0x041B;
constexpr std::uint16_t kTextOut = 0x0521;

} // namespace

WmfWriter::WmfWriter(int width, int height, int unitsPerInch)
    : width_(width), height_(height), unitsPerInch_(unitsPerInch) {
    // Records store their parameters last to first, so the extent gives height before width.
    record(kSetWindowOrg, {0, 0});
    record(kSetWindowExt, {word(height), word(width)});
}

void WmfWriter::record(std::uint16_t function, const std::vector<std::uint16_t>& parameters) {
    // The size counts every word of the record, including the two size words and the function
    // word, so a selectObject record is 4 words.
    auto size = static_cast<std::uint32_t>(3 + parameters.size());
    records_.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
    records_.push_back(static_cast<std::uint16_t>(size >> 16));
    records_.push_back(function);
    records_.insert(records_.end(), parameters.begin(), parameters.end());
    maxRecordWords_ = std::max(maxRecordWords_, size);
}

// Takes the lowest free index, so an index freed by deleteObject is handed out again before the
// table grows.
int WmfWriter::allocateSlot() {
    auto free = std::find(slots_.begin(), slots_.end(), false);
    if (free != slots_.end()) {
        *free = true;
        return static_cast<int>(free - slots_.begin());
    }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
}

int WmfWriter::createPen(PenStyle style, int width, std::uint32_t colour) {
    record(kCreatePenIndirect,
           {word(style), word(width), 0, static_cast<std::uint16_t>(colour & 0xFFFF),
            static_cast<std::uint16_t>(colour >> 16)});
    return allocateSlot();
}

int WmfWriter::createBrush(BrushStyle style, std::uint32_t colour) {
    record(kCreateBrushIndirect, {word(style), static_cast<std::uint16_t>(colour & 0xFFFF),
                                  static_cast<std::uint16_t>(colour >> 16), 0});
    return allocateSlot();
}

int WmfWriter::createFont(int height, int weight, const std::string& face, bool fixedPitch) {
    // The negative height asks for that character height without internal leading; the three zeros
    // are width, escapement and orientation.
    std::vector<std::uint16_t> p = {word(-height), 0, 0, 0, word(weight)};
    // Italic, underline, strike-out, ANSI character set; output and clip
    // precision, quality; then pitch and family: fixed pitch (1) and the
    // modern family (0x30), or variable pitch (2) and the Swiss family (0x20).
    const char pitchAndFamily = fixedPitch ? 0x31 : 0x22;
    std::string flags = {0, 0, 0, 0, 0, 0, 0, pitchAndFamily};
    appendBytes(p, flags);
    // Truncating to 31 and padding to 32 keeps the face name null-terminated and the record a
    // fixed length.
    std::string name = face.substr(0, 31);
    name.resize(32, '\0');
    appendBytes(p, name);
    record(kCreateFontIndirect, p);
    return allocateSlot();
}

void WmfWriter::selectObject(int index) {
    record(kSelectObject, {word(index)});
}

void WmfWriter::deleteObject(int index) {
    // Rejects an index that was never created or is already free, so the emitted records never
    // delete an empty table entry.
    if (index < 0 || index >= static_cast<int>(slots_.size()) ||
        !slots_[static_cast<std::size_t>(index)])
        throw std::logic_error("metafile object deleted twice");
    record(kDeleteObject, {word(index)});
    slots_[static_cast<std::size_t>(index)] = false;
}

void WmfWriter::setBackgroundTransparent() {
    record(kSetBkMode, {1});
}

void WmfWriter::setTextColour(std::uint32_t colour) {
    record(kSetTextColor,
           {static_cast<std::uint16_t>(colour & 0xFFFF), static_cast<std::uint16_t>(colour >> 16)});
}

void WmfWriter::setTextAlign(int align) {
    record(kSetTextAlign, {word(align)});
}

void WmfWriter::moveTo(int x, int y) {
    // y comes before x, in the same reversed order as the other records.
    record(kMoveTo, {word(y), word(x)});
}

void WmfWriter::lineTo(int x, int y) {
    record(kLineTo, {word(y), word(x)});
}

void WmfWriter::polyline(const std::vector<Point>& points) {
    // The point count comes first, then each point as an x, y pair.
    std::vector<std::uint16_t> p = {word(static_cast<int>(points.size()))};
    for (const Point& point : points) {
        p.push_back(word(point.x));
        p.push_back(word(point.y));
    }
    record(kPolyline, p);
}

void WmfWriter::polygon(const std::vector<Point>& points) {
    std::vector<std::uint16_t> p = {word(static_cast<int>(points.size()))};
    for (const Point& point : points) {
        p.push_back(word(point.x));
        p.push_back(word(point.y));
    }
    record(kPolygon, p);
}

void WmfWriter::ellipse(int left, int top, int right, int bottom) {
    // The bounding box is stored in reverse order: bottom, right, top, left.
    record(kEllipse, {word(bottom), word(right), word(top), word(left)});
}

void WmfWriter::rectangle(int left, int top, int right, int bottom) {
    record(kRectangle, {word(bottom), word(right), word(top), word(left)});
}

void WmfWriter::textOut(int x, int y, const std::string& text) {
    // Byte count, then the text padded to whole words, then y and x.
    std::vector<std::uint16_t> p = {word(static_cast<int>(text.size()))};
    appendBytes(p, text);
    p.push_back(word(y));
    p.push_back(word(x));
    record(kTextOut, p);
}

std::string WmfWriter::finish() {
    std::string out;
    // Placeable header: key, no handle, bounding box, units per inch,
    // reserved, and the XOR of the ten words before the checksum.
    std::string placeable;
    putDword(placeable, 0x9AC6CDD7u);
    putWord(placeable, 0);
    putWord(placeable, 0);
    putWord(placeable, 0);
    putWord(placeable, word(width_));
    putWord(placeable, word(height_));
    putWord(placeable, word(unitsPerInch_));
    putDword(placeable, 0);
    // XOR of the ten words written so far, each read back low byte first.
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(placeable[i]) |
                                               (static_cast<unsigned char>(placeable[i + 1]) << 8));
    putWord(placeable, checksum);
    out += placeable;

    const std::uint32_t eofWords = 3;
    // Nine header words, every record word, and the three-word end record.
    auto totalWords = static_cast<std::uint32_t>(9 + records_.size() + eofWords);
    putWord(out, 1);      // in memory
    putWord(out, 9);      // header words
    putWord(out, 0x0300); // Windows 3.0
    putDword(out, totalWords);
    // The table size is one more than the highest index ever allocated, since slots are never
    // removed.
    putWord(out, static_cast<std::uint16_t>(slots_.size())); // object table size
    // Raised to at least 3 so that the end record is covered even when no other record was
    // written.
    putDword(out, std::max(maxRecordWords_, eofWords));
    putWord(out, 0);
    for (std::uint16_t w : records_)
        putWord(out, w);
    // End record: a size of 3 words and function 0.
    putDword(out, eofWords);
    putWord(out, 0);
    return out;
}

} // namespace nivor::engine
