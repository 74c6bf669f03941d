// The batch over the real calculation and engine bridge, with the fake engine
// standing in for the astronomy: exact output bytes and the engine's outcomes.
#include "batch/run_batch.h"

#include "batch/calculation_batch_target.h"
#include "bridge/astrolog_job.h"
#include "testing/fake_engine.h"
#include "testing/recording_messages.h"
#include "calc/calculation_context.h"
#include "testing/fake_zone_rules.h"
#include "calc/thelemic_date.h"
#include "platform/error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nivor {
namespace {

using testing::InstallFakeEngine;
using testing::RecordingMessages;
using testing::ScopedEnv;
using testing::ScopedWorkFolder;

// The main window's road without its windows: pickers and place feed the
// calculation, which runs the engine through the bridge.
class CalculatingTarget : public BatchTarget {
public:
    void SetDate(DateTime value) override { date = value; }
    void SetTime(DateTime value) override { time = value; }
    void SetZone(const std::string& value) override { options.Zone = value; }
    void SetLongitude(const std::string& value) override { options.Longitude = value; }
    void SetLatitude(const std::string& value) override { options.Latitude = value; }
    std::string Longitude() const override { return options.Longitude; }
    std::string Latitude() const override { return options.Latitude; }
    std::string Zone() const override { return options.Zone; }
    void Calculate() override {
        AstrologBridge bridge(options, dateOrderSwitch, messages);
        CalculateThelemicDate(
            date, time, options, format,
            [&bridge](AstrologJob job, const ChartMoment& moment, const std::string& name) {
                bridge.RunAstrologJob(job, moment, name);
            },
            state);
    }
    const ThelemicDate& LastThelemicDate() const override { return state.LastThelemicDate; }

