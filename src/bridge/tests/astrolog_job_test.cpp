#include "testing/files.h"
#include "bridge/astrolog_job.h"

#include "testing/fake_engine.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/text_file.h"
#include "testing/recording_messages.h"

#include "bridge/tests/afternoon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

using testing::Afternoon;
using testing::InstallFakeEngine;
using testing::RecordingMessages;
using testing::ScopedEnv;
using testing::ScopedWorkFolder;



std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type pos; (pos = text.find('\n', start)) != std::string::npos;) {
        lines.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return lines;
}


// The options in the engine's set forms ("=" on, "_" off), never toggles.
const char* const kObjects = "_R Chir\n_R Cere\n_R Pall\n_R Juno\n_R Vest\n_R Lili\n";
// The settings every file pins against the engine's own settings file.
const char* const kPins = "_k\n_h\n_sr\n=sz\n-Ys 0\n_YV\n_Yr\n_Yh\n_YT\n-x 1\n_3\n_9\n_f\n"
                          ":d 48\n-YRZ 0 0 0 0\n_R Sun Moo\n";

TEST(SwitchFileTest, LinesOfEachJob) {
    struct Case {
        const char* name;
        AstrologJob job;
        std::string outputName;
        HouseSystem houseSystem;
        Zodiac zodiac;
        DaylightTime time;
        std::string dateOrder;
        std::uint16_t hour, minute;
        const char* meridiem;
        std::string expected; // one "\n" after each line
    };
    const std::string head = "@0102  ; Astrolog chart info.\n";
    const std::string r = kObjects;
    const std::string p = kPins;
    const std::string chartListing = "=v\n_w\n_g\n_a\n_Z\n_Zd\n_j\n";
    const Case cases[] = {
        {"chart, month first, tropical", AstrologJob::Chart, "", HouseSystem::Placidus,
         Zodiac::Tropical, DaylightTime::Standard, "_Yd", 3, 7, "PM",
         head + "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\n/os chart.txt\n_Yd\n" + r + p +
             chartListing + "/c 0\n_s\n"},
        {"chart, day first, house 13, sidereal, daylight", AstrologJob::Chart, "",
         HouseSystem::None, Zodiac::Sidereal, DaylightTime::Daylight, "=Yd", 3, 7, "PM",
         head + "/qb 5 21 2024 3:07PM DT 6 93W21 45N05\n/os chart.txt\n=Yd\n" + r + p +
             chartListing + "/c 13\n=s\n"},
        {"text wheel, day first, minute padded", AstrologJob::Wheel, "", HouseSystem::Placidus,
         Zodiac::Tropical, DaylightTime::Standard, "=Yd", 10, 5, "AM",
         head + "/qb 5 21 2024 10:05AM ST 6 93W21 45N05\n/os wheel.txt\n=Yd\n" + r + p +
             "_v\n_g\n_a\n_Z\n_Zd\n_j\n/c 0\n_s\n=w 10\n"},
        {"picture, sidereal: a run of its own, text output to wheel.txt", AstrologJob::Picture, "",
         HouseSystem::Meridian, Zodiac::Sidereal, DaylightTime::Standard, "_Yd", 3, 7, "PM",
         head + "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\n/os wheel.txt\n_Yd\n" + r + p +
             chartListing + "=XM0\n/Xo chart.wmf\n/c 4\n=s\n"},
        {"aspects, month first, midnight", AstrologJob::Aspects, "", HouseSystem::Equal,
         Zodiac::Tropical, DaylightTime::Standard, "_Yd", 12, 0, "AM",
         head + "/qb 5 21 2024 12:00AM ST 6 93W21 45N05\n/os aspects.txt\n_Yd\n/c 2\n_s\n" + p +
             "_v\n_w\n_Zd\n=a0\n=g0\n=j0\n" + r + "=Z\n"},
        {"rise and set, day first, no house or zodiac lines", AstrologJob::RiseSet, "risesetn.txt",
         HouseSystem::None, Zodiac::Sidereal, DaylightTime::Standard, "=Yd", 3, 7, "PM",
         head + "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\n/os risesetn.txt\n" + r + p +
             "_v\n_w\n_g\n_a\n_Z\n_j\n=Zd\n=Yd\n"},
        {"rise and set, month first", AstrologJob::RiseSet, "riseset.txt", HouseSystem::Placidus,
         Zodiac::Tropical, DaylightTime::Standard, "_Yd", 3, 7, "PM",
         head + "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\n/os riseset.txt\n" + r + p +
             "_v\n_w\n_g\n_a\n_Z\n_j\n=Zd\n_Yd\n"},
    };
    for (const Case& c : cases) {
        OptionValues options;
        options.HouseSystem = c.houseSystem;
        options.Zodiac = c.zodiac;
        options.DaylightTime = c.time;
        ChartMoment moment = Afternoon();
        moment.Hour = c.hour;
        moment.Minute = c.minute;
        moment.Meridiem = c.meridiem;
        EXPECT_EQ(SwitchFileLines(c.job, moment, c.outputName, options, c.dateOrder),
                  Split(c.expected))
            << c.name;
    }
}

