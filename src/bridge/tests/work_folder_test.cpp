/*
 * Tests how WorkFolder::Choose picks the engine's working folder. It uses the start folder's
 * astrolog/ when that is present. Otherwise it makes a private 0700 folder under $XDG_RUNTIME_DIR
 * or the temporary folder, which is removed when the object is destroyed. The PrivateFolderTest
 * fixture deletes astrolog/ and points XDG_RUNTIME_DIR at a folder of its own, so the private path
 * is taken. Further tests run an AstrologBridge against such a folder and check the order in which
 * the engine is looked for.
 */
#include "testing/files.h"
#include "bridge/work_folder.h"

#include "bridge/astrolog_job.h"
#include "testing/fake_engine.h"
#include "platform/process.h"
#include "testing/recording_messages.h"

#include "bridge/tests/afternoon.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

namespace fs = std::filesystem;
using testing::Afternoon;
using testing::InstallFakeEngine;
using testing::RecordingMessages;
using testing::ScopedEnv;
using testing::ScopedWorkFolder;


// Keeps only the permission bits, so a folder whose st_mode is 040700 gives 0700. A failed stat
// gives 0, which never matches an expected mode.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}


// A start folder without astrolog/ and a runtime folder of the test's own.
class PrivateFolderTest : public ::testing::Test {
protected:
    // Runs after every member initializer, so the runtime folder already exists. Without
    // astrolog/, Choose has to make a private folder.
    void SetUp() override { fs::remove_all(work.Path() / "astrolog"); }

    ScopedWorkFolder work;
    std::string runtime = work.File("runtime");
    // Declared between runtime and runtimeEnv so the folder exists before XDG_RUNTIME_DIR names
    // it. BaseFolders passes over a variable that names no existing folder.
    bool madeRuntime = fs::create_directory(runtime);
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
};

TEST(WorkFolderTest, AstrologBelowTheCurrentFolder_IsUsedAsItStands) {
    ScopedWorkFolder work; // holds astrolog/
    const WorkFolder folder = WorkFolder::Choose();
    EXPECT_EQ(folder.WorkingFolder(), "astrolog");
    EXPECT_EQ(folder.EngineCurrentFolder(), "");
    EXPECT_FALSE(folder.IsPrivate());
}

TEST_F(PrivateFolderTest, MadeInTheRuntimeFolder_PrivateAndRemovedAtTheEnd) {
    // The first name MakeProcessFolder tries, so this test expects no leftover nivor-PID in the
    // fresh runtime folder.
    const std::string parent = runtime + "/nivor-" + std::to_string(::getpid());
    {
        WorkFolder folder = WorkFolder::Choose();
        EXPECT_EQ(folder.WorkingFolder(), parent + "/astrolog");
        EXPECT_EQ(folder.EngineCurrentFolder(), parent);
        EXPECT_EQ(Mode(parent), 0700u);
        EXPECT_EQ(Mode(folder.WorkingFolder()), 0700u);
        std::ofstream(folder.WorkingFolder() + "/chart.txt") << "x";

        // The name is taken: a second folder gets a fresh name, never the first's.
        const WorkFolder second = WorkFolder::Choose();
        // The name nivor-PID is already taken, so mkdir fails with EEXIST and mkdtemp makes parent
        // plus "-XXXXXX".
        EXPECT_NE(second.EngineCurrentFolder(), parent);
        // rfind at position 0 checks only that the name starts with parent followed by "-".
        EXPECT_EQ(second.EngineCurrentFolder().rfind(parent + "-", 0), 0u)
            << second.EngineCurrentFolder();
        EXPECT_EQ(Mode(second.EngineCurrentFolder()), 0700u);
    }
    // Both destructors have run Remove by now, and remove_all has taken the nested astrolog/ and
    // chart.txt with each folder.
    EXPECT_FALSE(fs::exists(parent));
    EXPECT_TRUE(fs::is_empty(runtime)) << "both folders are gone";
    EXPECT_FALSE(fs::exists("astrolog")) << "nothing made in the current folder";
}