    DateTime date = 0, time = 0;
    OptionValues options; // fresh-start values: Degrees, "iv5" years
    FormatSettings format;
    std::string dateOrderSwitch = kMonthFirstSwitch;
    RecordingMessages messages;
    CalculationState state;
};

class BatchEngineTest : public ::testing::Test {
protected:
    BatchEngineTest() {
        InstallFakeEngine();
        Write("listing.txt", "Body  Locat. Ret. Lati. Rul.      House  Rul. Veloc.\r\n"
                             "Sun :  6Tau03   + 0:00' (-) [ 8th house] [X] +0.966\r\n"
                             "Moon: 17Tau22   + 1:02' (c) [ 8th house] [X] +12.51\r\n");
    }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScopedWorkFolder work_;
    ScopedEnv chart_{"NIVOR_FAKE_CHART", work_.File("listing.txt")};
    ScopedEnv log_{"NIVOR_FAKE_LOG", work_.File("engine.log")};
    ScopedEnv exit_{"NIVOR_FAKE_EXIT", std::nullopt};
    CalculatingTarget target_;
};

TEST_F(BatchEngineTest, GoodFile_GivesTheExactBytes) {
    Write("in.csv", "\"Smith, John\",first,5/20/2024,3:07PM,5,0W10,51N30\r\n"
                    "plain,second,5/21/2024,0:30,6,93W21,45N05\r\n");
    RunBatch("in.csv", "out.csv", target_, FormatSettings{}, 2024);

    EXPECT_EQ(
        Read("out.csv"),
        "\"Smith, John\",first,5/20/2024,3:07PM,5,0W10,51N30,v10, 6\xB0 Taurus,17\xB0 Taurus,"
        "Lun\xE6,\r\n"
        "plain,second,5/21/2024,0:30,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Martis,\r\n");
    const std::string log = Read("engine.log");
    EXPECT_NE(log.find("/qb 5 20 2024 3:07PM ST 5 0W10 51N30\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("/qb 5 21 2024 12:30AM ST 6 93W21 45N05\r\n"), std::string::npos) << log;
    EXPECT_TRUE(target_.messages.messages.empty());
}

// A non-zero exit code is told for the record, and the record is still
// written from what the engine left.
TEST_F(BatchEngineTest, EngineExitCode_IsToldAndTheBatchGoesOn) {
    ScopedEnv code("NIVOR_FAKE_EXIT", "3");
    Write("in.csv", "a,b,5/20/2024,12:00,6,93W21,45N05\r\nc,d,5/21/2024,12:00,6,93W21,45N05\r\n");
    RunBatch("in.csv", "out.csv", target_, FormatSettings{}, 2024);

    EXPECT_EQ(target_.messages.messages,
              (std::vector<std::string>{"Astrolog return code 3", "Astrolog return code 3"}));
    EXPECT_EQ(Read("out.csv"),
              "a,b,5/20/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Lun\xE6,\r\n"
              "c,d,5/21/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Martis,\r\n");
}

// A place text with a blank would add a switch to the engine's file; the
// bridge refuses it, which fails that record alone: its row is written with
// the fields echoed and empty parts, its reason told with its line.
TEST_F(BatchEngineTest, PlaceWithABlank_FailsThatRow) {
    CalculationContext context(FormatSettings{}, target_.messages);
    CalculationBatchTarget target(context);
    Write("in.csv",
          "a,b,5/20/2024,12:00,6,93W21,45N05\r\nc,d,5/21/2024,12:00,6,\"93W21 /s\",45N05\r\n");
    Write("out.csv", "old\r\n");
    const BatchSummary summary = RunBatch("in.csv", "out.csv", target, FormatSettings{}, 2024);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(target_.messages.errors,
              std::vector<std::string>{"in.csv:2: Invalid longitude: '93W21 /s'"});
    EXPECT_EQ(Read("out.csv"),
              "a,b,5/20/2024,12:00,6,93W21,45N05,v10, 6\xB0 Taurus,17\xB0 Taurus,Lun\xE6,\r\n"
              "c,d,5/21/2024,12:00,6,93W21 /s,45N05,,,,,\r\n");
    EXPECT_EQ(context.Options().Longitude, "93W21") << "the place is back";
}

// A file mixing numbers and names, through the calculation context's job runner
// (the window's road): each name gets its offset at the record's moment in
// "ST", the Daylight Time option notwithstanding; numbers pass as they are;
// the output echoes each zone as given. A skipped time fails its record.
TEST_F(BatchEngineTest, NumbersAndNames_GetTheirOffsetsAndEchoAsGiven) {
    const testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    CalculationContext context(FormatSettings{}, target_.messages);
    context.SetZoneRules(&rules);
    context.Options().DaylightTime = DaylightTime::Daylight;
    CalculationBatchTarget target(context);
    Write("in.csv", "a,summer,7/4/2024,12:00PM,America/Chicago,87W39,41N51\r\n"
                    "b,winter,1/15/2024,11:50PM,america/chicago,87W39,41N51\r\n"
                    "c,number,1/16/2024,0:10,6,87W39,41N51\r\n"
                    "d,twice,11/3/2024,1:30AM,America/Chicago,87W39,41N51\r\n"
                    "e,india,3/20/2024,9:00AM,Asia/Kolkata,77E13,28N37\r\n");
    RunBatch("in.csv", "out.csv", target, FormatSettings{}, 2024);

    EXPECT_EQ(Read("out.csv"),
              "a,summer,7/4/2024,12:00PM,America/Chicago,87W39,41N51,v10, 6\xB0 Taurus,"
              "17\xB0 Taurus,Jovis,\r\n"
              "b,winter,1/15/2024,11:50PM,america/chicago,87W39,41N51,v9, 6\xB0 Taurus,"
              "17\xB0 Taurus,Lun\xE6,\r\n"
              "c,number,1/16/2024,0:10,6,87W39,41N51,v9, 6\xB0 Taurus,17\xB0 Taurus,Martis,\r\n"
              "d,twice,11/3/2024,1:30AM,America/Chicago,87W39,41N51,v10, 6\xB0 Taurus,"
              "17\xB0 Taurus,Solis,\r\n"
              "e,india,3/20/2024,9:00AM,Asia/Kolkata,77E13,28N37,v10, 6\xB0 Taurus,"
              "17\xB0 Taurus,Mercurii,\r\n");
    const std::string log = Read("engine.log");
    for (const char* line :
         {"/qb 7 4 2024 12:00PM ST 5 87W39 41N51\r\n", "/qb 1 15 2024 11:50PM ST 6 87W39 41N51\r\n",
          "/qb 1 16 2024 12:10AM DT 6 87W39 41N51\r\n", "/qb 11 3 2024 1:30AM ST 5 87W39 41N51\r\n",
          "/qb 3 20 2024 9:00AM ST -5:30 77E13 28N37\r\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }

    Write("gap.csv", "a,ok,3/9/2024,2:30AM,America/Chicago,87W39,41N51\r\n"
                     "b,skipped,3/10/2024,2:30AM,America/Chicago,87W39,41N51\r\n");
    const BatchSummary gap = RunBatch("gap.csv", "gap-out.csv", target, FormatSettings{}, 2024);
    EXPECT_EQ(gap.failed, 1u);
    EXPECT_EQ(target_.messages.errors,
              std::vector<std::string>{"gap.csv:2: 2:30 AM does not exist in America/Chicago on "
                                       "3/10/2024 (the clocks go forward)"});
    EXPECT_EQ(SplitLines(Read("gap-out.csv")).at(1),
              "b,skipped,3/10/2024,2:30AM,America/Chicago,87W39,41N51,,,,,");
}

} // namespace
} // namespace nivor
