// What another local user can lay out for a Nivor run (a shared start folder,
// their astrolog/ folder, links, launchers) must never make Nivor act for
// them: each case is refused or made safe.

#include "bridge/astrolog_job.h"
#include "bridge/work_folder.h"
#include "platform/error.h"
#include "platform/exit_cleanup.h"
#include "platform/process.h"
#include "testing/fake_engine.h"
#include "testing/memory_limit.h"
#include "testing/other_user.h"
#include "testing/recording_messages.h"
#include "testing/temp_folder.h"

#include "bridge/tests/afternoon.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace nivor {
namespace {

namespace fs = std::filesystem;
using testing::Afternoon;
using testing::InstallFakeEngine;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::ScopedEnv;
using testing::ScopedWorkFolder;
using testing::WriteBytes;

class TrustedPlacesTest : public ::testing::Test {
protected:
    ScopedWorkFolder work; // the current folder, with astrolog/
    std::string runtime = work.File("runtime");
    bool madeRuntime = fs::create_directory(runtime);
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime};
    ScopedEnv emptyPath{"PATH", work.File("no-path")};
    OptionValues options;
    std::string dateOrder;
    RecordingMessages messages;

    // One chart run in `folder`, as the program runs it.
    void RunChart(const WorkFolder& folder) {
        const AstrologBridge bridge(options, dateOrder, messages,
                                    {folder.WorkingFolder(), folder.EngineCurrentFolder()});
        bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    }
};

// Finding 1: a launcher that is a link (to /bin/sh, owned by root) is not
// followed; a program in a current folder that others may write is not run,
// nor one that is a link there.
TEST_F(TrustedPlacesTest, LaunchersAndEnginesRunOnlyFromTrustedFiles) {
    ASSERT_EQ(::symlink("/bin/sh", "astrolog.exe.pif"), 0);
    const std::string victim = work.File("victim.txt");
    WriteBytes(victim, "mine");
    // What sh would run as the victim if it followed the link.
    WriteBytes("astrolog/input.txt", "echo forged > " + victim + "\n");
    std::string reason;
    EXPECT_EQ(AstrologCommandLine(&reason), "astrolog.exe -i input.txt");
    EXPECT_EQ(reason, "astrolog.exe.pif is ignored: it is a symbolic link");
    fs::remove("astrolog.exe.pif");

    // An engine in a current folder that others may write.
    InstallFakeEngine("astrolog.exe");
    ASSERT_EQ(::chmod(".", 0777), 0);
    const ProcessResult shared = RunHiddenAndWait("astrolog.exe -i input.txt");
    EXPECT_FALSE(shared.started);
    EXPECT_FALSE(shared.found);
    EXPECT_EQ(shared.refused, "./astrolog.exe is ignored: others may write to its folder");
    bool told = false;
    const AstrologBridge bridge(options, dateOrder, messages, EnginePlace(), &told);
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find(
                  "./astrolog.exe is ignored: others may write to its folder."),
              std::string::npos)
        << messages.messages[0];
    ASSERT_EQ(::chmod(".", 0700), 0);

    // An engine that is a link in the current folder.
    fs::rename("astrolog.exe", "real-engine");
    ASSERT_EQ(::symlink("real-engine", "astrolog.exe"), 0);
    EXPECT_EQ(RunHiddenAndWait("astrolog.exe -i input.txt").refused,
              "./astrolog.exe is ignored: it is a symbolic link");
    fs::remove("astrolog.exe");
    fs::rename("real-engine", "astrolog.exe");
    EXPECT_TRUE(RunHiddenAndWait("astrolog.exe -i input.txt").started) << "a trusted one runs";
    EXPECT_EQ(ReadBytes(victim), "mine");
}

// Finding 1, two users: another user's launcher in the start folder is not run,
// and nor is a program in a folder that belongs to another user.
TEST_F(TrustedPlacesTest, AnotherUsersLauncherOrFolderIsNotRun) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    InstallFakeEngine("astrolog.exe.pif");
    ASSERT_EQ(::chown("astrolog.exe.pif", testing::kOtherUser, testing::kOtherUser), 0);
    std::string reason;
    EXPECT_EQ(AstrologCommandLine(&reason), "astrolog.exe -i input.txt");
    EXPECT_EQ(reason, "astrolog.exe.pif is ignored: it belongs to another user");
    ASSERT_EQ(::chown("astrolog.exe.pif", 0, 0), 0);
    ASSERT_EQ(::chown(".", testing::kOtherUser, testing::kOtherUser), 0);
    EXPECT_EQ(AstrologCommandLine(&reason), "astrolog.exe -i input.txt");
    EXPECT_EQ(reason, "astrolog.exe.pif is ignored: the current folder belongs to another user");
    ASSERT_EQ(::chown(".", 0, 0), 0);
}

