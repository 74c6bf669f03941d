#include "bridge/astrolog_output.h"

#include "platform/error.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace nivor {
namespace {

using Lines = std::vector<std::string>;
using nivor::testing::TempFolder;
using nivor::testing::WriteBytes;

class AstrologOutputTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& bytes) {
        WriteBytes(folder_.File(name), bytes);
    }
    std::string Folder() const { return folder_.Path().string(); }

    TempFolder folder_;
};

TEST_F(AstrologOutputTest, ListingsInOrderWithSeparatorsAndHeadings) {
    Write("aspects.txt", "aspects\r\n");
    Write("planets.txt", "planets");
    Write("risesetn.txt", "next\r\n");
    Write("riseset.txt", "rise\r\n");
    Write("wheel.txt", "wheel 1\r\nwheel 2\r\n");
    Write("chart.txt", "Sun   6 Tau\rMoon 17 Tau\n\nend\0hidden");
    Write("chart.wmf", "not a listing");
    Lines lines{"old"};
    AppendAstrologListings(lines, true, Folder());
    EXPECT_EQ(lines,
              (Lines{"Sun   6 Tau", "Moon 17 Tau", "", "end", " ", "wheel 1", "wheel 2", " ",
                     "Rise and Set Times", "rise", " ", "Rise and Set Times (next day)", "next",
                     " ", "Planetary Positions", "planets", " ", "Aspect Charts", "aspects"}));
}

TEST_F(AstrologOutputTest, ClearingDecidesBetweenReplacingAndAppending) {
    Write("chart.txt", "chart\r\n");
    struct Case {
        bool clear;
        Lines expected;
    };
    for (const Case& c : {Case{true, {"chart"}}, Case{false, {"before", "chart", "chart"}}}) {
        Lines lines{"before"};
        AppendAstrologListings(lines, c.clear, Folder());
        AppendAstrologListings(lines, c.clear, Folder());
        EXPECT_EQ(lines, c.expected) << "clear " << c.clear;
    }
}

TEST_F(AstrologOutputTest, MissingFilesAddNothingNotEvenTheirSeparator) {
    Write("wheel.txt", "wheel\r\n");
    Write("aspects.txt", "");
    Lines lines;
    AppendAstrologListings(lines, true, Folder());
    EXPECT_EQ(lines, (Lines{" ", "wheel", " ", "Aspect Charts"}));

    lines = {"kept"};
    AppendAstrologListings(lines, false, Folder() + "/absent");
    EXPECT_EQ(lines, Lines{"kept"});
}

// A listing that is no regular file (a link, even to /proc/self/mem; a
// folder) is refused, and what was appended before it is kept.
TEST_F(AstrologOutputTest, ListingThatIsNoRegularFileStopsAndKeepsWhatWasAppended) {
    Write("chart.txt", "chart\r\n");
    Write("aspects.txt", "aspects\r\n");
    std::filesystem::create_symlink("/proc/self/mem", folder_.File("wheel.txt"));
    std::filesystem::create_directory(folder_.File("planets.txt"));
    for (const char* name : {"wheel.txt", "planets.txt"}) {
        Lines lines;
        try {
            AppendAstrologListings(lines, true, Folder());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      Folder() + "/" + name + " is not a regular file");
        }
        EXPECT_EQ(lines.front(), "chart");
        std::filesystem::remove(folder_.File(name));
    }
}

TEST(ChartPicturePathTest, NamesThePictureInTheWorkingFolder) {
    EXPECT_EQ(ChartPicturePath(), "astrolog/chart.wmf");
}

} // namespace
} // namespace nivor
