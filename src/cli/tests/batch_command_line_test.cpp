// The built program started as a batch converter: `nivor IN OUT` without a
// display, run as its own process from a scratch working folder.
#include "testing/files.h"
#include "testing/fake_engine.h"
#include "platform/comma_text.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

namespace fs = std::filesystem;
using testing::ScopedWorkFolder;



std::string FromEnv(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The program's environment: ours without any display or Qt platform, in
// the C locale (US dates), with `extra` set or, for empty values, removed.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> vars;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            vars[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE"}) {
        vars.erase(name);
    }
    vars["LC_ALL"] = "C";
    vars["TZ"] = "UTC"; // the fresh-start zone and place do not depend on the machine
    for (const auto& [name, value] : extra) {
        if (value.empty()) {
            vars.erase(name);
        } else {
            vars[name] = value;
        }
    }
    std::vector<std::string> list;
    for (const auto& [name, value] : vars) {
        list.push_back(name + "=" + value);
    }
    return list;
}

struct Outcome {
    bool exited = false; // false: still running after the wait (then ended by the test)
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // standard error
    std::string output;  // standard output
};

// Copies of nivor and the bundled engine in bin/ of the work folder, so that
// the settings file the program writes beside itself stays in the folder.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path built = FromEnv("NIVOR_BIN_DIR", "../bin");
        if (!fs::exists(built / "nivor")) {
            GTEST_SKIP() << "the nivor program is not built";
        }
        fs::create_directories(work_.Path() / "bin");
        fs::copy_file(built / "nivor", work_.Path() / "bin/nivor");
        // Without a Nivor.ini beside the program the settings go to the
        // user's config folder: one inside the work folder.
        ::setenv("XDG_CONFIG_HOME", (work_.Path() / "config").c_str(), 1);
        if (fs::exists(built / "astrolog.exe")) {
            fs::copy_file(built / "astrolog.exe", work_.Path() / "bin/astrolog.exe");
        }
    }

    fs::path File(const std::string& name) const { return work_.Path() / name; }

    // Starts bin/nivor in the work folder and waits up to `wait` for its end.
    // `stillRunning`, when given, is a file whose appearance means the program
    // is past its start-up; it is then given a moment more and ended.
    Outcome Run(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& env = {},
                std::chrono::seconds wait = std::chrono::seconds(60),
                const std::optional<fs::path>& stillRunning = std::nullopt) {
        const pid_t pid = Start(arguments, env, "stderr.txt", "stdout.txt");
        return Finish(pid, "stderr.txt", wait, stillRunning);
    }

    // Starts bin/nivor with standard error to `errorsName` in the work folder
    // and standard output to `outputName` (nothing when empty).
    pid_t Start(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& env, const std::string& errorsName,
                const std::string& outputName = "") {
        const std::string program = (work_.Path() / "bin/nivor").string();
        std::vector<std::string> envText = Environment(env);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : envText) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const std::string errorsPath = File(errorsName).string();
        const std::string outputPath =
            outputName.empty() ? std::string("/dev/null") : File(outputName).string();

        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    Outcome Finish(pid_t pid, const std::string& errorsName,
                   std::chrono::seconds wait = std::chrono::seconds(60),
                   const std::optional<fs::path>& stillRunning = std::nullopt) {
        const std::string errorsPath = File(errorsName).string();
        Outcome outcome;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                outcome.exited = true;
                break;
            }
            if (stillRunning && fs::exists(*stillRunning)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                outcome.exited = waitpid(pid, &status, WNOHANG) == pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!outcome.exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.errors = ReadBytes(errorsPath);
        outcome.output = ReadBytes(File("stdout.txt"));
        return outcome;
    }

    void UseFakeEngine(const std::string& chart) {
        testing::InstallFakeEngine("astrolog.exe.pif");
        WriteBytes(File("fake-chart.txt"), chart);
    }
    std::map<std::string, std::string> FakeEnv(const std::string& exitCode = "0") const {
        return {{"NIVOR_FAKE_CHART", File("fake-chart.txt").string()},
                {"NIVOR_FAKE_EXIT", exitCode}};
    }

    ScopedWorkFolder work_;
};

