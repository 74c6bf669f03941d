/*
 * Tests the metafile reader end to end: WMF and EMF files are built byte by byte with WmfBuilder
 * and EmfBuilder and passed to ParseMetafile. The resulting Metafile's frame, pixel size, drawings
 * and the styles they index are then compared with values worked out by hand. Refused input must
 * throw Error with the message "Metafile is not valid". A file damaged after its headers must
 * still return a picture whose complete flag is false and which keeps every drawing made before
 * the damage. The text helpers and the span fill FloodFillArea are tested directly, and the random
 * tests use fixed mt19937 seeds so every run sees the same bytes.
 */
#include "metafile/metafile.h"

#include "platform/error.h"
#include "metafile/metafile_flood.h"
#include "metafile/metafile_text.h"
#include "testing/metafile_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace nivor {
namespace {

using testing::EmfBuilder;
using testing::PutU16;
using testing::PutU32;
using testing::Rgb;
using testing::WmfBuilder;

// WMF record functions used below.
enum : std::uint16_t {
    kSaveDC = 0x001E,
    kRestoreDC = 0x0127,
    kDeleteObject = 0x01F0,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetTextAlign = 0x012E,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kPolygon = 0x0324,
    kRectangle = 0x041B,
    kEllipse = 0x0418,
    kArc = 0x0817,
    kPie = 0x081A,
    kExtTextOut = 0x0A32,
};

// Passes only when ParseMetafile throws Error with exactly this message; a normal return is
// reported as "accepted", and an exception of any other type leaves the test and fails it.
void ExpectInvalid(const std::string& bytes) {
    try {
        ParseMetafile(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Metafile is not valid");
    }
}

// Each bad input is the good placeable WMF with one header field spoiled, or an EMF or foreign
// file, so a refusal can come only from that one change.
TEST(MetafileTest, RefusesAnythingButPlaceableWmfAndEmf) {
    std::string good = WmfBuilder(0, 0, 100, 100).Finish();

    // Byte 20 is the low byte of the placeable header's checksum word, so flipping one bit makes
    // the stored checksum disagree with the header's other words.
    std::string badChecksum = good;
    badChecksum[20] ^= 1;
    // Byte 0 is the first byte of the placeable header's key.
    std::string badKey = good;
    badKey[0] = 0;
    // The standard header starts at byte 22, so bytes 24 and 22 are the low bytes of its
    // header-size and type words.
    std::string badHeaderSize = good;
    badHeaderSize[24] = 10;
    std::string badType = good;
    badType[22] = 3;
    std::string plainWmf = good.substr(22); // a standard header without the placeable one
    // Left and right are both 10, so the bounding box has no width.
    std::string emptyBox = WmfBuilder(10, 10, 10, 100).Finish();
    std::string emfNoSignature = EmfBuilder().Finish();
    // Byte 40 is where the EMF header keeps its signature.
    emfNoSignature[40] = 'X';
    std::string emfEmptyFrame = EmfBuilder(0, 0).Finish();
    emfEmptyFrame[16] = 0; // bounds right below left as well
    emfEmptyFrame[8] = 5;
    std::string png = "\x89PNG\r\n\x1a\n";

    // Cutting at 21 bytes leaves the 22-byte placeable header one byte short; cutting at 39 leaves
    // the 18-byte standard header behind it one byte short.
    for (const std::string& bytes :
         {std::string(), good.substr(0, 21), good.substr(0, 39), badChecksum, badKey, badHeaderSize,
          badType, plainWmf, emptyBox, emfNoSignature, emfEmptyFrame, png}) {
        ExpectInvalid(bytes);
    }
}

TEST(MetafileTest, RefusesRandomBytes) {
    // The fixed seed makes the 200 inputs the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 299, so the empty file is among the inputs.
        std::string bytes(static_cast<std::size_t>(random() % 300), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        ExpectInvalid(bytes);
    }
}

TEST(MetafileTest, PlaceableBoundingBoxFillsThePicture) {
    // WmfBuilder takes left, top, right, bottom and units per inch, while WMF records store their
    // parameters last first. So {920, 1540, 200, 100} is bottom, right, top, left: the rectangle
    // is exactly the bounding box 100,200 - 1540,920.
    std::string bytes =
        WmfBuilder(100, 200, 1540, 920, 1440).Record(kRectangle, {920, 1540, 200, 100}).Finish();
    Metafile m = ParseMetafile(bytes);
    EXPECT_FALSE(m.enhanced);
    EXPECT_TRUE(m.complete);
    // The frame is moved to start at 0,0: 1540 - 100 = 1440 wide and 920 - 200 = 720 high.
    EXPECT_EQ(m.frame, (MfRect{0, 0, 1440, 720}));
    // At 1440 units per inch the box is one inch by half an inch, which gives 96 by 48 pixels at
    // 96 per inch.
    EXPECT_EQ(m.widthPixels, 96);
    EXPECT_EQ(m.heightPixels, 48);
    ASSERT_EQ(m.drawings.size(), 1u);
    EXPECT_EQ(m.drawings[0].op, MfOp::Rectangle);
    EXPECT_EQ(m.drawings[0].rect, (MfRect{0, 0, 1440, 720}));
}

TEST(MetafileTest, WindowRecordsChooseThePartShown) {
    // The window 0,0 - 100,50 fills the 1000 x 500 picture: ten picture units
    // for each logical one.
    std::string bytes = WmfBuilder(0, 0, 1000, 500)
                            .Record(kSetWindowOrg, {0, 0})
                            .Record(kSetWindowExt, {50, 100})
                            .Record(kEllipse, {30, 20, 10, 10})
                            .Finish();
    // The extent record lists y then x, so the window is 100 wide and 50 high over a 1000 x 500
    // picture: ten picture units for each logical one.
    Metafile m = ParseMetafile(bytes);
    ASSERT_EQ(m.drawings.size(), 1u);
    // The ellipse record reversed is left 10, top 10, right 20, bottom 30, and times ten that
    // gives 100,100 - 200,300.
    EXPECT_EQ(m.drawings[0].rect, (MfRect{100, 100, 200, 300}));
}

// Each window, viewport and style record reaches its own device call: an
// ellipse at 10,10 - 20,30 lands where that one record alone puts it (the
// picture starts as logical units one to one), and the style it is drawn in
// carries that one record's setting.
TEST(MetafileTest, EachWindowAndStyleRecordMakesItsOwnCall) {
    enum : std::uint16_t {
        kSetBkMode = 0x0102,
        kSetPolyFillMode = 0x0106,
        kSetBkColor = 0x0201,
        kSetTextColor = 0x0209,
        kSetViewportOrg = 0x020D,
        kSetViewportExt = 0x020E,
        kOffsetWindowOrg = 0x020F,
        kOffsetViewportOrg = 0x0211,
        kScaleWindowExt = 0x0410,
        kScaleViewportExt = 0x0412,
    };
    struct Record {
        std::uint16_t function;
        std::vector<int> words;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        MfRect rect;
        std::function<bool(const MfStyle&)> style;
    };
    // With no window or viewport record, the reversed ellipse parameters 10,10 - 20,30 arrive
    // unchanged.
    const MfRect same{10, 10, 20, 30};
    const MfRect doubled{20, 20, 40, 60};
    // Two of the traces: the window origin record {5, 10} is y 5, x 10, so 10,10 - 20,30 moves to
    // 0,5 - 10,25. The origin set to x 2, y 1 and then offset by x 10, y 5 becomes 12,6, which
    // gives -2,4 - 8,24. The scale records list yDenom, yNum, xDenom, xNum, so {2, 1, 2, 1} is 1/2
    // on the window extent, and halving the window doubles the picture.
    const Case cases[] = {
        {"window origin", {{kSetWindowOrg, {5, 10}}}, {0, 5, 10, 25}, nullptr},
        {"window extent", {{kSetWindowExt, {250, 500}}}, doubled, nullptr},
        {"viewport origin", {{kSetViewportOrg, {7, 3}}}, {13, 17, 23, 37}, nullptr},
        {"viewport extent", {{kSetViewportExt, {1000, 2000}}}, doubled, nullptr},
        {"window origin moved",
         {{kSetWindowOrg, {1, 2}}, {kOffsetWindowOrg, {5, 10}}},
         {-2, 4, 8, 24},
         nullptr},
        {"viewport origin moved",
         {{kSetViewportOrg, {1, 2}}, {kOffsetViewportOrg, {7, 3}}},
         {15, 18, 25, 38},
         nullptr},
        {"window extent halved", {{kScaleWindowExt, {2, 1, 2, 1}}}, doubled, nullptr},
        {"viewport extent doubled", {{kScaleViewportExt, {1, 2, 1, 2}}}, doubled, nullptr},
        {"transparent background",
         {{kSetBkMode, {1}}},
         same,
         [](const MfStyle& s) { return !s.opaqueBackground; }},
        {"winding fill",
         {{kSetPolyFillMode, {2}}},
         same,
         [](const MfStyle& s) { return s.windingFill; }},
        {"text alignment",
         {{kSetTextAlign, {24}}},
         same,
         [](const MfStyle& s) { return s.textAlign == 24; }},
        {"background colour",
         {{kSetBkColor, {0x3412, 0x56}}},
         same,
         [](const MfStyle& s) {
             // A COLORREF arrives as two words, 0x3412 then 0x56, whose bytes in file order are 12
             // 34 56: red, green, blue.
             return s.backgroundColor == MfColor{0x12, 0x34, 0x56};
         }},
        {"text colour",
         {{kSetTextColor, {0x3412, 0x56}}},
         same,
         [](const MfStyle& s) {
             return s.textColor == MfColor{0x12, 0x34, 0x56};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder file(0, 0, 1000, 500);
        for (const Record& r : c.records) {
            std::string words;
            for (const int w : r.words) {
                // Each parameter is written as one little-endian 16-bit word; negative values wrap
                // to their two's-complement form.
                PutU16(words, static_cast<std::uint16_t>(w));
            }
            file.Raw(r.function, words);
        }
        // The ellipse comes after the case's records, so it shows their combined effect.
        const Metafile m = ParseMetafile(file.Record(kEllipse, {30, 20, 10, 10}).Finish());
        EXPECT_TRUE(m.complete);
        ASSERT_EQ(m.drawings.size(), 1u);
        EXPECT_EQ(m.drawings[0].rect, c.rect);
        if (c.style) {
            EXPECT_TRUE(c.style(m.styles[m.drawings[0].style]));
        }
    }
}

TEST(MetafileTest, ObjectsWorkWhenTheHeaderClaimsNone) {
    // A header that counts no objects must not stop the pen and brush from taking places 0 and 1.
    std::string bytes = WmfBuilder(0, 0, 100, 100, 96, /*objects=*/0)
                            .Pen(0, 3, Rgb(255, 0, 0))
                            .Brush(0, Rgb(0, 0, 255))
                            .Select(0)
                            .Select(1)
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Finish();
    Metafile m = ParseMetafile(bytes);
    EXPECT_TRUE(m.complete);
    ASSERT_EQ(m.drawings.size(), 1u);
    const MfStyle& style = m.styles[m.drawings[0].style];
    EXPECT_EQ(style.pen.color, (MfColor{255, 0, 0}));
    EXPECT_EQ(style.pen.width, 3);
    EXPECT_EQ(style.brush.color, (MfColor{0, 0, 255}));
    EXPECT_EQ(style.brush.style, MfBrushStyle::Solid);
}

TEST(MetafileTest, DeletedPlaceIsTakenByTheNextObject) {
    // After the delete, place 0 is the lowest free one, so the third pen lands there and selecting
    // 0 gives its colour 3,3,3 rather than the deleted pen's.
    std::string bytes = WmfBuilder(0, 0, 100, 100, 96, 2)
                            .Pen(0, 1, Rgb(1, 1, 1))
                            .Pen(0, 1, Rgb(2, 2, 2))
                            .Record(kDeleteObject, {0})
                            .Pen(0, 1, Rgb(3, 3, 3))
                            .Select(0)
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Finish();
    Metafile m = ParseMetafile(bytes);
    ASSERT_EQ(m.drawings.size(), 1u);
    EXPECT_EQ(m.styles[m.drawings[0].style].pen.color, (MfColor{3, 3, 3}));
}

TEST(MetafileTest, DamagedRecordEndsPlayingWithWhatWasDrawn) {
    WmfBuilder base(0, 0, 100, 100);
    base.Record(kRectangle, {20, 20, 10, 10});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Size 1000 words with function and one word after it: the size runs past the end of the
    // bytes.
    std::string pastEnd = base.Bytes();
    PutU32(pastEnd, 1000); // a record claiming more words than the file holds
    PutU16(pastEnd, kRectangle);
    PutU16(pastEnd, 0);
    // A size of 2 words is below the 3 words (32-bit size plus 16-bit function) that the record
    // header itself fills.
    std::string tooSmall = base.Bytes();
    PutU32(tooSmall, 2);
    PutU16(tooSmall, kRectangle);
    // Every damage comes after the good rectangle; the ellipse after the bad select must never be
    // drawn. The short rectangle gives two of its four words, and the polygon counts 50 points but
    // holds only two.
    const Case cases[] = {
        {"object index out of range",
         WmfBuilder(base).Select(5).Record(kEllipse, {1, 1, 0, 0}).Finish()},
        {"record past the end", pastEnd},
        {"record size below the minimum", tooSmall},
        {"parameters shorter than the record needs",
         WmfBuilder(base).Record(kRectangle, {1, 2}).Finish()},
        {"polygon counting more points than it holds",
         WmfBuilder(base).Record(kPolygon, {50, 0, 0, 10, 10}).Finish()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = ParseMetafile(c.bytes);
        // None of these files reaches a proper end, so complete stays false while the rectangle
        // before the damage stays in the picture.
        EXPECT_FALSE(m.complete);
        ASSERT_EQ(m.drawings.size(), 1u);
        EXPECT_EQ(m.drawings[0].op, MfOp::Rectangle);
    }
}

TEST(MetafileTest, TruncatedFileAtAnyLengthPlaysWhatItHolds) {
    std::string bytes = WmfBuilder(0, 0, 100, 100)
                            .Pen(0, 1, Rgb(9, 9, 9))
                            .Select(0)
                            .Font(-12, "Arial")
                            .Select(1)
                            .TextOut(5, 5, "Sun")
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Record(kMoveTo, {0, 0})
                            .Record(kLineTo, {50, 50})
                            .Finish();
    std::size_t previous = 0;
    // 40 bytes are the 22-byte placeable header and the 18-byte standard header, the shortest
    // prefix that can still parse.
    for (std::size_t length = 40; length <= bytes.size(); ++length) {
        Metafile m = ParseMetafile(bytes.substr(0, length));
        // Keeping more bytes must never lose a drawing that a shorter prefix already produced.
        EXPECT_GE(m.drawings.size(), previous) << length;
        previous = m.drawings.size();
    }
    // The whole file gives three drawings: the text, the rectangle, and the MoveTo and LineTo as
    // one line.
    EXPECT_EQ(previous, 3u);
}

TEST(MetafileTest, RestoreDCBringsBackThePen) {
    // SaveDC keeps the red pen selected at place 0; the green pen is selected only after it.
    std::string bytes = WmfBuilder(0, 0, 100, 100)
                            .Pen(0, 1, Rgb(255, 0, 0))
                            .Pen(0, 1, Rgb(0, 255, 0))
                            .Select(0)
                            .Record(kSaveDC, {})
                            .Select(1)
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Record(kRestoreDC, {-1})
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Record(kRestoreDC, {-1}) // nothing saved: no change
                            .Record(kRectangle, {20, 20, 10, 10})
                            .Finish();
    Metafile m = ParseMetafile(bytes);
    ASSERT_EQ(m.drawings.size(), 3u);
    // The first rectangle uses the green pen, the second the red one brought back by
    // RestoreDC(-1). The third shows that a restore with nothing saved keeps the current state.
    EXPECT_EQ(m.styles[m.drawings[0].style].pen.color, (MfColor{0, 255, 0}));
    EXPECT_EQ(m.styles[m.drawings[1].style].pen.color, (MfColor{255, 0, 0}));
    EXPECT_EQ(m.styles[m.drawings[2].style].pen.color, (MfColor{255, 0, 0}));
}

TEST(MetafileTest, LinesJoinIntoOnePolyline) {
    // LineTo parameters are y then x, so {10, 50} goes to 50,10 and {50, 50} to 50,50.
    std::string bytes = WmfBuilder(0, 0, 100, 100)
                            .Record(kMoveTo, {10, 10})
                            .Record(kLineTo, {10, 50})
                            .Record(kLineTo, {50, 50})
                            .Record(kMoveTo, {0, 0})
                            .Record(kLineTo, {90, 90})
                            .Finish();
    Metafile m = ParseMetafile(bytes);
    ASSERT_EQ(m.drawings.size(), 2u);
    // Consecutive LineTo calls extend one polyline from the MoveTo point; the second MoveTo starts
    // a new drawing.
    EXPECT_EQ(m.drawings[0].points, (std::vector<MfPoint>{{10, 10}, {50, 10}, {50, 50}}));
    EXPECT_EQ(m.drawings[1].points, (std::vector<MfPoint>{{0, 0}, {90, 90}}));
}

TEST(MetafileTest, ArcAnglesRunCounterClockwiseFromStartToEnd) {
    struct Case {
        const char* name;
        std::uint16_t function;
        int startX, startY, endX, endY;
        double start, sweep;
    };
    // The ellipse is 0,0 - 100,100 with its centre at 50,50, and angles count counter-clockwise
    // with y pointing up. So 100,50 is 0 degrees, 50,0 is 90 and 50,1000 is -90. The pie runs from
    // 90 round through 180 and 270 back to 0: a sweep of 270. Rays at 100,50 and 200,50 share the
    // angle 0, which means a full 360.
    const Case cases[] = {
        {"quarter arc from three to twelve o'clock", kArc, 100, 50, 50, 0, 0, 90},
        {"pie from twelve round to three o'clock", kPie, 50, 0, 100, 50, 90, 270},
        {"equal rays give the whole ellipse", kArc, 100, 50, 200, 50, 0, 360},
        {"rays far outside still meet the ellipse", kArc, 50, 1000, 1000, 50, -90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parameters reversed: end y, end x, start y, start x, then bottom 100, right 100, top 0,
        // left 0.
        std::string bytes =
            WmfBuilder(0, 0, 100, 100)
                .Record(c.function, {c.endY, c.endX, c.startY, c.startX, 100, 100, 0, 0})
                .Finish();
        Metafile m = ParseMetafile(bytes);
        ASSERT_EQ(m.drawings.size(), 1u);
        EXPECT_NEAR(m.drawings[0].startAngle, c.start, 1e-9);
        EXPECT_NEAR(m.drawings[0].sweepAngle, c.sweep, 1e-9);
    }
}

TEST(MetafileTest, TextKeepsItsCharactersFontAndAlignment) {
    std::string ext;
    // ExtTextOut words: y 30, x 20, character count 2, options 4 (clipped), then the clip
    // rectangle left 0, top 0, right 100, bottom 40, followed by the two string bytes and one dx
    // word per character.
    for (int v : {30, 20, 2, 4 /* clipped */, 0, 0, 100, 40}) {
        PutU16(ext, static_cast<std::uint16_t>(v));
    }
    ext += "Mo";
    for (int v : {7, 8}) {
        PutU16(ext, static_cast<std::uint16_t>(v));
    }
    std::string bytes = WmfBuilder(0, 0, 100, 100)
                            .Font(-12, "Arial")
                            .Select(0)
                            .Record(kSetTextAlign, {24 | 6})
                            .TextOut(10, 20, "Sol 6\xB0 Taurus")
                            .Raw(kExtTextOut, ext)
                            .Font(20, "Symbol", 2, 900)
                            .Select(1)
                            .TextOut(0, 0, "a")
                            .Finish();
    Metafile m = ParseMetafile(bytes);
    ASSERT_EQ(m.drawings.size(), 3u);
    const MfDrawing& plain = m.drawings[0];
    EXPECT_EQ(plain.op, MfOp::Text);
    EXPECT_EQ(plain.text, u"Sol 6\u00B0 Taurus");
    EXPECT_EQ(plain.points[0], (MfPoint{10, 20}));
    EXPECT_EQ(m.styles[plain.style].font.face, u"Arial");
    EXPECT_EQ(m.styles[plain.style].font.height, -12);
    // Alignment 24 | 6 is the baseline and centre flags, kept as given.
    EXPECT_EQ(m.styles[plain.style].textAlign, kAlignBaseline | kAlignCenter);

    const MfDrawing& ext2 = m.drawings[1];
    EXPECT_EQ(ext2.text, u"Mo");
    EXPECT_EQ(ext2.dx, (std::vector<double>{7, 8}));
    EXPECT_EQ(ext2.textOptions, kTextClipped);
    EXPECT_EQ(ext2.rect, (MfRect{0, 0, 100, 40}));

    const MfDrawing& symbol = m.drawings[2];
    // Text in the symbol charset is stored in the private-use range: 'a' (0x61) becomes U+F061.
    EXPECT_EQ(symbol.text, u"\uF061");
    EXPECT_EQ(m.styles[symbol.style].font.charset, kSymbolCharset);
    EXPECT_EQ(m.styles[symbol.style].font.escapement, 90);
}

TEST(MetafileTest, SymbolFontsFallBackToReadableCharacters) {
    // U+F061 drops to 0x61, and the Symbol table at 0x61 - 0x20 gives alpha; 0xB0 stays the degree
    // sign. "W" (0x57) gives capital omega, and the face match ignores letter case.
    EXPECT_EQ(SymbolFallbackText(u"Symbol", u"\uF061\uF062 \uF0B0"), u"\u03B1\u03B2 \u00B0");
    EXPECT_EQ(SymbolFallbackText(u"symbol", u"W"), u"\u03A9");
    EXPECT_EQ(SymbolFallbackText(u"Wingdings", u"\uF05E\uF069"), u"\u2648\u2653");
    // An unknown face still strips the F000 offset and falls back to Windows-1252: F041 is "A" and
    // F0E6 is "æ".
    EXPECT_EQ(SymbolFallbackText(u"No Such Symbols", u"\uF041\uF0E6b"), u"A\u00E6b");
    EXPECT_EQ(Win1252ToUtf16("\x80\xB0\xE6"), u"\u20AC\u00B0\u00E6");
}

// Astrolog's "Astro" font by Astrolog's own table of its glyphs, in either of
// the two ways a file stores its letters (and 0x82 also as Windows-1252 reads
// it); a letter not in the table stays itself.
TEST(MetafileTest, AstroFontGlyphsFollowAstrologsTable) {
    // Lilith's byte 0x82 is tested three ways: as the raw byte, as U+201A (what Windows-1252 reads
    // 0x82 as), and as U+F082.
    const std::u16string lilith(1, char16_t{0x82});
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u";", u"\u2641"}, // Earth
        {u"Q", u"\u2609"}, // Sun
        {u"R", u"\u263D"}, // Moon
        {u"STUVWXYZ", u"\u263F\u2640\u2642\u2643\u2644\u2645\u2646\u2647"},
        {u"t", u"\u26B7"},      // Chiron
        {u"<", u"\u260A"},      // North Node
        {u">", u"\u260B"},      // South Node
        {lilith, u"\u26B8"},    // Lilith
        {u"\u201A", u"\u26B8"}, // Lilith, read as Windows-1252
        {u"\uF082", u"\u26B8"}, // Lilith, symbol character set
        {u"?", u"\u2297"},      // Part of Fortune
        {u"a", u"Asc"},
        {u"b", u"MC"},
        {u"c", u"IC"},
        {u"ABCDEFGHIJKL",
         u"\u2648\u2649\u264A\u264B\u264C\u264D\u264E\u264F\u2650\u2651\u2652\u2653"},
        {u"\uF051\uF041\uF061", u"\u2609\u2648Asc"},
        // Not in the table: the letter itself, never another body's symbol.
        {u"dlmMP 3\u00B0", u"dlmMP 3\u00B0"},
    };
    for (const auto& [text, shown] : cases) {
        // Every case is also checked with the face in capitals, so the result must not depend on
        // the face's letter case.
        EXPECT_EQ(SymbolFallbackText(u"Astro", text), shown);
        EXPECT_EQ(SymbolFallbackText(u"ASTRO", text), shown);
    }
    // Wingdings keeps its signs at ^ to i.
    EXPECT_EQ(SymbolFallbackText(u"Wingdings", u"^_`a"), u"\u2648\u2649\u264A\u264B");
    // Wingdings' zodiac run starts at '^' (0x5E), so "^_`a" gives the first four signs, unlike
    // Astro, which starts them at 'A'.
    for (std::u16string_view face : {u"Astro", u"astro", u"Symbol", u"WINGDINGS"}) {
        EXPECT_TRUE(IsSymbolFace(face));
    }
    // Only whole names match: "Astrolog" and "Astro " differ in length, and the empty face is no
    // symbol face.
    for (std::u16string_view face : {u"Arial", u"Astrolog", u"", u"Astro "}) {
        EXPECT_FALSE(IsSymbolFace(face));
    }
}

// Rasters drawn as text, one character a pixel: '#' black, 'r' red, '.' white.
struct FloodStart {
    int x;
    int y;
    std::uint32_t rgb;
    // False for a border fill (stop at rgb), true for a surface fill (stay on rgb).
    bool surface;
};

struct FloodCase {
    const char* name;
    std::vector<std::string> rows;
    FloodStart start;
    std::vector<std::string> reached; // 'x' where the fill reaches
};

// Each pixel has 0xFF in its high byte, which FloodFillArea masks off; any character other than
// '#' or 'r' is white.
std::uint32_t PixelOf(char c) {
    switch (c) {
    case '#':
        return 0xFF000000;
    case 'r':
        return 0xFFFF0000;
    default:
        return 0xFFFFFFFF;
    }
}

TEST(MetafileTest, FloodFillReachesWhatGdiDoes) {
    constexpr std::uint32_t kBlack = 0x000000;
    constexpr std::uint32_t kRed = 0xFF0000;
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    // In the second case, red and white both count as open for a black border, so the fill covers
    // columns 0 and 1 of every row but never crosses the wall in column 2. In the surface case,
    // the red pixel at 4,2 touches the start region only through non-red pixels, so it is not
    // reached. In the last case, x 2 equals the width of 2.
    const FloodCase cases[] = {
        {"border stops at the ring",
         {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"},
         {2, 2, kBlack, false},
         {"......", "......", "..xx..", "..xx..", "......", "......"}},
        {"border passes other colours",
         {"r.#..", "rr#.r", "..#.."},
         {0, 0, kBlack, false},
         {"xx...", "xx...", "xx..."}},
        {"diagonal steps hold the fill",
         {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."},
         {2, 2, kBlack, false},
         {".....", "..x..", ".xxx.", "..x..", "....."}},
        {"surface takes only its colour",
         {"rrr..", "r#r..", "rrr.r"},
         {0, 0, kRed, true},
         {"xxx..", "x.x..", "xxx.."}},
        {"surface from another colour reaches nothing",
         {"rr", ".."},
         {0, 1, kRed, true},
         {"..", ".."}},
        {"start on the border reaches nothing", {"#.", ".."}, {0, 0, kBlack, false}, {"..", ".."}},
        {"start outside the raster reaches nothing",
         {"..", ".."},
         {2, 0, kWhite, true},
         {"..", ".."}},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = static_cast<int>(c.rows[0].size());
        const int height = static_cast<int>(c.rows.size());
        // Rows padded with green pixels that no fill may reach.
        const int stride = width + 3;
        // The three extra pixels per row are green, a colour no case fills from, so the fill only
        // gets the right pixels if it steps rows by stride rather than width.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride * height), 0xFF00FF00);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y * stride + x)] = PixelOf(c.rows[y][x]);
            }
        }
        // The braces fill FloodRaster's fields in order: pixels, width, height, stride.
        const FloodArea area = FloodFillArea({pixels.data(), width, height, stride}, c.start.x,
                                             c.start.y, c.start.rgb, c.start.surface);
        std::vector<std::string> reached;
        // The bounding box is worked out again from the reached pixels, to compare with the one
        // FloodFillArea returns.
        int left = width, top = height, right = 0, bottom = 0;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const bool in = area.Inside(x, y, width);
                row.push_back(in ? 'x' : '.');
                if (in) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
            }
            reached.push_back(row);
        }
        EXPECT_EQ(reached, c.reached);
        // right stays 0 only when nothing was reached; then only Empty is checked, because an
        // empty area's box is not required to match.
        if (right > 0) {
            EXPECT_EQ((std::vector<int>{area.left, area.top, area.right, area.bottom}),
                      (std::vector<int>{left, top, right, bottom}));
        } else {
            EXPECT_TRUE(area.Empty());
        }
    }
}

TEST(MetafileTest, EnhancedMetafilePlays) {
    // The ExtTextOutW body: bounds, graphics mode, two float scales of all-zero bits, then the
    // text part with reference point 10,20, three characters, string offset, options, clip
    // rectangle and dx offset.
    std::string text;
    PutU32(text, 0);
    PutU32(text, 0);
    PutU32(text, 50);
    PutU32(text, 50); // bounds
    PutU32(text, 1);  // graphics mode
    PutU32(text, 0);
    PutU32(text, 0); // scales
    PutU32(text, 10);
    PutU32(text, 20); // reference
    PutU32(text, 3);  // chars
    // The offset counts from the record start: an 8-byte record header, 28 bytes of bounds, mode
    // and scales, and 40 bytes of the text part up to its dx offset: 8 + 28 + 40 = 76, so the
    // string follows right after.
    PutU32(text, 76); // offString
    PutU32(text, 0);  // options
    for (int i = 0; i < 4; ++i) {
        PutU32(text, 0);
    }
    PutU32(text, 0); // offDx
    PutU16(text, u'S');
    PutU16(text, 0x2609);
    PutU16(text, u'n');
    std::string bytes =
        EmfBuilder(20000, 10000, 3)
            .Record(38, {1, 0, 2, 0, static_cast<std::int64_t>(Rgb(0, 128, 0))}) // CreatePen at 1
            .Record(37, {1})                                                     // select it
            .Record(37, {static_cast<std::int64_t>(0x80000005)})                 // stock null brush
            .Record(43, {10, 10, 30, 40})                                        // Rectangle
            .Record(9, {200, 200})                                               // SetWindowExtEx
            .Record(11, {100, 100})                                              // SetViewportExtEx
            .Record(17, {8})                                                     // anisotropic
            .Record(27, {0, 0})                                                  // MoveToEx
            .Record(54, {100, 60})                                               // LineTo
            .Record(87, {0, 0, 0, 0, 2, 0x000A0000, 0x00140000}) // Polyline16 (0,10) (0,20)
            .Record(17, {1})
            .Raw(84, text)
            .Finish();
    // The extents are set before the anisotropic mode, yet the line after it is scaled by 100/200
    // = 0.5. Going back to mode 1 then draws the text one to one again.
    Metafile m = ParseMetafile(bytes);
    EXPECT_TRUE(m.enhanced);
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(m.frame, (MfRect{0, 0, 200, 100}));
    // 20000 hundredths of a millimetre is 200 mm, and 200 / 25.4 * 96 ≈ 755.9, giving 756 pixels.
    EXPECT_EQ(m.widthPixels, 756);
    ASSERT_EQ(m.drawings.size(), 4u);
    EXPECT_EQ(m.drawings[0].rect, (MfRect{10, 10, 30, 40}));
    const MfStyle& style = m.styles[m.drawings[0].style];
    EXPECT_EQ(style.pen.color, (MfColor{0, 128, 0}));
    EXPECT_EQ(style.pen.width, 2);
    EXPECT_EQ(style.brush.style, MfBrushStyle::Null);
    // LineTo 100,60 at half scale lands on 50,30.
    EXPECT_EQ(m.drawings[1].points, (std::vector<MfPoint>{{0, 0}, {50, 30}}));
    // Each Polyline16 point packs x in the low 16 bits and y in the high ones: 0x000A0000 is 0,10
    // and 0x00140000 is 0,20, which halve to 0,5 and 0,10.
    EXPECT_EQ(m.drawings[2].points, (std::vector<MfPoint>{{0, 5}, {0, 10}}));
    EXPECT_EQ(m.drawings[3].text, u"S\u2609n");
    EXPECT_EQ(m.drawings[3].points[0], (MfPoint{10, 20}));
}

// The same for the enhanced metafile's records, on a window and viewport of
// 100 x 100 in the anisotropic mode.
TEST(MetafileTest, EachEnhancedWindowAndStyleRecordMakesItsOwnCall) {
    struct Record {
        std::uint32_t type;
        std::vector<std::int64_t> dwords;
    };
    struct Case {
        const char* name;
        Record record;
        MfRect rect;
        std::function<bool(const MfStyle&)> style;
    };
    // The window and viewport are both 100 x 100, so the ellipse's 10,10 - 20,30 lands unchanged
    // unless the tested record changes the mapping.
    const MfRect same{10, 10, 20, 30};
    const MfRect doubled{20, 20, 40, 60};
    const std::int64_t color = 0x563412;
    // EMF parameters come in x-then-y order, unlike WMF. The window origin 5,10 moves the ellipse
    // to 5,0 - 15,20, and the scale records take xNum, xDenom, yNum, yDenom, so {2, 1, 2, 1}
    // doubles the viewport.
    const Case cases[] = {
        {"window extent", {9, {50, 50}}, doubled, nullptr},
        {"window origin", {10, {5, 10}}, {5, 0, 15, 20}, nullptr},
        {"viewport extent", {11, {200, 200}}, doubled, nullptr},
        {"viewport origin", {12, {3, 7}}, {13, 17, 23, 37}, nullptr},
        {"viewport extent doubled", {31, {2, 1, 2, 1}}, doubled, nullptr},
        {"window extent halved", {32, {1, 2, 1, 2}}, doubled, nullptr},
        {"transparent background",
         {18, {1}},
         same,
         [](const MfStyle& s) { return !s.opaqueBackground; }},
        {"winding fill", {19, {2}}, same, [](const MfStyle& s) { return s.windingFill; }},
        {"text alignment", {22, {24}}, same, [](const MfStyle& s) { return s.textAlign == 24; }},
        {"text colour",
         {24, {color}},
         same,
         [](const MfStyle& s) {
             return s.textColor == MfColor{0x12, 0x34, 0x56};
         }},
        {"background colour",
         {25, {color}},
         same,
         [](const MfStyle& s) {
             return s.backgroundColor == MfColor{0x12, 0x34, 0x56};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        for (const std::int64_t d : c.record.dwords) {
            PutU32(body, static_cast<std::uint32_t>(d));
        }
        // The anisotropic mode comes first here, so the 100 x 100 extents apply while the tested
        // record runs.
        const Metafile m = ParseMetafile(EmfBuilder(10000, 10000, 0)
                                             .Record(17, {8})              // anisotropic
                                             .Record(9, {100, 100})        // SetWindowExtEx
                                             .Record(11, {100, 100})       // SetViewportExtEx
                                             .Raw(c.record.type, body)     // the record
                                             .Record(42, {10, 10, 20, 30}) // Ellipse
                                             .Finish());
        EXPECT_TRUE(m.complete);
        ASSERT_EQ(m.drawings.size(), 1u);
        EXPECT_EQ(m.drawings[0].rect, c.rect);
        if (c.style) {
            EXPECT_TRUE(c.style(m.styles[m.drawings[0].style]));
        }
    }
}

TEST(MetafileTest, EnhancedMetafileDamageEndsPlaying) {
    EmfBuilder base(10000, 10000, 0);
    base.Record(43, {10, 10, 30, 40});
    // A record of type 43 claiming 10 bytes, with nothing after its header, so the size can hold
    // neither its header and the rectangle's 16 bytes nor a whole number of 32-bit words.
    std::string oddSize = base.Bytes();
    PutU32(oddSize, 43);
    PutU32(oddSize, 10);
    // In order: an object index of 70000, beyond kMaxObjects (65536); a polygon counting 1000
    // points in a record that holds only two; a text string placed at offset 4000 of a short
    // record; the odd-sized record; and a file cut 12 bytes into what Finish appends after the
    // rectangle.
    const std::string cases[] = {
        EmfBuilder(base).Record(37, {70000}).Record(42, {0, 0, 5, 5}).Finish(), // index out of
                                                                                // range
        EmfBuilder(base).Record(3, {0, 0, 0, 0, 1000, 1, 1}).Finish(), // polygon past its record
        EmfBuilder(base)
            .Record(84, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 4000})
            .Finish(), // string outside
        oddSize,
        base.Finish().substr(0, base.Bytes().size() + 12),
    };
    for (const std::string& bytes : cases) {
        Metafile m = ParseMetafile(bytes);
        EXPECT_FALSE(m.complete);
        ASSERT_EQ(m.drawings.size(), 1u);
        EXPECT_EQ(m.drawings[0].op, MfOp::Rectangle);
    }
}

// Random damage to a sound file: every outcome is a refusal or a picture.
TEST(MetafileTest, MutatedFilesNeverFailOtherwise) {
    // One WMF and one EMF seed, each covering objects, text, a pie or rectangle and a polygon or
    // polyline, so that mutations reach those records' parsers.
    const std::string seeds[] = {
        WmfBuilder(0, 0, 100, 100, 96, 0)
            .Pen(0, 2, Rgb(1, 2, 3))
            .Select(0)
            .Font(-10, "Arial")
            .Select(1)
            .TextOut(1, 2, "Sun")
            .Record(kPie, {1, 2, 3, 4, 50, 50, 0, 0})
            .Record(kPolygon, {3, 0, 0, 10, 0, 5, 5})
            .Finish(),
        EmfBuilder().Record(43, {1, 2, 3, 4}).Record(87, {0, 0, 0, 0, 2, 1, 2}).Finish(),
    };
    std::mt19937 random(11);
    for (const std::string& seed : seeds) {
        for (int i = 0; i < 2000; ++i) {
            std::string bytes = seed;
            for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips) {
                // Only bytes from offset 40 on are changed, so every mutation falls after the
                // WMF's two headers or the EMF header's first 40 bytes.
                bytes[40 + random() % (bytes.size() - 40)] = static_cast<char>(random());
            }
            // Returning normally and throwing Error both pass; any other exception or crash fails
            // the test.
            try {
                ParseMetafile(bytes);
            } catch (const Error&) {
            }
        }
    }
}

} // namespace
} // namespace nivor
