// Runs the built astrolog.exe as the front end does: in a folder, with
// -i input.txt, judged by exit code, standard error and the files left.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// NIVOR_BIN_DIR, when set, names the folder holding astrolog.exe; otherwise the compiled-in
// NIVOR_ENGINE_BINARY is the program's full path.
std::string program() {
    const char* dir = std::getenv("NIVOR_BIN_DIR");
    return dir ? std::string(dir) + "/astrolog.exe" : std::string(NIVOR_ENGINE_BINARY);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps the CR LF line ends the switch files are written with.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a fresh temporary folder, which TearDown removes even after a failed assertion.
class ProgramTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "engine-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program in `folder` with the arguments; returns the exit code.
    int run(const std::string& arguments) {
        // The redirections act after the `cd`, so stdout.txt and stderr.txt always land in
        // `folder` itself, whatever folder the program then works in.
        std::string command = "cd '" + folder.string() + "' && '" + program() + "' " + arguments +
                              " > stdout.txt 2> stderr.txt";
        int status = std::system(command.c_str());
        // A program ended by a signal yields -1, which no real exit code equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string standardError() { return readFile(folder / "stderr.txt"); }
};

// A minimal valid switch file: CR LF line ends, the listing to chart.txt, house system 0.
const std::string kGood = "@0102  ; Astrolog chart info.\r\n"
                          "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n\r\n/c 0\r\n";

// When an astrolog subfolder exists, the program reads its switch file and writes its listing
// there.
TEST_F(ProgramTest, WorksInTheAstrologFolderWhenThereIsOne) {
    fs::create_directory(folder / "astrolog");
    writeFile(folder / "astrolog" / "input.txt", kGood);
    EXPECT_EQ(run("-i input.txt"), 0);
    EXPECT_EQ(standardError(), "");
    std::string chart = readFile(folder / "astrolog" / "chart.txt");
    EXPECT_NE(chart.find("\r\nSun :  1Gem17 "), std::string::npos) << chart;
    // The count of 2 is input.txt and chart.txt; the stdout.txt and stderr.txt of the run sit in
    // the outer folder.
    EXPECT_FALSE(fs::exists(folder / "chart.txt"));
    // Only the listing is left behind: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "astrolog"), fs::directory_iterator()),
              2);
}

// Without an astrolog subfolder, the working folder itself is used.
TEST_F(ProgramTest, WorksInTheCurrentFolderOtherwise) {
    writeFile(folder / "input.txt", kGood);
    EXPECT_EQ(run("-i input.txt"), 0);
    EXPECT_TRUE(fs::exists(folder / "chart.txt"));
}

TEST_F(ProgramTest, TheEphemerisPathCannotBeRedirected) {
    writeFile(folder / "input.txt", kGood + "/R Chir\r\n");
    // The test folder holds no ephemeris files, yet the Chiron line still appears, so the variable
    // does not steer where the engine reads them.
    ASSERT_EQ(setenv("SE_EPHE_PATH", folder.c_str(), 1), 0);
    int code = run("-i input.txt");
    // Unset before the checks, so a failing check cannot leave it set for later tests.
    unsetenv("SE_EPHE_PATH");
    EXPECT_EQ(code, 0) << standardError();
    EXPECT_NE(readFile(folder / "chart.txt").find("\r\nChir: "), std::string::npos);
}

TEST_F(ProgramTest, ErrorsExitWithOneLineAndWriteNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93X21 45N05\r\n/os chart.txt\r\n/XM0 /Xo chart.wmf\r\n",
         "astrolog.exe: bad longitude '93X21' in -qb (input.txt, line 2)\n"},
        {"/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n",
         "astrolog.exe: switch file 'input.txt' does not start with '@'\n"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os chart.txt\r\n/Qz\r\n",
         "astrolog.exe: unknown switch '/Qz' (input.txt, line 4)\n"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n/os ../chart.txt\r\n",
         "astrolog.exe: bad output file name '../chart.txt' (a plain name inside the working "
         "folder) in -os (input.txt, line 3)\n"},
    };
    for (const auto& [text, message] : cases) {
        writeFile(folder / "input.txt", text);
        EXPECT_EQ(run("-i input.txt"), 1) << text;
        EXPECT_EQ(standardError(), message);
        EXPECT_FALSE(fs::exists(folder / "chart.txt"));
        EXPECT_FALSE(fs::exists(folder / "chart.wmf"));
        // Also checks the parent folder, which the '../chart.txt' name would reach.
        EXPECT_FALSE(fs::exists(folder.parent_path() / "chart.txt"));
    }
}

TEST_F(ProgramTest, TheSwitchFileNameIsConfinedToo) {
    fs::create_directory(folder / "astrolog");
    writeFile(folder / "input.txt", kGood); // beside, not inside, the working folder
    // Refused by the name check before any opening, although the file exists there.
    EXPECT_EQ(run("-i ../input.txt"), 1);
    EXPECT_EQ(standardError(), "astrolog.exe: bad switch file name '../input.txt' (a plain name "
                               "inside the working folder)\n");
    // The astrolog subfolder is the working folder now, and input.txt lies beside it, not in it.
    EXPECT_EQ(run("-i input.txt"), 1);
    EXPECT_NE(standardError().find("cannot open switch file 'input.txt'"), std::string::npos);
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(standardError(), "astrolog.exe: usage: astrolog.exe -i SWITCHFILE\n");
}

TEST_F(ProgramTest, WithoutAnOutputFileTheListingGoesToStandardOutput) {
    // LF-only line ends and the 24-hour time "15:07" are accepted; with no `/os` the listing goes
    // to standard output, whose start is checked by rfind at position 0.
    writeFile(folder / "input.txt", "@\n/qb 5 21 2024 15:07 ST 6 93W21 45N05\n");
    EXPECT_EQ(run("-i input.txt"), 0);
    EXPECT_EQ(readFile(folder / "stdout.txt").rfind("Nivor engine", 0), 0u);
}

} // namespace
