#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivor::engine {

// Writes a placeable Windows metafile (the Aldus header with key 9AC6CDD7 and
// its checksum, then a standard metafile header and records) with the few
// common records a drawing needs. Coordinates are logical units of a window
// from (0, 0) to (width, height), y downwards; unitsPerInch gives the
// picture's physical size. Text is single-byte (Windows-1252).
class WmfWriter {
public:
    struct Point {
        int x;
        int y;
    };

    // 0x00BBGGRR as Windows keeps colours.
    static constexpr std::uint32_t rgb(int r, int g, int b) {
        return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
               (static_cast<std::uint32_t>(b) << 16);
    }

    enum PenStyle { SolidPen = 0, DashPen = 1, DotPen = 2, NullPen = 5 };
    enum BrushStyle { SolidBrush = 0, NullBrush = 1 };
    enum TextAlign {
        AlignLeft = 0,
        AlignRight = 2,
        AlignCentre = 6,
        AlignTop = 0,
        AlignBaseline = 24
    };

    WmfWriter(int width, int height, int unitsPerInch);

    // Each returns the object's index in the metafile's object table (the
    // lowest free one, as a player assigns them).
    int createPen(PenStyle style, int width, std::uint32_t colour);
    int createBrush(BrushStyle style, std::uint32_t colour);
    // A font `height` units high (the character height, without internal
    // leading). `fixedPitch` marks it as a fixed-pitch modern face, so that
    // a player lacking the face itself can still choose a fitting one.
    int createFont(int height, int weight, const std::string& face, bool fixedPitch = false);
    void selectObject(int index);
    void deleteObject(int index);

    void setBackgroundTransparent();
    void setTextColour(std::uint32_t colour);
    void setTextAlign(int align);

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void polyline(const std::vector<Point>& points);
    void polygon(const std::vector<Point>& points);
    void ellipse(int left, int top, int right, int bottom);
    void rectangle(int left, int top, int right, int bottom);
    void textOut(int x, int y, const std::string& text);

    // The whole file.
    std::string finish();

private:
    std::vector<std::uint16_t> records_;
    std::uint32_t maxRecordWords_ = 0;
    std::vector<bool> slots_;
    int width_;
    int height_;
    int unitsPerInch_;

    void record(std::uint16_t function, const std::vector<std::uint16_t>& parameters);
    int allocateSlot();
};

} // namespace nivor::engine