const char* const kTaurusChart = "Sun :  6Tau03   + 0:00' (-) [ 8th house] [X] +0.966\r\n"
                                 "Moon: 17Tau22   + 1:02' (c) [ 8th house] [X] +12.51\r\n";

// The README's main job: the example file through the bundled engine.
TEST_F(CommandLineTest, ExampleFile_ConvertsWithTheBundledEngine) {
    if (!fs::exists(File("bin/astrolog.exe"))) {
        GTEST_SKIP() << "the bundled engine is not built";
    }
    const fs::path example =
        fs::path(FromEnv("NIVOR_SOURCE_DIR", "../..")) / "examples/moments.csv";
    const Outcome outcome = Run({example.string(), "moments-thelemic.csv"});

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    const std::vector<std::string> input = ReadTextLines(example.string());
    const std::string bytes = ReadBytes(File("moments-thelemic.csv"));
    const std::vector<std::string> lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), input.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The seven input fields come first, each followed by a comma.
        const std::vector<std::string> in = SplitCommaText(input[i]);
        ASSERT_GE(in.size(), 7u);
        std::string fields;
        for (std::size_t f = 0; f < 7; ++f) {
            // A value with a blank is quoted so that it reads back whole.
            fields += (in[f].find(' ') != std::string::npos ? "\"" + in[f] + "\""
                                                            : QuoteCommaValue(in[f])) +
                      ",";
        }
        EXPECT_EQ(lines[i].rfind(fields, 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].back(), ',');
    }
    EXPECT_EQ(bytes.substr(bytes.size() - 3), ",\r\n");
    // The vernal equinox of 2024 in Minneapolis: the Sun just past 0 Aries.
    EXPECT_EQ(lines[0].rfind("\"Spring, evening\",Minneapolis,2024-03-20,22:06,6,93W16,44N59,v10, "
                             "1\xB0 Aries,",
                             0),
              0u)
        << lines[0];
    // No window, so nothing is saved; the bundled engine serves over its pipe,
    // so no switch file or listing was written in the working folder either.
    EXPECT_FALSE(fs::exists(File("config/nivor/Nivor.ini")));
    EXPECT_FALSE(fs::exists(File("astrolog/input.txt")));
    EXPECT_FALSE(fs::exists(File("astrolog/chart.txt")));
}

TEST_F(CommandLineTest, FakeEngine_GivesTheExactBytes) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("in.csv"),
               "\"Smith, John\",\"say \"\"hi\"\"\",5/20/2024,\"3:07 PM\",5,0W10,51N30\r\n"
               "plain,,5/21/2024,0:30,-1,2E21,48N52,dropped,\r\n");
    const Outcome outcome = Run({"in.csv", "out.csv"}, FakeEnv());

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(ReadBytes(File("out.csv")),
              "\"Smith, John\",say \"hi\",5/20/2024,3:07 PM,5,0W10,51N30,v10, 6\xB0 Taurus,"
              "17\xB0 Taurus,Lun\xE6,\r\n"
              "plain,,5/21/2024,0:30,-1,2E21,48N52,v10, 6\xB0 Taurus,17\xB0 Taurus,Martis,\r\n");
}

// An engine's non-zero exit code is told on standard error with the record's
// place and the engine's own reason; the batch goes on, writes every row, and
// ends with status 1.
TEST_F(CommandLineTest, EngineExitCode_IsToldWithItsPlaceAndTheStatusIsOne) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n"
                               "c,d,5/20/2024,12:00,6,93W21,45N05\r\n");
    std::map<std::string, std::string> env = FakeEnv("3");
    env["NIVOR_FAKE_STDERR"] = "bad longitude '93X16'";
    const Outcome outcome = Run({"in.csv", "out.csv"}, env);

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    // One for each record; no start-up calculation follows the batch.
    EXPECT_EQ(outcome.errors, "nivor: in.csv:1: Astrolog return code 3: bad longitude '93X16'\n"
                              "nivor: in.csv:2: Astrolog return code 3: bad longitude '93X16'\n");
    EXPECT_EQ(SplitLines(ReadBytes(File("out.csv"))).size(), 2u);
}

