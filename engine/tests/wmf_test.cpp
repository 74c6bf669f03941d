#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine.h"
#include "wmfwriter.h"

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