// Blanks at either end cannot add a switch and are dropped; an inner blank, a
// control byte or an empty text is refused with the text as given.
TEST(SwitchFileTest, PlaceTextThatWouldShiftOrAddSwitchesIsRefused) {
    struct Case {
        std::string value;
        bool valid;
    };
    const Case cases[] = {
        {"93W21", true},
        {"-5.5", true},
        {"93\xB0W21", true},
        {"", false},
        {"93W21 /os ../x", false},
        {" 6", true},
        {"6\t", true},
        {"45N05\r", false},
        {"6\x01", false},
        {"\x1F", false},
        {"\x7F", false},
        {" \t ", false},
        {"6 6", false},
        {"\t6 6 ", false},
    };
    struct Field {
        std::string ChartMoment::*member;
        const char* message;
    };
    const Field fields[] = {{&ChartMoment::Longitude, "Invalid longitude: '%s'"},
                            {&ChartMoment::Latitude, "Invalid latitude: '%s'"},
                            {&ChartMoment::Zone, "Invalid time zone: '%s'"}};
    for (const Field& field : fields) {
        for (const Case& c : cases) {
            ChartMoment moment = Afternoon();
            moment.*field.member = c.value;
            try {
                const std::vector<std::string> lines =
                    SwitchFileLines(AstrologJob::Chart, moment, "", OptionValues(), "");
                EXPECT_TRUE(c.valid) << field.message << " " << c.value;
                EXPECT_EQ(lines[1].find("  "), std::string::npos) << lines[1];
                EXPECT_EQ(lines[1].find('\t'), std::string::npos) << lines[1];
            } catch (const Error& e) {
                EXPECT_FALSE(c.valid) << e.what();
                EXPECT_EQ(std::string(e.what()), FormatMessage(field.message, c.value));
            }
        }
    }
}

TEST(SwitchFileTest, OutputNames) {
    EXPECT_EQ(JobOutputName(AstrologJob::Chart, "x"), "chart.txt");
    EXPECT_EQ(JobOutputName(AstrologJob::Wheel, "x"), "wheel.txt");
    EXPECT_EQ(JobOutputName(AstrologJob::Aspects, "x"), "aspects.txt");
    EXPECT_EQ(JobOutputName(AstrologJob::RiseSet, "riseset.txt"), "riseset.txt");
    EXPECT_EQ(JobOutputName(AstrologJob::Picture, "x"), "wheel.txt");
}

const AstrologJob kAllJobs[] = {AstrologJob::Chart, AstrologJob::Wheel, AstrologJob::Aspects,
                                AstrologJob::RiseSet, AstrologJob::Picture};

// A line of the engine's settings file (astrolog.as) that would change what is
// read back, and the line of every switch file that undoes it. The engine
// reads its settings file first, so the switch file's line wins.
TEST(SwitchFileTest, EverySettingThatChangesTheListingsIsPinned) {
    const std::pair<const char*, const char*> cases[] = {
        {"-sd", "=sz"},
        {"-sh", "=sz"},
        {"=k", "_k"},
        {"-h", "_h"},
        {"=sr", "_sr"},
        {"-Ys 10", "-Ys 0"},
        {"=YV", "_YV"},
        {"=Yr", "_Yr"},
        {"=Yh", "_Yh"},
        {"=YT", "_YT"},
        {"=R Sun Moo", "_R Sun Moo"},
        {"-YRZ 1 1 1 1", "-YRZ 0 0 0 0"},
        {":d 4", ":d 48"},
        {"-x 5", "-x 1"},
        {"=3", "_3"},
        {"=9", "_9"},
        {"=f", "_f"},
        {"=R Chir", "_R Chir"},
    };
    for (const AstrologJob job : kAllJobs) {
        const std::vector<std::string> lines =
            SwitchFileLines(job, Afternoon(), "riseset.txt", OptionValues(), "_Yd");
        for (const auto& [setting, pin] : cases) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), pin), lines.end())
                << static_cast<int>(job) << ": " << setting << " needs " << pin;
        }
    }
}