// The bundled engine refuses a record's place: its row is written with empty
// Sol and Luna but the year and the weekday (they come from the date alone),
// the engine's own line is told at FILE:LINE as README shows it, the status
// is 1.
TEST_F(CommandLineTest, BadPlaceRecord_IsWrittenToldAndFailsTheStatus) {
    if (!fs::exists(File("bin/astrolog.exe"))) {
        GTEST_SKIP() << "the bundled engine is not built";
    }
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n"
                               "c,d,5/20/2024,12:00,6,93X16,45N05\r\n");
    const Outcome outcome = Run({"in.csv", "out.csv"});

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors.rfind("nivor: in.csv:2: Astrolog return code ", 0), 0u)
        << outcome.errors;
    const std::string firstLine = outcome.errors.substr(0, outcome.errors.find('\n'));
    EXPECT_EQ(firstLine, "nivor: in.csv:2: Astrolog return code 1: astrolog.exe: bad longitude "
                         "'93X16' in -qb (input.txt, line 2)");
    const std::vector<std::string> rows = SplitLines(ReadBytes(File("out.csv")));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].rfind("c,d,5/20/2024,12:00,6,93X16,45N05,", 0), 0u) << rows[1];
    const std::vector<std::string> fields = SplitCommaText(rows[1]);
    ASSERT_EQ(fields.size(), 11u) << rows[1];
    EXPECT_EQ(fields[7], SplitCommaText(rows[0]).at(7)) << "the year: " << rows[1];
    EXPECT_EQ(fields[8], "") << rows[1];
    EXPECT_EQ(fields[9], "") << rows[1];
    EXPECT_EQ(fields[10], "Lun\xE6") << "the weekday: " << rows[1];
}