// Without a runtime folder, or with one where nothing can be made (/proc
// refuses even root), the temporary folder is used.
TEST_F(PrivateFolderTest, WithoutAUsableRuntimeFolder_TheTemporaryFolderIsUsed) {
    const std::string temp = work.File("temp");
    fs::create_directory(temp);
    ScopedEnv tmpdir("TMPDIR", temp);
    // Unset means getenv gives null and the base is skipped. /proc is accepted as a folder, but
    // mkdir there fails with an error other than EEXIST, so the next base, TMPDIR, is used.
    for (const std::optional<std::string>& runtimeValue :
         {std::optional<std::string>(), std::optional<std::string>("/proc")}) {
        // Replaces the fixture's value for this pass only, and restores it when the pass ends.
        ScopedEnv runtimeEnv2("XDG_RUNTIME_DIR", runtimeValue);
        const WorkFolder folder = WorkFolder::Choose();
        EXPECT_EQ(folder.WorkingFolder(),
                  temp + "/nivor-" + std::to_string(::getpid()) + "/astrolog")
            << runtimeValue.value_or("unset");
    }
}

// The engine starts in the private folder's parent, so it finds astrolog/
// there; the launcher astrolog.exe.pif is still looked for in the folder the
// program was started in.
TEST_F(PrivateFolderTest, EngineRunsInThePrivateFolder_LauncherFromTheStartFolder) {
    const std::string log = work.File("engine.log");
    fs::create_directory("chart-source");
    std::ofstream("chart-source/chart.txt") << "Sun  listing\r\n";
    InstallFakeEngine("astrolog.exe.pif");
    ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
    ScopedEnv chart("NIVOR_FAKE_CHART", work.File("chart-source/chart.txt"));

    const WorkFolder folder = WorkFolder::Choose();
    OptionValues options;
    const std::string dateOrder;
    RecordingMessages messages;
    const AstrologBridge bridge(options, dateOrder, messages,
                                {folder.WorkingFolder(), folder.EngineCurrentFolder()});
    // The listing must appear in the private working folder and the log must show the launcher
    // from the start folder; no message is expected.
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());

    EXPECT_EQ(ReadBytes(folder.WorkingFolder() + "/chart.txt"), "Sun  listing\r\n");
    EXPECT_NE(ReadBytes(log).find("astrolog.exe.pif -i input.txt\n@0102"), std::string::npos)
        << ReadBytes(log);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(fs::exists("astrolog"));
}

// A missing engine is told once, naming where it was looked for; later runs
// say nothing more.
TEST_F(PrivateFolderTest, MissingEngine_IsToldOnce) {
    // This folder is never made, so no PATH entry can hold the engine.
    ScopedEnv path("PATH", work.File("empty-path"));
    const WorkFolder folder = WorkFolder::Choose();
    OptionValues options;
    const std::string dateOrder;
    RecordingMessages messages;
    // Shared across runs: once it is set, the second run with Wheel adds no second message.
    bool told = false;
    const AstrologBridge bridge(options, dateOrder, messages,
                                {folder.WorkingFolder(), folder.EngineCurrentFolder()}, &told);
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    bridge.RunAstrologJob(AstrologJob::Wheel, Afternoon());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], EngineMissingMessage("astrolog.exe"));
    EXPECT_NE(messages.messages[0].find("No engine program was found: looked for astrolog.exe in " +
                                        ProgramFolder() + ", " + InstalledEngineFolder() +
                                        ", the current folder and the folders of PATH."),
              std::string::npos)
        << messages.messages[0];
    EXPECT_TRUE(told);
}

TEST(ProgramSearchTest, BesideTheProgramThenLibexecThenCurrentThenPath) {
    ScopedEnv path("PATH", "/one:/two/");
    const std::string self = ProgramFolder();
    // On a path with a trailing slash, such as /opt/nivor/bin/, the first parent_path only drops
    // the empty last part, so tree becomes /opt/nivor.
    const std::string tree = fs::path(self).parent_path().parent_path().string();
    // Each PATH entry gets "/" appended as it stands, so "/two/" becomes "/two//".
    EXPECT_EQ(ProgramSearchFolders(),
              (std::vector<std::string>{self, tree + "/libexec/nivor/", "./", "/one/", "/two//"}));
}

} // namespace
} // namespace nivor