// "=w" or "=a" in the settings file would put another listing where the job's
// own should be, and "=Zd" would make a toggling "/Zd" turn the rise and set
// search off: each job sets its own listing and clears the others, and no
// flag is ever toggled (only switches that take values lead with "-" or "/").
TEST(SwitchFileTest, EachJobSetsItsListingAndTogglesNothing) {
    const std::pair<AstrologJob, std::vector<std::string>> cases[] = {
        {AstrologJob::Chart, {"=v", "_w", "_a", "_Zd"}},
        {AstrologJob::Picture, {"=v", "_w", "=XM0"}},
        {AstrologJob::Wheel, {"_v", "=w 10", "_a"}},
        {AstrologJob::Aspects, {"_v", "_w", "=a0", "=g0", "=j0", "=Z"}},
        {AstrologJob::RiseSet, {"_v", "_w", "_a", "=Zd"}},
    };
    const std::vector<std::string> valueSwitches = {"/qb", "/os", "/c", "/Xo", "-Ys", "-x", "-YRZ"};
    for (const auto& [job, wanted] : cases) {
        const std::vector<std::string> lines =
            SwitchFileLines(job, Afternoon(), "riseset.txt", OptionValues(), "_Yd");
        for (const std::string& line : wanted) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                << static_cast<int>(job) << ": " << line;
        }
        for (const std::string& line : lines) {
            if (!line.empty() && (line[0] == '-' || line[0] == '/')) {
                const std::string name = line.substr(0, line.find(' '));
                EXPECT_NE(std::find(valueSwitches.begin(), valueSwitches.end(), name),
                          valueSwitches.end())
                    << static_cast<int>(job) << ": toggle " << line;
            }
        }
    }
}

