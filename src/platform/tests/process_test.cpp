/*
 * Tests RunHiddenAndWait, LastOutputLines and ProgramFolder by writing small shell scripts into a
 * temporary folder and running them as child processes. The fixture makes that folder the current
 * one for each test and restores both the folder and PATH afterwards, so tests may change either.
 * Each test compares a ProcessResult's started, exited, exitCode, errorText and outputTail fields
 * with what its script did: the folder and environment it saw, its exit code or ending signal,
 * what it wrote, and which copy of a same-named program was chosen. LastOutputLines is also
 * checked on fixed inputs.
 */
#include "platform/process.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Prepends "#!/bin/sh" so the kernel runs the body in the shell. The default mode 0755 makes it
// executable; callers pass 0644 to get a file that cannot be run.
void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), mode);
}

// Runs each test inside a fresh temporary folder, with PATH restored after.
class RunHiddenAndWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before switching, so TearDown can return here. Relative names such as "./talker"
        // then resolve inside the temporary folder.
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
        // When PATH is unset, savedPath_ stays empty and TearDown sets PATH to the empty string.
        if (const char* path = std::getenv("PATH")) {
            savedPath_ = path;
        }
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::current_path(saved_);
    }

    std::string Here(const std::string& name) const { return folder_.File(name); }

    TempFolder folder_;
    std::filesystem::path saved_;
    std::string savedPath_;
};

TEST_F(RunHiddenAndWaitTest, ChildInheritsFolderAndEnvironmentAndReportsItsExitCode) {
    WriteScript(Here("fake engine"), "pwd > seen.txt\n"
                                     "echo \"$NIVOR_PROCESS_TEST|$*\" >> seen.txt\n"
                                     "cat >> seen.txt\n"
                                     "exit $1\n");
    ::setenv("NIVOR_PROCESS_TEST", "inherited", 1);

    // The quoted name holds a space, so the command line must be split with its quotes respected.
    // The script records its folder, the inherited variable and its arguments "3 -i input.txt",
    // then exits with its first argument, 3. Its `cat` adds nothing to the expected text, so its
    // standard input must reach end of file at once.
    const ProcessResult result = RunHiddenAndWait("\"./fake engine\" 3 -i input.txt");
    ::unsetenv("NIVOR_PROCESS_TEST");

    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 3);
    // canonical is used because pwd prints the resolved path, and the temporary folder may sit
    // behind a symbolic link.
    const std::string here = std::filesystem::canonical(folder_.Path()).string();
    EXPECT_EQ(ReadBytes(Here("seen.txt")), here + "\ninherited|3 -i input.txt\n");

    EXPECT_EQ(RunHiddenAndWait("\"./fake engine\" 0").exitCode, 0);
}

// The child's standard output is never this process's: its end is kept for a
// failure's message, however much it writes, and standard error apart.
TEST_F(RunHiddenAndWaitTest, StandardOutputIsKeptApartAndItsEndKept) {
    WriteScript(Here("talker"),
                "i=0\n"
                "while [ $i -lt 3000 ]; do echo \"line $i of the listing\"; i=$((i+1)); done\n"
                "echo 'bad switch' >&2\n"
                "printf 'Enter name of file to write bitmap to'\n"
                "exit 2\n");
    // The loop writes 3000 lines, far past 4096 bytes, so outputTail holds only the last 4096. The
    // final prompt has no newline, yet it still counts as a line.
    const ProcessResult result = RunHiddenAndWait("./talker");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.errorText, "bad switch\n");
    EXPECT_EQ(result.outputTail.size(), 4096U);
    EXPECT_EQ(LastOutputLines(result.outputTail),
              "line 2998 of the listing / line 2999 of the listing / Enter name of file to write "
              "bitmap to");

    WriteScript(Here("quiet"), "exit 0\n");
    EXPECT_EQ(RunHiddenAndWait("./quiet").outputTail, "");
}

TEST(LastOutputLines, TakesTheLastLinesThatHoldText) {
    // CR, LF and CR LF each end a line. Blank lines and lines of only spaces or tabs are dropped,
    // and kept lines are trimmed. ESC and DEL show as '?'. A result over 200 characters keeps its
    // last 200 behind "...".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\r\n \n\t\n", ""},
        {"one\r\ntwo\rthree\nfour\n\n  ", "two / three / four"},
        {"  padded  \n", "padded"},
        {"escape \x1b[31mred\x7f\n", "escape ?[31mred?"},
        {std::string(300, 'x'), "..." + std::string(200, 'x')},
    };
    for (const auto& [tail, expected] : cases) {
        EXPECT_EQ(LastOutputLines(tail), expected) << tail;
    }
    // The second argument caps how many lines are taken.
    EXPECT_EQ(LastOutputLines("a\nb\nc\n", 1), "c");
}

TEST_F(RunHiddenAndWaitTest, LooksInProgramFolderThenCurrentFolderThenPath) {
    // The name carries this process's id, so it cannot meet a file another run left beside the
    // program or on PATH.
    const std::string name = "nivor-process-test-" + std::to_string(::getpid()) + ".exe";
    std::filesystem::create_directory(Here("on-path"));
    ::setenv("PATH", (Here("on-path") + ":" + savedPath_).c_str(), 1);

    // At first only the PATH copy exists and gives 30. Next, the current folder's copy wins with
    // 20. Last, the copy beside the test program wins with 10.
    WriteScript(Here("on-path/" + name), "exit 30\n");
    EXPECT_EQ(RunHiddenAndWait(name + " -i input.txt").exitCode, 30);

    WriteScript(Here(name), "exit 20\n");
    EXPECT_EQ(RunHiddenAndWait(name).exitCode, 20);

    const std::string besideProgram = ProgramFolder() + name;
    WriteScript(besideProgram, "exit 10\n");
    const ProcessResult first = RunHiddenAndWait(name);
    // Removed before the checks, so a failed expectation does not leave it behind.
    std::filesystem::remove(besideProgram);
    EXPECT_EQ(first.exitCode, 10);

    // A file without execute permission is passed over.
    ::chmod(Here(name).c_str(), 0644);
    // Once the current folder's copy is 0644, the search falls through to the PATH copy, 30.
    EXPECT_EQ(RunHiddenAndWait(name).exitCode, 30);
}