// Outputs that are no regular file are written into, never replaced: a FIFO
// read by another process, /dev/stdout, and "-" for standard output.
TEST_F(CommandLineTest, OutputToAFifoOrStandardOutput_IsWrittenInPlace) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n");
    const std::string row = "a,b,5/20/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 "
                            "Taurus,Lun\xE6,\r\n";

    ASSERT_EQ(mkfifo(File("pipe.csv").c_str(), 0600), 0);
    std::string fromPipe;
    std::thread reader([&] { fromPipe = ReadBytes(File("pipe.csv")); });
    const Outcome piped = Run({"in.csv", "pipe.csv"}, FakeEnv());
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_EQ(fromPipe, row);
    struct stat st {};
    ASSERT_EQ(stat(File("pipe.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";

    for (const std::string output : {"/dev/stdout", "-"}) {
        const pid_t pid = Start({"in.csv", output}, FakeEnv(), "stderr.txt", "stdout.txt");
        const Outcome outcome = Finish(pid, "stderr.txt");
        EXPECT_EQ(outcome.status, 0) << output << ": " << outcome.errors;
        EXPECT_EQ(ReadBytes(File("stdout.txt")), row) << output;
    }
}

// Two batches at once in one folder wait for each other per calculation: each
// output equals that of a run alone.
TEST_F(CommandLineTest, TwoBatchesAtOnce_GiveTheOutputsOfSeparateRuns) {
    if (!fs::exists(File("bin/astrolog.exe"))) {
        GTEST_SKIP() << "the bundled engine is not built";
    }
    std::string winter;
    std::string summer;
    for (int i = 0; i < 150; ++i) {
        winter += "w," + std::to_string(i) + ",1/1/1920,3:00,6,93W21,45N05\r\n";
        summer += "s," + std::to_string(i) + ",7/1/2050,15:00,6,93W21,45N05\r\n";
    }
    WriteBytes(File("winter.csv"), winter);
    WriteBytes(File("summer.csv"), summer);
    ASSERT_EQ(Run({"winter.csv", "winter-alone.csv"}).status, 0);
    ASSERT_EQ(Run({"summer.csv", "summer-alone.csv"}).status, 0);

    const pid_t first = Start({"winter.csv", "winter-both.csv"}, {}, "stderr-1.txt");
    const pid_t second = Start({"summer.csv", "summer-both.csv"}, {}, "stderr-2.txt");
    const Outcome one = Finish(first, "stderr-1.txt", std::chrono::seconds(300));
    const Outcome two = Finish(second, "stderr-2.txt", std::chrono::seconds(300));
    EXPECT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(two.status, 0) << two.errors;
    EXPECT_EQ(ReadBytes(File("winter-both.csv")), ReadBytes(File("winter-alone.csv")));
    EXPECT_EQ(ReadBytes(File("summer-both.csv")), ReadBytes(File("summer-alone.csv")));
}

// A launcher in the current folder that others may write is not run: the
// engine beside the program is, and the reason is told once.
TEST_F(CommandLineTest, LauncherWritableByOthers_IsIgnoredWithItsReason) {
    UseFakeEngine(kTaurusChart);
    fs::remove(File("astrolog.exe.pif"));
    fs::copy_file(testing::FakeEngineScript(), File("astrolog.exe.pif"));
    fs::permissions(File("astrolog.exe.pif"), fs::perms(0777));
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n");
    std::map<std::string, std::string> env = FakeEnv();
    env["NIVOR_FAKE_LOG"] = File("fake.log").string();
    const Outcome outcome = Run({"in.csv", "out.csv"}, env);

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.errors, "nivor: astrolog.exe.pif is ignored: others may write to it\n");
    EXPECT_FALSE(fs::exists(File("fake.log"))) << "the launcher ran";

    // Made private, it runs.
    fs::permissions(File("astrolog.exe.pif"), fs::perms(0755));
    const Outcome trusted = Run({"in.csv", "out.csv"}, env);
    EXPECT_EQ(trusted.status, 0) << trusted.errors;
    EXPECT_EQ(trusted.errors, "");
    EXPECT_TRUE(fs::exists(File("fake.log")));
}

TEST_F(CommandLineTest, MissingInput_FailsWithStatusOne) {
    UseFakeEngine(kTaurusChart);
    const Outcome outcome = Run({"missing.csv", "out.csv"}, FakeEnv());

    ASSERT_TRUE(outcome.exited) << "without a display a failed batch must not stay open";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "nivor: Cannot open file missing.csv: No such file or directory.\n");
    EXPECT_FALSE(fs::exists(File("out.csv")));
    EXPECT_FALSE(fs::exists(File("config/nivor/Nivor.ini"))) << "no close step";
    EXPECT_FALSE(fs::exists(File("astrolog/input.txt"))) << "no start-up calculation";
}