// The bundled engine takes every file the bridge writes.
TEST(SwitchFileTest, BundledEngineAcceptsEveryJobsFile) {
    const char* bin = std::getenv("NIVOR_BIN_DIR");
    const std::string engine = std::string(bin != nullptr ? bin : "") + "/astrolog.exe";
    if (::access(engine.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no bundled engine at " << engine;
    }
    ScopedWorkFolder work;
    for (const AstrologJob job : kAllJobs) {
        for (const char* dateOrder : {"_Yd", "=Yd"}) {
            OptionValues options;
            options.Zodiac = Zodiac::Sidereal;
            WriteTextLines("astrolog/input.txt",
                           SwitchFileLines(job, Afternoon(), "riseset.txt", options, dateOrder));
            const std::string command =
                "cd astrolog && '" + engine + "' -i input.txt >/dev/null 2>engine.err";
            EXPECT_EQ(std::system(command.c_str()), 0)
                << static_cast<int>(job) << ": " << ReadBytes("astrolog/engine.err");
        }
    }
    EXPECT_NE(ReadBytes("astrolog/wheel.txt").find("Sun"), std::string::npos);
    EXPECT_FALSE(ReadBytes("astrolog/chart.wmf").empty());
}

class AstrologRunTest : public ::testing::Test {
protected:
    ScopedWorkFolder work;
    OptionValues options;
    std::string dateOrder = kMonthFirstSwitch;
    RecordingMessages messages;
    AstrologBridge bridge{options, dateOrder, messages};
};

TEST_F(AstrologRunTest, WritesTheSwitchFileAndReadsOptionsAfresh) {
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    EXPECT_EQ(ReadBytes("astrolog/input.txt"),
              "@0102  ; Astrolog chart info.\r\n/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n"
              "/os chart.txt\r\n_Yd\r\n_R Chir\r\n_R Cere\r\n_R Pall\r\n_R Juno\r\n"
              "_R Vest\r\n_R Lili\r\n_k\r\n_h\r\n_sr\r\n=sz\r\n-Ys 0\r\n_YV\r\n"
              "_Yr\r\n_Yh\r\n_YT\r\n-x 1\r\n_3\r\n_9\r\n_f\r\n:d 48\r\n"
              "-YRZ 0 0 0 0\r\n_R Sun Moo\r\n=v\r\n_w\r\n_g\r\n_a\r\n_Z\r\n_Zd\r\n"
              "_j\r\n/c 0\r\n_s\r\n");

    options.Zodiac = Zodiac::Sidereal;
    dateOrder = "=Yd";
    bridge.RunAstrologJob(AstrologJob::RiseSet, Afternoon(), "riseset.txt");
    const std::string written = ReadBytes("astrolog/input.txt");
    EXPECT_NE(written.find("/os riseset.txt\r\n"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 10), "=Zd\r\n=Yd\r\n");
    EXPECT_TRUE(messages.messages.empty()) << "no engine: nothing shown";
}

TEST_F(AstrologRunTest, LauncherPifIsPreferredAndLookedForAtEveryRun) {
    const std::string log = work.File("engine.log");
    ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
    EXPECT_EQ(AstrologCommandLine(), "astrolog.exe -i input.txt");
    InstallFakeEngine("astrolog.exe");
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    InstallFakeEngine("astrolog.exe.pif");
    EXPECT_EQ(AstrologCommandLine(), "astrolog.exe.pif -i input.txt");
    bridge.RunAstrologJob(AstrologJob::Wheel, Afternoon());

    std::vector<std::string> launches;
    for (const std::string& line : Split(ReadBytes(log))) {
        if (line.rfind("astrolog", 0) == 0) {
            launches.push_back(line);
        }
    }
    EXPECT_EQ(launches, (std::vector<std::string>{"astrolog.exe -i input.txt",
                                                  "astrolog.exe.pif -i input.txt"}));
    EXPECT_NE(ReadBytes(log).find("/os wheel.txt\r\n"), std::string::npos)
        << "the engine finds its switch file in astrolog/";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AstrologRunTest, NonZeroExitCodeIsShownAndTheListingStays) {
    WriteBytes("listing.txt", "Sun  ...\r\n");
    InstallFakeEngine();
    ScopedEnv chart("NIVOR_FAKE_CHART", work.File("listing.txt"));
    ScopedEnv code("NIVOR_FAKE_EXIT", "3");
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Astrolog return code 3"});
    EXPECT_EQ(ReadBytes("astrolog/chart.txt"), "Sun  ...\r\n");
    EXPECT_TRUE(messages.errors.empty());
}

// The engine's first line on standard error follows the exit code, cut to
// 200 bytes.
TEST_F(AstrologRunTest, NonZeroExitCodeShowsTheEnginesReason) {
    InstallFakeEngine();
    ScopedEnv code("NIVOR_FAKE_EXIT", "1");
    ScopedEnv reason("NIVOR_FAKE_STDERR", "bad longitude '93X16'");
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    ScopedEnv longReason("NIVOR_FAKE_STDERR", std::string(300, 'x'));
    bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Astrolog return code 1: bad longitude '93X16'",
                                        "Astrolog return code 1: " + std::string(200, 'x')}));
}