TEST_F(RunHiddenAndWaitTest, ProgramsThatCannotStartReportNotStarted) {
    WriteScript(Here("not-executable"), "exit 0\n", 0644);
    // Starts like an ELF header but stops short, so exec rejects it.
    const char elfStart[] = "\x7f"
                            "ELF\x02\x01\x01\0\0\0\0";
    WriteBytes(Here("not-a-program"), std::string(elfStart, sizeof elfStart - 1));
    ::chmod(Here("not-a-program").c_str(), 0755);
    std::filesystem::create_directory(Here("a-folder"));
    ::chmod(Here("a-folder").c_str(), 0755);
    const char* commandLines[] = {"",
                                  "   ",
                                  "nivor-no-such-program-anywhere -i input.txt",
                                  "./nivor-no-such-program",
                                  "not-executable",
                                  "./not-executable",
                                  "./not-a-program",
                                  "a-folder",
                                  "./a-folder"};
    for (const char* commandLine : commandLines) {
        const ProcessResult result = RunHiddenAndWait(commandLine);
        EXPECT_FALSE(result.started) << commandLine;
        EXPECT_FALSE(result.exited) << commandLine;
    }
}

TEST_F(RunHiddenAndWaitTest, ScriptWithoutInterpreterLineRunsInTheShell) {
    // With no "#!" line, exec fails on the file itself and the run must retry it under /bin/sh.
    // The cd and "$@" show the shell really ran it with the arguments.
    WriteBytes(Here("launcher"), "cd sub\necho \"$@\" > ran.txt\nexit 4\n");
    ::chmod(Here("launcher").c_str(), 0755);
    std::filesystem::create_directory(Here("sub"));
    const ProcessResult result = RunHiddenAndWait("./launcher -i input.txt");
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(ReadBytes(Here("sub/ran.txt")), "-i input.txt\n");
}

TEST_F(RunHiddenAndWaitTest, ChildEndedBySignalReports128PlusSignal) {
    // The script signals itself with the name in $1. The sleep keeps it from reaching exit 0 while
    // the signal is delivered.
    WriteScript(Here("killed"), "kill -$1 $$\nsleep 5\nexit 0\n");
    EXPECT_EQ(RunHiddenAndWait("./killed KILL").exitCode, 128 + SIGKILL);
    EXPECT_EQ(RunHiddenAndWait("./killed TERM").exitCode, 128 + SIGTERM);

    // A signal this process ignores is back at its default in the child.
    const auto old = std::signal(SIGUSR1, SIG_IGN);
    const ProcessResult result = RunHiddenAndWait("./killed USR1");
    std::signal(SIGUSR1, old);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 128 + SIGUSR1);
}

// Whether process `pid` has ended (gone, or a zombie no one has reaped yet).
bool Ended(pid_t pid) {
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold ')', so the last one is taken; the state letter sits
    // at close + 2, after a space. A process that is gone reads as empty.
    const auto close = stat.rfind(')');
    return stat.empty() ||
           (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z');
}

// What a launcher leaves running in its process group ends with the run, on
// an ordinary end as on a signal (before, only a run past the time limit ended
// the group, so a launcher's background children kept running).
TEST_F(RunHiddenAndWaitTest, LaunchersBackgroundChildrenEndWithTheRun) {
    // `$!` is the background sleep's pid, in the launcher's process group.
    WriteScript(Here("launcher"), "sleep 30 &\necho $! > left.txt\nexit 0\n");
    const ProcessResult result = RunHiddenAndWait("./launcher");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    const pid_t left = static_cast<pid_t>(std::atol(ReadBytes(Here("left.txt")).c_str()));
    ASSERT_GT(left, 0);
    // The kill is sent before the run returns; the end itself may lag a moment.
    for (int i = 0; i < 500 && !Ended(left); ++i) {
        ::usleep(10'000);
    }
    EXPECT_TRUE(Ended(left));
    // Ends the sleep itself if the run did not, so a failure leaves no 30-second process behind.
    if (!Ended(left)) {
        ::kill(left, SIGKILL);
    }
}

// Does nothing; only by catching SIGALRM instead of dying does the process let blocking calls
// return EINTR.
extern "C" void CountAlarm(int) {}

TEST_F(RunHiddenAndWaitTest, WaitSurvivesInterruptingSignals) {
    WriteScript(Here("slow"), "sleep 0.3\nexit 7\n");

    struct sigaction action {};
    struct sigaction saved {};
    action.sa_handler = CountAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the wait is interrupted
    ASSERT_EQ(::sigaction(SIGALRM, &action, &saved), 0);
    // A SIGALRM every 10 ms, about 30 during the 0.3 s script, interrupts the run's waits and
    // reads. It still must report exit 7.
    struct itimerval every10ms {};
    every10ms.it_interval.tv_usec = 10000;
    every10ms.it_value.tv_usec = 10000;
    ::setitimer(ITIMER_REAL, &every10ms, nullptr);

    const ProcessResult result = RunHiddenAndWait("./slow");

    struct itimerval off {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &saved, nullptr);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 7);
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // A trailing '/' lets callers append a file name directly, as the search test does with
    // ProgramFolder() + name.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(std::filesystem::path(folder + "x").parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

} // namespace
} // namespace nivor