// One record, one failure: each faulty record is told at FILE:LINE on
// standard error and written with its fields echoed, the good ones around it
// are converted, and the status is 1.
TEST_F(CommandLineTest, RecordFailures_FailTheirRowsAndTheBatchGoesOn) {
    if (!fs::exists(File("bin/astrolog.exe"))) {
        GTEST_SKIP() << "the bundled engine is not built";
    }
    struct Row {
        const char* name;
        std::string record;
        std::string message; // a prefix of the line on standard error
    };
    const std::vector<Row> rows = {
        {"unknown zone name", "z,1,5/20/2024,12:00,Mars/Olympus,93W21,45N05",
         "nivor: in.csv:2: "},
        {"before the era", "z,2,3/19/1904,12:00,6,93W21,45N05",
         "nivor: in.csv:4: Dates before 20 March 1904 have no Thelemic year."},
        {"after 2999", "z,3,1/1/3000,12:00,6,93W21,45N05",
         "nivor: in.csv:6: Dates after 2999 are beyond what the engine can compute."},
        {"engine refusal", "z,4,5/20/2024,12:00,6,93X16,45N05",
         "nivor: in.csv:8: Astrolog return code "},
        {"no such day", "z,5,2/30/2024,12:00,6,93W21,45N05",
         "nivor: in.csv:10: '2/30/2024' is not a valid date."},
        {"too few fields", "z,6,5/20/2024", "nivor: in.csv:12: The line has fewer than seven"},
        // The marker becomes the zone, the zone the longitude and so on.
        {"unquoted 4:27 PM", "z,7,5/20/2024,4:27 PM,6,93W21,45N05", "nivor: in.csv:14: "},
    };
    const std::string good = "g,0,5/20/2024,12:00,6,93W21,45N05";
    std::string input = good + "\r\n";
    for (const Row& row : rows) {
        input += row.record + "\r\n" + good + "\r\n";
    }
    WriteBytes(File("in.csv"), input);
    WriteBytes(File("out.csv"), "old\r\n");
    const Outcome outcome = Run({"in.csv", "out.csv"});

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    const std::vector<std::string> told = SplitLines(outcome.errors);
    ASSERT_EQ(told.size(), rows.size()) << outcome.errors;
    const std::vector<std::string> written = SplitLines(ReadBytes(File("out.csv")));
    ASSERT_EQ(written.size(), 2 * rows.size() + 1);
    const std::string goodRow = written[0];
    EXPECT_EQ(goodRow.rfind(good + ",v10, ", 0), 0u) << goodRow;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(told[i].rfind(rows[i].message, 0), 0u) << told[i];
        EXPECT_EQ(written[2 * i + 2], goodRow);
        const std::vector<std::string> fields = SplitCommaText(written[2 * i + 1]);
        const std::vector<std::string> given = SplitCommaText(rows[i].record);
        for (std::size_t f = 0; f < 7; ++f) {
            EXPECT_EQ(fields.at(f), f < given.size() ? given[f] : "") << written[2 * i + 1];
        }
        // Nothing computed stands in a failed row but what the engine's run left.
        EXPECT_TRUE(fields.size() <= 7 || fields[8].empty()) << written[2 * i + 1];
    }
}

// NUL bytes padding the file after its last line end: the rows before them
// are converted and the end of the text is told once; the status is 0.
TEST_F(CommandLineTest, NulPaddingAfterTheLastLine_ConvertsTheRowsBefore) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n" + std::string(4096, '\0'));
    const Outcome outcome = Run({"in.csv", "out.csv"}, FakeEnv());
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "nivor: in.csv:2: the text ends here; only NUL bytes follow\n");
    EXPECT_EQ(ReadBytes(File("out.csv")),
              "a,b,5/20/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Lun\xE6,\r\n");
}

// An engine that ends well but lists no Sun fails the record, named at its line.
TEST_F(CommandLineTest, ListingWithoutTheSun_FailsTheRecordWithItsPlace) {
    UseFakeEngine("Moon: 17Tau22   + 1:02' (c) [ 8th house] [X] +12.51\r\n");
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n");
    const Outcome outcome = Run({"in.csv", "out.csv"}, FakeEnv());
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors.rfind("nivor: in.csv:1: ", 0), 0u) << outcome.errors;
    EXPECT_NE(outcome.errors.find("Sun"), std::string::npos) << outcome.errors;
}

