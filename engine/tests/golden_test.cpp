// Listings of fixed moments compared byte for byte with files in golden/.
// After a deliberate change of a layout, run the tests with
// NIVOR_UPDATE_GOLDEN=1 to rewrite the files, and review the difference.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine.h"

namespace fs = std::filesystem;
using namespace nivor::engine;

namespace {

// Resolves the golden folder: when NIVOR_SOURCE_DIR is set it names the source root and "/engine"
// is appended, otherwise the compiled-in NIVOR_ENGINE_SOURCE_DIR already names the engine folder;
// "/tests/golden" follows either way.
std::string goldenDir() {
    const char* dir = std::getenv("NIVOR_SOURCE_DIR");
    return (dir ? std::string(dir) + "/engine" : std::string(NIVOR_ENGINE_SOURCE_DIR)) +
           "/tests/golden";
}

// Reads in binary mode so the CR LF line ends of listings and golden files are compared unchanged.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `name` is also the file's name under the golden folder; `output` must equal the switch file's
// `/os` name, because that is the file read back after the run.
struct GoldenCase {
    const char* name;   // golden file
    const char* output; // the file the switch file writes
    const char* switches;
};

// Six `/R` toggles, one per extra body, each ended by CR LF; they stand in for a bare `R` line so
// that every extra body is shown.
const std::string kExtras = "/R Chir\r\n/R Cere\r\n/R Pall\r\n/R Juno\r\n/R Vest\r\n/R Lili\r\n";

// Switch files as the front end writes them for each job, at a few moments.
const GoldenCase kCases[] = {
    {"chart_2024.txt", "chart.txt",
     "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n\r\n"
     "R\r\n/c 0\r\n"},
    {"chart_1997_sidereal.txt", "chart.txt",
     "/qb 12 25 1997 11:50PM DT -1 0E07 51N30\r\n/os chart.txt\r\n-Yd\r\nR\r\n/c 12\r\n/s\r\n"},
    {"chart_1750_moshier.txt", "chart.txt",
     "/qb 3 25 1750 9:00AM ST 0 2E21 48N52\r\n/os chart.txt\r\n\r\nR\r\n/c 1\r\n"},
    {"chart_polar.txt", "chart.txt",
     "/qb 6 21 2019 12:00PM ST -1 18E57 69N39\r\n/os chart.txt\r\n\r\nR\r\n/c 0\r\n"},
    {"riseset_2024.txt", "riseset.txt",
     "/qb 5 21 2024 3:07PM DT 6 93W21 45N05\r\n/os riseset.txt\r\nR\r\n/Zd\r\n\r\n"},
    {"riseset_1997_dayfirst.txt", "risesetn.txt",
     "/qb 12 26 1997 11:50PM ST -1 0E07 51N30\r\n/os risesetn.txt\r\nR\r\n/Zd\r\n-Yd\r\n"},
    {"aspects_2024.txt", "aspects.txt",
     "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os aspects.txt\r\n\r\n/c 0\r\n/a0\r\n/g0\r\n"
     "/j0\r\nR\r\n/Z\r\n"},
    {"wheel_2024.txt", "wheel.txt",
     "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os wheel.txt\r\n\r\nR\r\n/XM0\r\n"
     "/Xo chart.wmf\r\n/c 0\r\n/w 10\r\n"},
    {"wheel_none.txt", "wheel.txt",
     "/qb 1 1 2000 12:00AM ST 0 0E00 0N00\r\n/os wheel.txt\r\n\r\n/c 13\r\n/w 4\r\n"},
};

TEST(GoldenTest, ListingsMatchTheirGoldenFiles) {
    // Only the variable's presence is checked, so any value, even an empty one, turns on
    // rewriting.
    const bool update = std::getenv("NIVOR_UPDATE_GOLDEN") != nullptr;
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created folder's name.
    std::string pattern = (fs::temp_directory_path() / "engine-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    for (const GoldenCase& c : kCases) {
        std::string switches = c.switches;
        // Only a bare `R` line is expanded: it must start the text or follow a newline, so the `R`
        // of `/R` is skipped. In "chart.txt\r\n\r\nR\r\n/c 0" the three characters "R\r\n" become
        // the six `/R` lines; a case without such a line, like wheel_none, leaves the extras
        // restricted.
        auto r = switches.find("R\r\n");
        if (r != std::string::npos && (r == 0 || switches[r - 1] == '\n'))
            switches.replace(r, 3, kExtras);
        // The header line goes first because a switch file must start with '@'.
        std::ofstream(folder / "input.txt", std::ios::binary)
            << "@0102  ; Astrolog chart info.\r\n" + switches;
        RunResult result = runEngine({"-i", "input.txt"}, folder.string());
        ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.errorMessage;
        std::string listing = readFile(folder / c.output);
        fs::path golden = fs::path(goldenDir()) / c.name;
        // In update mode the golden file is written before the comparison, so that comparison
        // passes; the difference to review lies in the source tree.
        if (update)
            std::ofstream(golden, std::ios::binary) << listing;
        EXPECT_EQ(listing, readFile(golden)) << c.name;
    }
    // Reached only after every case; a failed ASSERT returns early and leaves the folder behind.
    fs::remove_all(folder);
}

} // namespace
