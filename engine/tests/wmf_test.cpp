#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart.h"
#include "engine.h"
#include "ephemeris.h"
#include "switch_file.h"
#include "wheel_picture.h"
#include "wmf_writer.h"

namespace fs = std::filesystem;
using namespace nivor::engine;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint16_t word(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

std::uint32_t dword(const std::string& bytes, std::size_t offset) {
    return word(bytes, offset) | (static_cast<std::uint32_t>(word(bytes, offset + 2)) << 16);
}

class WmfTest : public ::testing::Test {
protected:
    fs::path folder;
    std::string metafile;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "engine-wmf-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ofstream(folder / "input.txt", std::ios::binary)
            << "@0102  ; Astrolog chart info.\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n"
               "/os wheel.txt\r\n\r\n/R Chir\r\n/R Cere\r\n/R Pall\r\n/R Juno\r\n/R Vest\r\n"
               "/R Lili\r\n/XM0\r\n/Xo chart.wmf\r\n/c 0\r\n/w 10\r\n";
        RunResult result = runEngine({"-i", "input.txt"}, folder.string());
        ASSERT_EQ(result.exitCode, 0) << result.errorMessage;
        metafile = readFile(folder / "chart.wmf");
    }
    void TearDown() override { fs::remove_all(folder); }
};

// A text the picture draws at its reference point, `height` units high, with
// the text alignment flags then in force.
struct PictureText {
    int x;
    int y;
    int height;
    int align;
    std::string text;
};

// The texts of a metafile as the engine writes it (fonts made with
// CreateFontIndirect and chosen with SelectObject, texts drawn with TextOut).
std::vector<PictureText> pictureTexts(const std::string& bytes) {
    std::vector<PictureText> texts;
    std::vector<int> slots; // font height of each object, 0 for pens, brushes and free places
    std::vector<bool> used;
    int height = 0;
    int align = 0;
    std::size_t pos = 22 + 18;
    while (pos + 6 <= bytes.size()) {
        const std::uint32_t size = dword(bytes, pos);
        const std::uint16_t function = word(bytes, pos + 4);
        const std::size_t p = pos + 6;
        if (size < 3 || function == 0)
            break;
        if (function == 0x02FA || function == 0x02FB || function == 0x02FC) {
            const int fontHeight =
                function == 0x02FB ? -static_cast<std::int16_t>(word(bytes, p)) : 0;
            auto free = std::find(used.begin(), used.end(), false);
            const auto slot = static_cast<std::size_t>(free - used.begin());
            if (free == used.end()) {
                used.push_back(true);
                slots.push_back(fontHeight);
            } else {
                *free = true;
                slots[slot] = fontHeight;
            }
        } else if (function == 0x01F0) {
            used[word(bytes, p)] = false;
        } else if (function == 0x012D && slots[word(bytes, p)] != 0) {
            height = slots[word(bytes, p)];
        } else if (function == 0x012E) {
            align = word(bytes, p);
        } else if (function == 0x0521) {
            const std::uint16_t length = word(bytes, p);
            const std::size_t after = p + 2 + (length + 1u) / 2 * 2;
            texts.push_back({static_cast<std::int16_t>(word(bytes, after + 2)),
                             static_cast<std::int16_t>(word(bytes, after)), height, align,
                             bytes.substr(p + 2, length)});
        }
        pos += std::size_t{size} * 2;
    }
    return texts;
}

struct TextBox {
    double left, top, right, bottom;
};

// At least the box that a text centred on its reference point with its
// baseline there takes in any face a player may choose: 0.6 em a character
// (0.3 for blanks, colons and points), 0.72 em above the baseline, 0.2 below.
TextBox boxOf(const PictureText& t) {
    double em = 0;
    for (char c : t.text)
        em += c == ' ' || c == ':' || c == '.' ? 0.3 : 0.6;
    const double half = em * t.height / 2;
    return {t.x - half, t.y - 0.72 * t.height, t.x + half, t.y + 0.2 * t.height};
}