// The command line is read before any window: help and version go to
// standard output, anything else that is not a batch or a plain start gets
// the usage on standard error and status 2; a plain start without a display
// says so in one line. None of them makes a window or runs the engine.
TEST_F(CommandLineTest, CommandLineTable) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool display; // the offscreen platform stands for a display
        int status;
        std::string output; // a prefix of standard output
        std::string errors; // a prefix of standard error
    };
    const std::string usage = "Usage: nivor\n";
    const std::string noDisplay =
        "nivor: no display; to convert a file without one: nivor IN.csv OUT.csv\n";
    const std::vector<Row> rows = {
        {"--help", {"--help"}, false, 0, usage, ""},
        {"-h", {"-h"}, true, 0, usage, ""},
        {"--version", {"--version"}, false, 0, "nivor 0.1.0\n", ""},
        {"-v", {"-v"}, true, 0, "nivor 0.1.0\n", ""},
        {"--help --version", {"--help", "--version"}, false, 0, usage, ""},
        {"one file", {"in.csv"}, true, 2, "", "nivor: a conversion needs"},
        {"one file, no display", {"in.csv"}, false, 2, "", "nivor: a conversion needs"},
        {"three files", {"in.csv", "out.csv", "x"}, true, 2, "", "nivor: too many arguments\n"},
        {"unknown option", {"-x", "in.csv"}, true, 2, "", "nivor: Unknown option 'x'.\n"},
        {"unknown long option", {"--bogus"}, false, 2, "", "nivor: Unknown option 'bogus'.\n"},
        {"no arguments, no display", {}, false, 2, "", noDisplay},
    };
    for (const Row& row : rows) {
        std::map<std::string, std::string> env;
        if (row.display) {
            env["QT_QPA_PLATFORM"] = "offscreen";
        }
        const Outcome outcome = Run(row.arguments, env, std::chrono::seconds(30));
        ASSERT_TRUE(outcome.exited) << row.name;
        EXPECT_EQ(outcome.status, row.status) << row.name;
        EXPECT_EQ(outcome.output.rfind(row.output, 0), 0u) << row.name << ": " << outcome.output;
        EXPECT_EQ(outcome.output.empty(), row.output.empty()) << row.name;
        EXPECT_EQ(outcome.errors.rfind(row.errors, 0), 0u) << row.name << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors.empty(), row.errors.empty()) << row.name;
        if (row.status == 2 && row.errors != noDisplay) {
            EXPECT_NE(outcome.errors.find(usage), std::string::npos) << row.name;
        }
    }
    EXPECT_FALSE(fs::exists(File("astrolog/input.txt"))) << "no calculation";
    EXPECT_FALSE(fs::exists(File("config/nivor/Nivor.ini"))) << "no window";
}

// A DISPLAY whose X server is gone: one line and status 1, no abort and no
// core dump.
TEST_F(CommandLineTest, StaleDisplay_OneLineAndStatusOne) {
    UseFakeEngine(kTaurusChart);
    const Outcome outcome = Run({}, {{"DISPLAY", ":97"}}, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_EQ(outcome.errors, "nivor: cannot open the display :97; to convert a file without "
                              "one: nivor IN.csv OUT.csv\n");
}

// A file whose name starts with "-" is given as "./-name".
TEST_F(CommandLineTest, DashFileGivenWithItsFolder_IsConverted) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("-in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n");
    const Outcome outcome = Run({"./-in.csv", "out.csv"}, FakeEnv());
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(SplitLines(ReadBytes(File("out.csv"))).size(), 1u);
}

// With a display, the desktop program starts; it calculates once and waits.
TEST_F(CommandLineTest, NoArgumentsWithADisplay_StartsTheDesktopProgram) {
    UseFakeEngine(kTaurusChart);
    std::map<std::string, std::string> env = FakeEnv();
    env["QT_QPA_PLATFORM"] = "offscreen";
    const Outcome outcome = Run({}, env, std::chrono::seconds(60), File("astrolog/chart.txt"));
    EXPECT_FALSE(outcome.exited) << "the program ended: " << outcome.errors;
}

