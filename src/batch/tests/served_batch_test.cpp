// The batch over a serving engine: the same rows, byte for byte, as over the
// file interface, and a serving engine's faults failing only their own rows.
#include "batch/calculation_batch_target.h"
#include "batch/run_batch.h"
#include "bridge/engine_files.h"
#include "bridge/serving_engine.h"
#include "calc/calculation_context.h"
#include "platform/text_file.h"
#include "testing/fake_engine.h"
#include "testing/files.h"
#include "testing/recording_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace nivor {
namespace {

namespace fs = std::filesystem;
using testing::InstallEngineCopy;
using testing::ReadBytes;
using testing::RecordingMessages;
using testing::ScopedWorkFolder;

constexpr int kCurrentYear = 2024;

std::string RealEngine() {
    const char* bin = std::getenv("NIVOR_BIN_DIR");
    return std::string(bin != nullptr ? bin : ".") + "/astrolog.exe";
}

// One batch over `place`: the output's bytes, with every message told.
struct BatchRun {
    std::string output;
    std::vector<std::string> told;
    BatchSummary summary;
};

BatchRun RunOver(const EnginePlace& place, const std::string& input, bool everyListing,
                 const BatchProgress& progress = {}) {
    RecordingMessages messages;
    CalculationContext context(FormatSettings{}, messages);
    context.SetEnginePlace(place);
    context.Options().WheelChart = everyListing;
    context.Options().AspectCharts = everyListing;
    CalculationBatchTarget target(context);
    BatchRun run;
    run.summary = RunBatch(input, "out.csv", target, FormatSettings{}, kCurrentYear, progress);
    run.output = ReadBytes("out.csv");
    run.told = messages.messages;
    run.told.insert(run.told.end(), messages.errors.begin(), messages.errors.end());
    return run;
}

// The shipped example and rows the engine refuses, through the real engine
// once as a serving process and once with a switch file per run: the same
// output bytes, the same messages, and the same listings and picture left for
// the output and chart windows.
TEST(ServedBatch, SameBytesAsTheFileInterface) {
    ScopedWorkFolder work;
    InstallEngineCopy(RealEngine(), "astrolog.exe");
    const char* source = std::getenv("NIVOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::string input = ReadBytes(std::string(source) + "/examples/moments.csv");
    input += "refused,longitude,2024-05-21,15:07,6,93X16,45N05\r\n"
             "refused,zone,2024-05-21,15:07,99,93W16,45N05\r\n"
             "Polar,Tromso,2019-06-21,12:00,-1,18E57,69N39\r\n";
    std::ofstream("in.csv", std::ios::binary) << input;

    for (const bool everyListing : {false, true}) {
        SCOPED_TRACE(everyListing ? "with wheel and aspects" : "chart only");
        std::shared_ptr<ServingEngine> serving =
            ServingEngine::Start("astrolog.exe", std::chrono::seconds(20));
        ASSERT_TRUE(serving) << "the bundled engine did not answer the handshake";
        const EnginePlace served("", "", serving);
        const EnginePlace folder("astrolog");

        fs::remove_all("astrolog");
        fs::create_directory("astrolog");
        const BatchRun overPipe = RunOver(served, "in.csv", everyListing);
        // Nothing of the served batch was written in any folder.
        EXPECT_TRUE(fs::is_empty("astrolog"));
        const BatchRun overFiles = RunOver(folder, "in.csv", everyListing);
        EXPECT_EQ(overPipe.output, overFiles.output);
        EXPECT_EQ(overPipe.told, overFiles.told);
        EXPECT_EQ(overPipe.summary.failed, 2u);
        for (const char* name :
             {"chart.txt", "wheel.txt", "aspects.txt", "chart.wmf", "riseset.txt"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ReadEngineFile(served, name, 1 << 24, "%s"),
                      ReadEngineFile(folder, name, 1 << 24, "%s"));
        }
    }
}

std::string FakeServingEngine() {
    return std::string(NIVOR_FAKE_SERVING_ENGINE);
}

// Whether the process `pid` has ended (a zombie not yet reaped counts).
bool Gone(int pid) {
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

// Every way a serving engine can fail fails its own row, with a message,
// and the rows after it are computed by a fresh engine.
TEST(ServedBatch, EachFaultFailsOnlyItsOwnRow) {
    ScopedWorkFolder work;
    const std::chrono::milliseconds before = EngineTimeLimit();
    SetEngineTimeLimit(std::chrono::milliseconds(1500));
    struct Row {
        const char* zone;
        const char* told; // empty: the row is computed
    };
    const Row rows[] = {
        {"6", ""},
        {"crash", "in.csv:2: Astrolog return code 139"},
        {"6", ""},
        {"hang", "in.csv:4: Astrolog did not finish within 2 seconds"},
        {"6", ""},
        {"garbage", "in.csv:6: The engine's answer could not be read: 'garbage'."},
        {"6", ""},
        {"refuse", "in.csv:8: Astrolog return code 1: astrolog.exe: refused"},
        {"quit", "in.csv:9: Astrolog return code 3"},
        {"6", ""},
        {"6", ""}, // killed from outside before this row
        {"6", ""},
    };
    std::string input;
    for (const Row& row : rows) {
        input += std::string("r,p,2024-05-21,15:07,") + row.zone + ",93W21,45N05\r\n";
    }
    std::ofstream("in.csv", std::ios::binary) << input;

    std::shared_ptr<ServingEngine> serving =
        ServingEngine::Start(FakeServingEngine(), std::chrono::seconds(20));
    ASSERT_TRUE(serving);
    const BatchRun run =
        RunOver(EnginePlace("", "", serving), "in.csv", false, [&](std::size_t done, std::size_t) {
            if (done == 10) {
                const int pid = serving->ProcessId();
                ::kill(pid, SIGKILL);
                while (!Gone(pid)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            return true;
        });
    SetEngineTimeLimit(before);

    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_EQ(lines.size(), std::size(rows));
    std::vector<std::string> expectedTold;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i + 1);
        const bool computed = std::string(rows[i].told).empty();
        EXPECT_EQ(lines[i].find("1\xB0 Gemini,17\xB0 Taurus,Martis,") != std::string::npos,
                  computed)
            << lines[i];
        if (!computed) {
            expectedTold.push_back(rows[i].told);
        }
    }
    // Messages and row errors are told apart; here only what was told counts.
    std::vector<std::string> told = run.told;
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, expectedTold);
    EXPECT_EQ(run.summary.failed, expectedTold.size());
}

} // namespace
} // namespace nivor