// An engine that does not end is killed after the time limit (shortened here)
// and the command fails.
TEST_F(AstrologRunTest, HangingEngineIsKilledAfterTheTimeLimit) {
    InstallFakeEngine();
    ScopedEnv sleep("NIVOR_FAKE_SLEEP", "30");
    SetEngineTimeLimit(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    try {
        bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Astrolog did not finish within 1 seconds");
    }
    SetEngineTimeLimit(std::chrono::milliseconds(60'000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(messages.messages.empty());
}

// A launcher in the current folder runs only when it is a regular file of the
// user (or root) that no one else may write.
TEST_F(AstrologRunTest, LauncherRunsOnlyWhenOwnedAndPrivate) {
    std::filesystem::copy_file(testing::FakeEngineScript(), "astrolog.exe.pif");
    struct Case {
        std::filesystem::perms mode;
        const char* reason;
    };
    const Case cases[] = {
        {std::filesystem::perms(0755), ""},
        {std::filesystem::perms(0700), ""},
        {std::filesystem::perms(0775), "astrolog.exe.pif is ignored: others may write to it"},
        {std::filesystem::perms(0757), "astrolog.exe.pif is ignored: others may write to it"},
    };
    for (const Case& c : cases) {
        std::filesystem::permissions("astrolog.exe.pif", c.mode);
        std::string reason = "unset";
        const std::string command = AstrologCommandLine(&reason);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(command,
                  std::string(*c.reason ? "astrolog.exe" : "astrolog.exe.pif") + " -i input.txt");
    }
    std::filesystem::remove("astrolog.exe.pif");
    std::filesystem::create_directory("astrolog.exe.pif");
    std::string reason;
    EXPECT_EQ(AstrologCommandLine(&reason), "astrolog.exe -i input.txt");
    EXPECT_EQ(reason, "astrolog.exe.pif is ignored: it is not a regular file");
    if (::geteuid() == 0) {
        // Another user's file: root can make one.
        std::filesystem::remove("astrolog.exe.pif");
        std::filesystem::copy_file(testing::FakeEngineScript(), "astrolog.exe.pif");
        ASSERT_EQ(::chown("astrolog.exe.pif", 12345, 12345), 0);
        EXPECT_EQ(AstrologCommandLine(&reason), "astrolog.exe -i input.txt");
        EXPECT_EQ(reason, "astrolog.exe.pif is ignored: it belongs to another user");
    }
}

// The fake engine itself, as the window tests use it: listings named in the
// switch file come from NIVOR_FAKE_DIR.
TEST_F(AstrologRunTest, FakeEngineWritesTheListingsTheSwitchFileNames) {
    std::filesystem::create_directory("fixtures");
    for (const char* name : {"riseset.txt", "wheel.txt", "chart.wmf", "aspects.txt"}) {
        WriteBytes(std::string("fixtures/") + name, name);
    }
    InstallFakeEngine();
    ScopedEnv dir("NIVOR_FAKE_DIR", work.File("fixtures"));
    bridge.RunAstrologJob(AstrologJob::RiseSet, Afternoon(), "riseset.txt");
    bridge.RunAstrologJob(AstrologJob::Picture, Afternoon());
    bridge.RunAstrologJob(AstrologJob::Wheel, Afternoon());
    bridge.RunAstrologJob(AstrologJob::RiseSet, Afternoon(), "risesetn.txt");
    EXPECT_EQ(ReadBytes("astrolog/riseset.txt"), "riseset.txt");
    EXPECT_EQ(ReadBytes("astrolog/wheel.txt"), "wheel.txt");
    EXPECT_EQ(ReadBytes("astrolog/chart.wmf"), "chart.wmf");
    EXPECT_FALSE(std::filesystem::exists("astrolog/risesetn.txt")) << "no such fixture";
    EXPECT_FALSE(std::filesystem::exists("astrolog/aspects.txt")) << "no aspects run";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AstrologRunTest, UnwritableSwitchFileEndsTheRunBeforeTheEngineStarts) {
    const std::string log = work.File("engine.log");
    ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
    InstallFakeEngine();
    auto expectCannotCreate = [&](const std::string& reason) {
        try {
            bridge.RunAstrologJob(AstrologJob::Chart, Afternoon());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file astrolog/input.txt: " + reason);
        }
    };
    // The switch file's name is taken by a folder.
    std::filesystem::create_directory("astrolog/input.txt");
    expectCannotCreate("File exists");
    // The engine's folder is a plain file.
    std::filesystem::remove_all("astrolog");
    WriteBytes("astrolog", "");
    expectCannotCreate("it is no real folder");

    EXPECT_FALSE(std::filesystem::exists(log)) << "the engine did not start";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AstrologRunTest, RefusedPlaceWritesNothing) {
    InstallFakeEngine();
    const std::string log = work.File("engine.log");
    ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
    WriteBytes("astrolog/input.txt", "earlier");
    ChartMoment moment = Afternoon();
    moment.Longitude = "93W21 /os ../x";
    EXPECT_THROW(bridge.RunAstrologJob(AstrologJob::Chart, moment), Error);
    EXPECT_EQ(ReadBytes("astrolog/input.txt"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(log));
}

} // namespace
} // namespace nivor