bool overlap(const TextBox& a, const TextBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The texts of the wheel (the side panel starts at x = 796) overlap nowhere,
// and each body's name stands within 30 degrees of its body's longitude (ten
// bodies in ten degrees spread their labels over some 50 degrees of the
// ring), with the Ascendant on the left and the zodiac counter-clockwise
// about the centre 400, 400.
void expectLabelsApartAndNearTheirBodies(const std::string& picture, const ChartData& chart) {
    std::vector<PictureText> wheel;
    for (const PictureText& t : pictureTexts(picture))
        if (t.x < 796)
            wheel.push_back(t);
    ASSERT_GE(wheel.size(), 12 + 2 * chart.bodies.size());
    for (const PictureText& t : wheel)
        ASSERT_EQ(t.align, 6 | 24) << t.text << ": centred on its baseline, as boxOf takes it";
    for (std::size_t i = 0; i < wheel.size(); ++i)
        for (std::size_t j = i + 1; j < wheel.size(); ++j)
            EXPECT_FALSE(overlap(boxOf(wheel[i]), boxOf(wheel[j])))
                << "\"" << wheel[i].text << "\" at " << wheel[i].x << "," << wheel[i].y << " and \""
                << wheel[j].text << "\" at " << wheel[j].x << "," << wheel[j].y;
    for (const BodyPoint& body : chart.bodies) {
        const std::string label = bodyInfo(body.body).label;
        auto name = std::find_if(wheel.begin(), wheel.end(),
                                 [&](const PictureText& t) { return t.text == label; });
        ASSERT_NE(name, wheel.end()) << label;
        const double angle =
            std::atan2(-(name->y - 400.0), name->x - 400.0) * 180 / std::numbers::pi;
        const double longitude = angle - 180 + chart.houses.ascendant;
        const double off = std::remainder(longitude - body.position.longitude, 360.0);
        EXPECT_LE(std::abs(off), 30.0) << label;
    }
}

// The placeable header, the standard header and every record agree with
// each other, as a metafile player checks them.
TEST_F(WmfTest, HeadersAndRecordsAreConsistent) {
    ASSERT_GT(metafile.size(), 40u);
    EXPECT_EQ(dword(metafile, 0), 0x9AC6CDD7u);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= word(metafile, i);
    EXPECT_EQ(word(metafile, 20), checksum);
    EXPECT_EQ(word(metafile, 14), 160); // units per inch

    const std::size_t h = 22;
    EXPECT_EQ(word(metafile, h), 1);
    EXPECT_EQ(word(metafile, h + 2), 9);
    EXPECT_EQ(word(metafile, h + 4), 0x0300);
    EXPECT_EQ(dword(metafile, h + 6) * 2, metafile.size() - h);
    const std::uint16_t objects = word(metafile, h + 10);
    const std::uint32_t maxRecord = dword(metafile, h + 12);

    std::size_t pos = h + 18;
    std::uint32_t largest = 0;
    int live = 0, mostLive = 0;
    bool sawEnd = false;
    while (pos + 6 <= metafile.size()) {
        std::uint32_t size = dword(metafile, pos);
        std::uint16_t function = word(metafile, pos + 4);
        ASSERT_GE(size, 3u);
        ASSERT_LE(pos + size * 2, metafile.size());
        largest = std::max(largest, size);
        if (function == 0x02FA || function == 0x02FB || function == 0x02FC)
            mostLive = std::max(mostLive, ++live);
        if (function == 0x01F0)
            --live;
        if (function == 0x012D || function == 0x01F0) {
            EXPECT_LT(word(metafile, pos + 6), objects);
        }
        pos += size * 2;
        if (function == 0) {
            sawEnd = true;
            break;
        }
    }
    EXPECT_TRUE(sawEnd);
    EXPECT_EQ(pos, metafile.size());
    EXPECT_EQ(largest, maxRecord);
    EXPECT_EQ(objects, mostLive);
    EXPECT_EQ(live, 0);
}

// Bodies a few degrees apart: their labels are staggered and turned so that
// no text of the wheel overlaps another.
TEST(WheelPictureTest, LabelsOfCrowdedBodiesDoNotOverlap) {
    struct Case {
        const char* name;
        double ascendant;
        std::vector<double> longitudes; // Sun, Moon, Mercury, ... in order
    };
    const Case cases[] = {
        {"seven within three degrees",
         0,
         {100, 100.5, 101, 101.5, 102, 102.5, 103, 200, 250, 300, 20}},
        {"seven within three degrees on the left",
         100,
         {100, 100.5, 101, 101.5, 102, 102.5, 103, 200, 250, 300, 20}},
        {"a group across 0 Aries", 45, {358.5, 359.2, 0.1, 0.8, 1.6, 2.2, 90, 150, 210, 270, 330}},
        {"pairs all round",
         17,
         {10, 11, 50, 51.5, 90, 90.4, 130, 131, 170, 171, 210, 211, 250, 251, 290, 291, 330}},
        {"ten within ten degrees",
         250,
         {300, 301, 302.5, 303, 304.2, 305, 306.5, 307, 308.8, 310, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartData chart;
        chart.request.moment.date = {2024, 5, 21};
        chart.houses.ascendant = c.ascendant;
        chart.houses.midheaven = c.ascendant + 270;
        for (int h = 0; h < 12; ++h)
            chart.houses.cusps[static_cast<std::size_t>(h)] = std::fmod(c.ascendant + 30 * h, 360);
        for (std::size_t i = 0; i < c.longitudes.size(); ++i) {
            BodyPoint body;
            body.body = static_cast<Body>(i);
            body.position.longitude = c.longitudes[i];
            body.position.speed = i % 3 == 2 ? -0.5 : 1; // some retrograde: "R" widens the degree
            chart.bodies.push_back(body);
        }
        expectLabelsApartAndNearTheirBodies(wheelPicture(chart), chart);
    }
}

// 11 February 2021, 19:06 UT, with the six extra objects: eight bodies within
// 28 degrees from Pluto to the Sun and the new Moon, Venus and Jupiter a fifth
// of a degree apart.
TEST(WheelPictureTest, LabelsOfARealCrowdedChartDoNotOverlap) {
    const ChartRequest request =
        parseSwitchFile("@0102\r\n/qb 2 11 2021 1:06PM ST 6 93W21 45N05\r\n/R Chir\r\n/R "
                        "Cere\r\n/R Pall\r\n/R Juno\r\n/R Vest\r\n/R Lili\r\n/XM0\r\n"
                        "/Xo chart.wmf\r\n/c 0\r\n",
                        "input.txt");
    const Ephemeris ephemeris(firstUtNeeded(request), lastUtNeeded(request), request.sidereal);
    const ChartData chart = computeChart(request, ephemeris);
    ASSERT_EQ(chart.bodies.size(), 17u);
    expectLabelsApartAndNearTheirBodies(wheelPicture(chart), chart);
}

TEST(WmfWriterTest, ReusesFreedObjectSlots) {
    WmfWriter w(100, 100, 96);
    int a = w.createPen(WmfWriter::SolidPen, 1, 0);
    int b = w.createBrush(WmfWriter::SolidBrush, 0);
    w.deleteObject(a);
    int c = w.createFont(12, 400, "Arial");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    std::string file = w.finish();
    EXPECT_EQ(word(file, 22 + 10), 2); // two slots were ever needed
}

TEST_F(WmfTest, Wmf2svgConvertsItWithoutComplaint) {
    if (std::system("command -v wmf2svg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "wmf2svg (package libwmf-bin) is not installed";
    std::string command = "cd '" + folder.string() +
                          "' && wmf2svg -o chart.svg chart.wmf > wmf2svg.out 2> wmf2svg.err";
    int status = std::system(command.c_str());
    std::string complaints = readFile(folder / "wmf2svg.out") + readFile(folder / "wmf2svg.err");
    ASSERT_FALSE(complaints.find("font") != std::string::npos && status != 0)
        << "wmf2svg finds no fonts: install fonts-urw-base35\n"
        << complaints;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(complaints, "");
    std::string svg = readFile(folder / "chart.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("Placidus houses"), std::string::npos);
}

} // namespace