// Finding 2: another user's astrolog/ (or a link in its place, or one others
// may write) is not used: a private folder is, and nothing of the victim's is
// written or deleted through it.
TEST_F(TrustedPlacesTest, UntrustedAstrologFolderGivesWayToAPrivateOne) {
    InstallFakeEngine();
    const std::string mine = work.File("mine");
    fs::create_directory(mine);
    for (const char* name : {"input.txt", "planets.txt", "wheel.txt", "chart.txt"}) {
        WriteBytes(mine + "/" + name, "precious");
    }
    struct Case {
        const char* name;
        std::function<void()> layOut;
        const char* reason;
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {
        {"a link to the victim's folder",
         [&] { ASSERT_EQ(::symlink(mine.c_str(), "astrolog"), 0); }, "is a symbolic link"},
        {"a folder others may write",
         [&] {
             fs::create_directory("astrolog");
             ASSERT_EQ(::chmod("astrolog", 0777), 0);
             ASSERT_EQ(::symlink((mine + "/input.txt").c_str(), "astrolog/input.txt"), 0);
         },
         "may be written by others"},
    };
    if (root) {
        cases.push_back({"another user's folder",
                         [&] {
                             fs::create_directory("astrolog");
                             ASSERT_EQ(::symlink((mine + "/input.txt").c_str(),
                                                 "astrolog/input.txt"),
                                       0);
                             ASSERT_EQ(::chown("astrolog", testing::kOtherUser,
                                               testing::kOtherUser),
                                       0);
                         },
                         "belongs to another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("astrolog");
        c.layOut();
        EXPECT_EQ(StartFolderDistrust(), std::string("./astrolog ") + c.reason);
        const WorkFolder folder = WorkFolder::Choose();
        EXPECT_TRUE(folder.IsPrivate());
        RunChart(folder);
        // The old listings of the run's folder are deleted as a calculation does.
        DeleteEngineFiles(folder.WorkingFolder(), {"planets.txt", "wheel.txt"});
        for (const char* name : {"input.txt", "planets.txt", "wheel.txt", "chart.txt"}) {
            EXPECT_EQ(ReadBytes(mine + "/" + name), "precious") << name;
        }
    }
}

// Finding 2, inside a folder of one's own: the switch file is made afresh
// (a link in its place is removed, never written through), a listing that is
// a link or no regular file is refused, and an over-long one too.
TEST_F(TrustedPlacesTest, FilesInTheWorkingFolderAreNeverReachedThroughLinks) {
    const std::string victim = work.File("victim.txt");
    WriteBytes(victim, "precious");
    ASSERT_EQ(::symlink(victim.c_str(), "astrolog/input.txt"), 0);
    WriteEngineFile("astrolog", "input.txt", {"switches"});
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_EQ(ReadBytes("astrolog/input.txt"), "switches\r\n");
    EXPECT_FALSE(fs::is_symlink("astrolog/input.txt"));

    ASSERT_EQ(::symlink(victim.c_str(), "astrolog/chart.txt"), 0);
    ASSERT_EQ(::symlink("/dev/zero", "astrolog/wheel.txt"), 0);
    ASSERT_EQ(::mkfifo("astrolog/aspects.txt", 0600), 0);
    {
        const int fd = ::open("astrolog/riseset.txt", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kListingLimit) + 1), 0); // sparse
        ::close(fd);
    }
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"chart.txt", "astrolog/chart.txt is not a regular file"},
        {"wheel.txt", "astrolog/wheel.txt is not a regular file"},
        {"aspects.txt", "astrolog/aspects.txt is not a regular file"},
        {"riseset.txt", "The engine's listing astrolog/riseset.txt is too large"},
    };
    for (const auto& [name, message] : refused) {
        try {
            ReadEngineListing("astrolog", name);
            ADD_FAILURE() << name << " was read";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_FALSE(ReadEngineListing("astrolog", "planets.txt").has_value()) << "missing";
    DeleteEngineFiles("astrolog", {"chart.txt"});
    EXPECT_FALSE(fs::is_symlink("astrolog/chart.txt"));
    EXPECT_EQ(ReadBytes(victim), "precious") << "the link was removed, not its target";
}

// The private folder is checked before every run: one no longer the
// program's own is refused.
// A listing is bounded in lines as well as bytes: 16 MiB of line ends made
// one empty line each (hundreds of MB for one --date); now the lines are
// counted first, and reading any hostile listing stays within a small bound.
TEST_F(TrustedPlacesTest, ListingsAreBoundedInLines) {
    WriteBytes("astrolog/chart.txt", std::string(kListingLineLimit, '\n') + "last");
    EXPECT_EQ(ReadEngineListing("astrolog", "chart.txt")->size(), kListingLineLimit + 1);
    WriteBytes("astrolog/chart.txt", std::string(kListingLineLimit + 1, '\r'));
    try {
        ReadEngineListing("astrolog", "chart.txt");
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The engine's listing astrolog/chart.txt has more than 20000 lines");
    }
    if (const std::string why = testing::MemoryLimitUnavailableReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    for (const std::string filler : {"\n", "\r\n", "x\n", "Sun :  6Tau03\r\n"}) {
        SCOPED_TRACE(filler.substr(0, 1));
        std::string bytes;
        while (bytes.size() + filler.size() <= kListingLimit) {
            bytes += filler;
        }
        WriteBytes("astrolog/chart.txt", bytes);
        bytes = std::string();
        const int result = testing::RunWithMemoryLimit(64u << 20, [] {
            try {
                ReadEngineListing("astrolog", "chart.txt");
                return 1;
            } catch (const Error& e) {
                return std::string(e.what()).find("more than 20000 lines") != std::string::npos ? 0
                                                                                                : 2;
            }
        });
        EXPECT_EQ(result, 0) << "250: out of memory";
    }
}

TEST_F(TrustedPlacesTest, PrivateFolderIsCheckedBeforeEveryRun) {
    fs::remove_all("astrolog");
    InstallFakeEngine();
    const WorkFolder folder = WorkFolder::Choose();
    ASSERT_TRUE(folder.IsPrivate());
    ASSERT_EQ(::chmod(folder.EngineCurrentFolder().c_str(), 0777), 0);
    try {
        RunChart(folder);
        ADD_FAILURE() << "ran";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot use the working folder " +
                                             folder.EngineCurrentFolder() +
                                             ": it may be written by others");
    }
}

// A signal ends the program cleanly: the engine's process group is ended,
// the private folder removed. A stale private folder of a process that is
// gone is removed at the next start; a live one stays.
TEST_F(TrustedPlacesTest, SignalsEndTheEngineAndRemoveThePrivateFolder) {
    fs::remove_all("astrolog");
    InstallFakeEngine();
    const std::string pidFile = work.File("engine.pid");
    // The engine notes its process number, then hangs.
    WriteBytes("astrolog.exe",
               "#!/bin/sh\necho $$ > " + pidFile + ".new\n/bin/mv " + pidFile + ".new " + pidFile + "\nexec /bin/sleep 30\n");
    ASSERT_EQ(::chmod("astrolog.exe", 0755), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        fs::remove(pidFile);
        const pid_t child = ::fork();
        if (child == 0) {
            PrepareWorkFolders();
            WorkFolder folder = WorkFolder::Choose();
            const std::string path = folder.EngineCurrentFolder() + "\n";
            (void)!::write(ready[1], path.data(), path.size());
            RunChart(folder);
            ::_exit(0);
        }
        char buffer[4096];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        ASSERT_GT(n, 1);
        const std::string engineCurrentFolder(buffer, static_cast<std::size_t>(n) - 1);
        for (int i = 0; i < 500 && !fs::exists(pidFile); ++i) {
            ::usleep(10'000);
        }
        const pid_t engine = std::stoi(ReadBytes(pidFile));
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(fs::exists(engineCurrentFolder)) << engineCurrentFolder;
        bool engineGone = false;
        for (int i = 0; i < 200 && !engineGone; ++i) {
            // Gone or a zombie waiting for its reaper.
            const std::string stat = ReadBytes("/proc/" + std::to_string(engine) + "/stat");
            engineGone = stat.empty() || stat.find(") Z") != std::string::npos;
            ::usleep(10'000);
        }
        EXPECT_TRUE(engineGone) << "engine " << engine;
    }
    ::close(ready[0]);
    ::close(ready[1]);

    // Stale folders: one of a gone process is removed, this process's stays.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const std::string stale = runtime + "/nivor-" + std::to_string(gone) + "-AbCdEf";
    const std::string live = runtime + "/nivor-" + std::to_string(::getpid());
    const std::string other = runtime + "/nivor-other";
    for (const std::string& f : {stale, live, other}) {
        fs::create_directories(f + "/astrolog");
    }
    RemoveStaleWorkFolders(runtime);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

} // namespace
} // namespace nivor