// A converter whatever the display: with a stale DISPLAY (no server there) or
// a platform name that Qt cannot load, the batch converts and ends with 0,
// and the settings file, window placement included, keeps its bytes. No Qt
// platform plugin is loaded (the dynamic loader's own log of the files it
// opens shows none).
TEST_F(CommandLineTest, AnyDisplay_ConvertsWithoutTouchingTheSettingsOrLoadingAPlatform) {
    UseFakeEngine(kTaurusChart);
    WriteBytes(File("in.csv"), "a,b,5/20/2024,12:00,6,93W21,45N05\r\n");
    const std::string settings = "[nivor]\r\nClientWidth=900\r\nClientHeight=500\r\n"
                                 "Top=120\r\nLeft=300\r\nFormat=1\r\n";
    WriteBytes(File("bin/Nivor.ini"), settings);
    const std::string row =
        "a,b,5/20/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Lun\xE6,\r\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
    };
    const std::vector<Case> cases = {
        {"stale DISPLAY", {{"DISPLAY", ":77"}}},
        {"unknown platform", {{"QT_QPA_PLATFORM", "no-such-platform"}, {"DISPLAY", ":77"}}},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}},
        {"Wayland named", {{"WAYLAND_DISPLAY", "wayland-77"}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> env = FakeEnv();
        env.insert(c.env.begin(), c.env.end());
        env["LD_DEBUG"] = "files";
        env["LD_DEBUG_OUTPUT"] = File("ld").string();
        fs::remove(File("out.csv"));
        const Outcome outcome = Run({"in.csv", "out.csv"}, env, std::chrono::seconds(30));
        ASSERT_TRUE(outcome.exited) << c.name;
        EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors, "") << c.name;
        EXPECT_EQ(ReadBytes(File("out.csv")), row) << c.name;
        EXPECT_EQ(ReadBytes(File("bin/Nivor.ini")), settings) << c.name;

        std::string loaded;
        for (const auto& entry : fs::directory_iterator(work_.Path())) {
            if (entry.path().filename().string().rfind("ld.", 0) == 0) {
                loaded += ReadBytes(entry.path());
                fs::remove(entry.path());
            }
        }
        EXPECT_NE(loaded.find("libQt6Core"), std::string::npos) << c.name << ": no loader log";
        // Qt's platform plugins (libqxcb.so, libqoffscreen.so, ...) live in
        // its plugins' platforms/ folder.
        EXPECT_EQ(loaded.find("/platforms/"), std::string::npos) << c.name;
        EXPECT_EQ(loaded.find("libqoffscreen"), std::string::npos) << c.name;
        EXPECT_EQ(loaded.find("libqxcb"), std::string::npos) << c.name;
    }
}

// With a display a bad batch is still a converter's failure: one line on
// standard error, status 1, no window left open.
TEST_F(CommandLineTest, BadFileWithADisplay_FailsOnStandardErrorWithoutAWindow) {
    UseFakeEngine(kTaurusChart);
    std::map<std::string, std::string> env = FakeEnv();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["DISPLAY"] = ":0";
    const Outcome outcome = Run({"missing.csv", "out.csv"}, env, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.exited) << "a window stayed open";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, "nivor: Cannot open file missing.csv: No such file or directory.\n");
    EXPECT_FALSE(fs::exists(File("bin/Nivor.ini")));
}

// Zone names through the real tz database and the bundled engine: each name
// gives the same Anno, Sol, Luna and Dies as the number that zone had then
// (daylight time in July, standard time in January, 5:30 east all year), and
// the output echoes the zone as given.
TEST_F(CommandLineTest, ZoneNames_ConvertLikeTheirNumbers) {
    if (!fs::exists(File("bin/astrolog.exe"))) {
        GTEST_SKIP() << "the bundled engine is not built";
    }
    const std::vector<std::string> records = {
        "summer,name,7/4/2024,11:30PM,America/Chicago,87W39,41N51",
        "summer,number,7/4/2024,11:30PM,5,87W39,41N51",
        "winter,name,1/15/2024,11:30PM,america/chicago,87W39,41N51",
        "winter,number,1/15/2024,11:30PM,6,87W39,41N51",
        "india,name,3/20/2024,9:00AM,Asia/Kolkata,77E13,28N37",
        "india,number,3/20/2024,9:00AM,-5:30,77E13,28N37",
    };
    std::string input;
    for (const std::string& record : records) {
        input += record + "\r\n";
    }
    WriteBytes(File("in.csv"), input);
    const Outcome outcome = Run({"in.csv", "out.csv"}, {{"TZ", "Europe/Berlin"}});

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
    const std::vector<std::string> lines = SplitLines(ReadBytes(File("out.csv")));
    ASSERT_EQ(lines.size(), records.size());
    // The parts after the seven echoed fields: "Anno,Sol,Luna,Dies,".
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].rfind(records[i] + ",", 0), 0u) << lines[i];
        parts.push_back(lines[i].substr(records[i].size() + 1));
    }
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        EXPECT_EQ(parts[i], parts[i + 1]) << records[i];
    }
    EXPECT_EQ(parts[0].substr(parts[0].size() - 6), "Jovis,");
    EXPECT_EQ(parts[2].substr(parts[2].size() - 5), "Lun\xE6,");
}

} // namespace
} // namespace nivor
