#include "batch/run_batch.h"

#include "platform/comma_text.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace nivor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kCurrentYear = 2024;

// Stands in for the main window: keeps what the batch sets, logs every call
// in order, and answers Calculate with parts made from the moment and place.
class RecordingTarget : public BatchTarget {
public:
    std::vector<std::string> log;
    std::string date = "none", time = "none";
    std::string zone = "6", longitude = "93W21", latitude = "45N05";
    std::function<void()> onCalculate; // may raise, as a failing Calculate does
    ThelemicDate parts;

    void SetDate(DateTime value) override {
        const DateParts d = DecodeDate(value);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
        date = text;
        log.push_back("date " + date);
    }
    void SetTime(DateTime value) override {
        const TimeParts t = DecodeTime(value);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        time = text;
        log.push_back("time " + time);
    }
    void SetZone(const std::string& value) override {
        zone = value;
        log.push_back("zone " + value);
    }
    void SetLongitude(const std::string& value) override {
        longitude = value;
        log.push_back("long " + value);
    }
    void SetLatitude(const std::string& value) override {
        latitude = value;
        log.push_back("lat " + value);
    }
    std::string Longitude() const override { return longitude; }
    std::string Latitude() const override { return latitude; }
    std::string Zone() const override { return zone; }
    void Calculate() override {
        log.push_back("calculate");
        if (onCalculate) {
            onCalculate();
        }
        // Degree sign 0xB0 and the "ae" of Lunae 0xE6, as the engine's road gives them.
        parts.Anno = "Vx";
        parts.Sol = " 1\xB0 Gemini";
        parts.Luna = "14\xB0 " + latitude;
        parts.Dies = date == "2024-05-20" ? "Lun\xE6" : "Martis";
    }
    const ThelemicDate& LastThelemicDate() const override { return parts; }
    void RecordFailed(const std::string& file, std::size_t line,
                      const std::string& text) override {
        failures.push_back(fs::path(file).filename().string() + ":" + std::to_string(line) +
                           ": " + text);
    }
    void Note(const std::string& file, std::size_t line, const std::string& text) override {
        notes.push_back(fs::path(file).filename().string() + ":" + std::to_string(line) + ": " +
                        text);
    }
    std::vector<std::string> failures;
    std::vector<std::string> notes;

    std::string State() const {
        return date + " " + time + " " + zone + " " + longitude + " " + latitude;
    }
};

class RunBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("nivor_batch_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void Run(const std::string& in, const std::string& out) {
        RunBatch(Path(in), Path(out), target_, FormatSettings{}, kCurrentYear);
    }

    // The message of the Error that a run raises ("" when it succeeds).
    std::string RunFailing(const std::string& in, const std::string& out) {
        try {
            Run(in, out);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir_;
    RecordingTarget target_;
};

TEST_F(RunBatchTest, GoodFile_WritesEveryRecordAndRestoresThePlace) {
    Write("in.csv", "Ann,first,5/20/2024,3:07PM,5,0W10,51N30\r\n"
                    "  Bob , second ,  5/21/24 , 23:59:30 ,-1,2E21,48N52,extra,more,\n"
                    "Cy,,05/21/2024,0:00,0,0E00,0N00");
    Run("in.csv", "out.csv");

    EXPECT_EQ(Read("out.csv"),
              "Ann,first,5/20/2024,3:07PM,5,0W10,51N30,Vx, 1\xB0 Gemini,14\xB0 51N30,Lun\xE6,\r\n"
              "Bob,second,5/21/24,23:59:30,-1,2E21,48N52,Vx, 1\xB0 Gemini,14\xB0 48N52,Martis,\r\n"
              "Cy,,05/21/2024,0:00,0,0E00,0N00,Vx, 1\xB0 Gemini,14\xB0 0N00,Martis,\r\n");
    // Zone, Longitude and Latitude are back; the pickers keep the last record's values.
    EXPECT_EQ(target_.State(), "2024-05-21 00:00:00 6 93W21 45N05");
    const std::vector<std::string> firstRecord = {"date 2024-05-20", "time 15:07:00", "zone 5",
                                                  "long 0W10",       "lat 51N30",     "calculate"};
    ASSERT_EQ(target_.log.size(), 3u * 6u + 3u);
    EXPECT_EQ(std::vector<std::string>(target_.log.begin(), target_.log.begin() + 6), firstRecord);
    EXPECT_EQ(target_.log[18], "zone 6");
    EXPECT_EQ(target_.log[19], "long 93W21");
    EXPECT_EQ(target_.log[20], "lat 45N05");
}

TEST_F(RunBatchTest, FirstAndLastDatesTheEngineComputes_AreCalculated) {
    Write("in.csv", "a,b,3/20/1904,0:00,6,93W21,45N05\r\nc,d,12/31/2999,23:59,6,93W21,45N05\r\n");
    Run("in.csv", "out.csv");
    EXPECT_EQ(std::count(target_.log.begin(), target_.log.end(), "calculate"), 2);
    EXPECT_EQ(target_.date, "2999-12-31");
}

TEST_F(RunBatchTest, Progress_IsToldBeforeEachRecordAndMayStopTheRun) {
    Write("in.csv", "a,,5/20/2024,1:00,5,0W10,51N30\r\n"
                    "b,,5/21/2024,2:00,5,0W10,51N30\r\n");
    Write("out.csv", "old content\r\n");
    struct Case {
        const char* name;
        std::size_t stopAt; // the call that answers false; past the last: none
        std::vector<std::string> calls;
        bool written;
    };
    const Case cases[] = {
        {"to the end", 9, {"0/2", "1/2", "2/2"}, true},
        {"before the first record", 0, {"0/2"}, false},
        {"after the first record", 1, {"0/2", "1/2"}, false},
        {"after the last record", 2, {"0/2", "1/2", "2/2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("out.csv", "old content\r\n");
        target_ = RecordingTarget{};
        std::vector<std::string> calls;
        const bool written =
            RunBatch(Path("in.csv"), Path("out.csv"), target_, FormatSettings{}, kCurrentYear,
                     [&](std::size_t done, std::size_t count) {
                         calls.push_back(std::to_string(done) + "/" + std::to_string(count));
                         return calls.size() - 1 != c.stopAt;
                     })
                .written;
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(Read("out.csv").substr(0, 1), c.written ? "a" : "o");
        EXPECT_EQ(target_.Longitude() + " " + target_.Latitude(), "93W21 45N05");
    }
}

TEST_F(RunBatchTest, EmptyInput_GivesZeroByteOutput) {
    Write("in.csv", "");
    Write("out.csv", "old content\r\n");
    Run("in.csv", "out.csv");
    EXPECT_TRUE(fs::exists(Path("out.csv")));
    EXPECT_EQ(Read("out.csv"), "");
    EXPECT_EQ(target_.State(), "none none 6 93W21 45N05");
}

TEST_F(RunBatchTest, SameFileAsInputAndOutput_IsReplacedByTheOutput) {
    Write("data.csv", "a,b,1/2/2030,12:00,6,93W21,45N05\r\n");
    Run("data.csv", "data.csv");
    EXPECT_EQ(Read("data.csv"),
              "a,b,1/2/2030,12:00,6,93W21,45N05,Vx, 1\xB0 Gemini,14\xB0 45N05,Martis,\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file is left beside the output";
}

// An unquoted time with a blank before its marker is two fields: the time is
// read as a 24-hour time and every later field moves one place on.
TEST_F(RunBatchTest, BlankBeforeTimeMarker_ShiftsTheFields) {
    Write("in.csv", "a,b,1/2/98,12:00 AM,6,93W21,45N05\r\n");
    Run("in.csv", "out.csv");
    EXPECT_EQ(Read("out.csv"),
              "a,b,1/2/98,12:00,AM,6,93W21,Vx, 1\xB0 Gemini,14\xB0 93W21,Martis,\r\n");
    EXPECT_EQ(target_.State(), "2098-01-02 12:00:00 6 93W21 45N05");
}

// Every value is written exactly as held, blanks, quotes and control bytes
// included; only a value holding a comma is quoted (inner quotes doubled),
// since its comma would shift the later columns.
TEST_F(RunBatchTest, OnlyAValueHoldingACommaIsQuotedInTheOutput) {
    Write("in.csv", "\"Smith, \"\"JJ\"\" John\",\"say \"\"hi\"\"\",5/20/2024,\"10:00 PM\",6,"
                    "a\"b,\"45N05\t\"\r\n"
                    "\"New York\",\"x,\",5/20/2024,22:00,6,74W00,40N42\r\n");
    Run("in.csv", "out.csv");
    EXPECT_EQ(Read("out.csv"),
              "\"Smith, \"\"JJ\"\" John\",say \"hi\",5/20/2024,10:00 PM,6,a\"b,45N05\t,"
              "Vx, 1\xB0 Gemini,14\xB0 45N05\t,Lun\xE6,\r\n"
              "New York,\"x,\",5/20/2024,22:00,6,74W00,40N42,Vx, 1\xB0 Gemini,14\xB0 40N42,Lun\xE6,"
              "\r\n");
    EXPECT_EQ(target_.log[1], "time 22:00:00");
    EXPECT_EQ(target_.log[3], "long a\"b");
}

struct FailureCase {
    const char* name;
    std::string input;   // the second line on, after a good first line
    const char* message; // what the second line's failure says
    const char* rows;    // the rows after the good first row
    const char* state;   // date, time, zone, long and lat afterwards
    int calculations;
};

class RunBatchFailureTest : public RunBatchTest,
                            public ::testing::WithParamInterface<FailureCase> {};

constexpr const char* kShortLine = "The line has fewer than seven fields.";
constexpr const char* kGoodLine = "a,b,5/20/2024,10:00,1,1E00,1N00\r\n";
constexpr const char* kGoodRow =
    "a,b,5/20/2024,10:00,1,1E00,1N00,Vx, 1\xB0 Gemini,14\xB0 1N00,Lun\xE6,\r\n";

// One record, one failure: the failing row is written with its fields echoed
// and the parts empty, its failure is told with its line, the batch goes on,
// and the place comes back at the end.
TEST_P(RunBatchFailureTest, FailsThatRowAndGoesOn) {
    const FailureCase& c = GetParam();
    Write("in.csv", kGoodLine + c.input);
    Write("out.csv", "old\r\n");
    if (std::string(c.name) == "CalculateFails") {
        target_.onCalculate = [this] {
            if (target_.zone == "2") {
                throw Error("Cannot create file astrolog/input.txt");
            }
        };
    }

    const BatchSummary summary =
        RunBatch(Path("in.csv"), Path("out.csv"), target_, FormatSettings{}, kCurrentYear);
    EXPECT_EQ(Read("out.csv"), std::string(kGoodRow) + c.rows);
    EXPECT_EQ(target_.failures, std::vector<std::string>{std::string("in.csv:2: ") + c.message});
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_TRUE(summary.written);
    EXPECT_EQ(target_.State(), c.state);
    EXPECT_EQ(std::count(target_.log.begin(), target_.log.end(), "calculate"), c.calculations);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunBatchFailureTest,
    ::testing::Values(
        FailureCase{"EmptyLineAtEnd", "\r\n", kShortLine, ",,,,,,,,,,,\r\n",
                    "2024-05-20 10:00:00 6 93W21 45N05", 1},
        FailureCase{"OneField", "x\r\n", kShortLine, "x,,,,,,,,,,,\r\n",
                    "2024-05-20 10:00:00 6 93W21 45N05", 1},
        FailureCase{"ThreeFields", "a,b,5/21/2024\r\n", kShortLine, "a,b,5/21/2024,,,,,,,,,\r\n",
                    "2024-05-21 10:00:00 6 93W21 45N05", 1},
        FailureCase{"FourFields", "a,b,5/21/2024,11:00,\r\n", kShortLine,
                    "a,b,5/21/2024,11:00,,,,,,,,\r\n", "2024-05-21 11:00:00 6 93W21 45N05", 1},
        FailureCase{"SixFields", "a,b,5/21/2024,11:00,2,2E00", kShortLine,
                    "a,b,5/21/2024,11:00,2,2E00,,,,,,\r\n", "2024-05-21 11:00:00 6 93W21 45N05", 1},
        FailureCase{"ThirtiethOfFebruary", "a,b,2/30/2024,11:00,2,2E00,2N00",
                    "'2/30/2024' is not a valid date", "a,b,2/30/2024,11:00,2,2E00,2N00,,,,,\r\n",
                    "2024-05-20 10:00:00 6 93W21 45N05", 1},
        FailureCase{"BadTime", "a,b,5/21/2024,24:00,2,2E00,2N00", "'24:00' is not a valid time",
                    "a,b,5/21/2024,24:00,2,2E00,2N00,,,,,\r\n", "2024-05-21 10:00:00 6 93W21 45N05",
                    1},
        FailureCase{"HourThirteenWithMarker", "a,b,5/21/2024,\"13:00 PM\",2,2E00,2N00",
                    "'13:00 PM' is not a valid time", "a,b,5/21/2024,13:00 PM,2,2E00,2N00,,,,,\r\n",
                    "2024-05-21 10:00:00 6 93W21 45N05", 1},
        // A date outside the engine's years never reaches the target.
        FailureCase{"AfterTheEngineYears", "a,b,1/1/3000,11:00,2,2E00,2N00",
                    "Dates after 2999 are beyond what the engine can compute",
                    "a,b,1/1/3000,11:00,2,2E00,2N00,,,,,\r\n", "2024-05-20 10:00:00 6 93W21 45N05",
                    1},
        FailureCase{"BeforeTheEra", "a,b,3/19/1904,11:00,2,2E00,2N00",
                    "Dates before 20 March 1904 have no Thelemic year",
                    "a,b,3/19/1904,11:00,2,2E00,2N00,,,,,\r\n", "2024-05-20 10:00:00 6 93W21 45N05",
                    1},
        // A NUL inside a row fails that row (its fields end at the NUL).
        FailureCase{"NulInARow", "a,b,5/21/2024\0,10:00,1,1E00,1N00\r\nc,d,5/21/2024,9:00,1,1E,3N"s,
                    "the line holds a NUL byte",
                    "a,b,5/21/2024,,,,,,,,,\r\n"
                    "c,d,5/21/2024,9:00,1,1E,3N,Vx, 1\xB0 Gemini,14\xB0 3N,Martis,\r\n",
                    "2024-05-21 09:00:00 6 93W21 45N05", 2},
        FailureCase{"CalculateFails",
                    "a,b,5/21/2024,11:00,2,2E00,2N00\r\nc,d,5/22/2024,1:00,3,3E,3N",
                    "Cannot create file astrolog/input.txt",
                    "a,b,5/21/2024,11:00,2,2E00,2N00,,,,,\r\n"
                    "c,d,5/22/2024,1:00,3,3E,3N,Vx, 1\xB0 Gemini,14\xB0 3N,Martis,\r\n",
                    "2024-05-22 01:00:00 6 93W21 45N05", 3}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A file padded with NUL bytes after its last line end converts the rows
// before them and says once where the text ended; NUL bytes that something
// else follows are a row's fault.
TEST_F(RunBatchTest, NulPaddingAfterTheLastLine_EndsTheText) {
    const std::string nuls(5000, '\0');
    struct Case {
        const char* name;
        std::string input;
        std::string output;
        std::vector<std::string> notes;
        std::vector<std::string> failures;
    };
    const std::vector<Case> cases = {
        {"padding after CR LF",
         std::string(kGoodLine) + nuls,
         kGoodRow,
         {std::string("in.csv:2: ") + kTextEndsAtNul},
         {}},
        {"padding after LF",
         "a,b,5/20/2024,10:00,1,1E00,1N00\n" + nuls,
         kGoodRow,
         {std::string("in.csv:2: ") + kTextEndsAtNul},
         {}},
        {"padding only", nuls, "", {std::string("in.csv:1: ") + kTextEndsAtNul}, {}},
        // Padding straight after a last line without a line break ends the
        // text there, as after a line break: that record converts.
        {"padding after a last line without a break",
         "a,b,5/20/2024,10:00,1,1E00,1N00"s + nuls,
         kGoodRow,
         {std::string("in.csv:1: ") + kTextEndsAtNul},
         {}},
        {"padding after a second line without a break",
         std::string(kGoodLine) + "c,d,5/21/2024,9:00,1,1E,3N\0\0\0"s,
         std::string(kGoodRow) +
             "c,d,5/21/2024,9:00,1,1E,3N,Vx, 1\xB0 Gemini,14\xB0 3N,Martis,\r\n",
         {std::string("in.csv:2: ") + kTextEndsAtNul},
         {}},
        {"NULs with text between them",
         "a,b,5/20/2024,10:00,1,1E00,1N00\0x"s + nuls,
         "a,b,5/20/2024,10:00,1,1E00,1N00,,,,,\r\n",
         {},
         {"in.csv:1: the line holds a NUL byte"}},
        {"text after the NULs",
         std::string(kGoodLine) + nuls + "x\r\n",
         std::string(kGoodRow) + ",,,,,,,,,,,\r\n",
         {},
         {"in.csv:2: the line holds a NUL byte"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target_ = RecordingTarget{};
        Write("in.csv", c.input);
        const BatchSummary summary =
            RunBatch(Path("in.csv"), Path("out.csv"), target_, FormatSettings{}, kCurrentYear,
                     [](std::size_t, std::size_t) { return true; });
        EXPECT_EQ(Read("out.csv"), c.output);
        EXPECT_EQ(target_.notes, c.notes);
        EXPECT_EQ(target_.failures, c.failures);
        EXPECT_EQ(summary.failed, c.failures.size());
    }
}

// The input is read as a stream: a file of 63 MiB of commas, or of line
// ends, tells its first bad line before the rest is read, and the commas of
// the one long line are not split beyond the seven fields.
TEST_F(RunBatchTest, LargeInputOfCommasOrLineEnds_TellsItsFirstBadLineAtOnce) {
    for (const char filler : {',', '\n'}) {
        SCOPED_TRACE(filler == ',' ? "commas" : "line ends");
        Write("in.csv", std::string(63u << 20, filler));
        struct StopAtFirst : RecordingTarget {
            void RecordFailed(const std::string& file, std::size_t line,
                              const std::string& text) override {
                RecordingTarget::RecordFailed(file, line, text);
                throw std::runtime_error("seen");
            }
        } target;
        // Processor time, not the wall clock of a busy machine.
        const std::clock_t start = std::clock();
        EXPECT_THROW(RunBatch(Path("in.csv"), Path("out.csv"), target, FormatSettings{},
                              kCurrentYear),
                     std::runtime_error);
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        ASSERT_EQ(target.failures.size(), 1u);
        EXPECT_EQ(target.failures[0].rfind("in.csv:1: ", 0), 0u) << target.failures[0];
        // A generous bound: reading the whole file into lines took 12 s and more.
        EXPECT_LT(seconds, 2.0);
    }
}

TEST_F(RunBatchTest, MissingInput_ChangesNothing) {
    Write("out.csv", "old\r\n");
    EXPECT_EQ(RunFailing("missing.csv", "out.csv"),
              "Cannot open file " + Path("missing.csv") + ": No such file or directory");
    EXPECT_EQ(Read("out.csv"), "old\r\n");
    EXPECT_TRUE(target_.log.empty());
}

TEST_F(RunBatchTest, OutputCannotBeCreated_AfterThePlaceIsRestored) {
    Write("in.csv", kGoodLine);
    EXPECT_EQ(RunFailing("in.csv", "no-such-folder/out.csv"),
              "Cannot create file " + Path("no-such-folder/out.csv") +
                  ": No such file or directory");
    EXPECT_EQ(target_.State(), "2024-05-20 10:00:00 6 93W21 45N05");
    EXPECT_FALSE(fs::exists(Path("no-such-folder")));
}

// The input must be a bounded regular file: a FIFO is refused at once (nothing
// waits for a writer), a file over 64 MiB before it is read; in every case
// nothing runs and the output stays.
TEST_F(RunBatchTest, InputThatIsNoBoundedTextFile_IsRefusedAndChangesNothing) {
    ASSERT_EQ(::mkfifo(Path("fifo.csv").c_str(), 0600), 0);
    { std::ofstream(Path("big.csv")) << ""; }
    fs::resize_file(Path("big.csv"), kBatchInputLimit + 1);
    Write("out.csv", "old\r\n");

    EXPECT_EQ(RunFailing("fifo.csv", "out.csv"), Path("fifo.csv") + " is not a regular file");
    EXPECT_EQ(RunFailing("big.csv", "out.csv"), Path("big.csv") + " is too large");
    EXPECT_EQ(RunFailing(".", "out.csv"), Path(".") + " is not a regular file");
    EXPECT_EQ(Read("out.csv"), "old\r\n");
    EXPECT_TRUE(target_.log.empty());
}

TEST_F(RunBatchTest, ByteOrderMark_IsSkipped) {
    Write("in.csv", "\xEF\xBB\xBF"
                    "a,b,5/20/2024,10:00,1,1E00,1N00\r\n");
    Run("in.csv", "out.csv");
    EXPECT_EQ(Read("out.csv"),
              "a,b,5/20/2024,10:00,1,1E00,1N00,Vx, 1\xB0 Gemini,14\xB0 1N00,Lun\xE6,\r\n");
}

// A record whose calculation left Sol or Luna empty (its engine run failed) is
// written all the same and counted.
// --utf8: the degree sign and the "ae" of Lunae in UTF-8; echoed values
// converted from Windows-1252, or kept as they stand when the input is UTF-8.
TEST_F(RunBatchTest, Utf8Output_ConvertsWhatIsNotUtf8Already) {
    const std::string row = ",5/20/2024,3:07PM,5,0W10,51N30,Vx, 1\xC2\xB0 Gemini,14\xC2\xB0 51N30,"
                            "Lun\xC3\xA6,\r\n";
    const struct {
        const char* name;
        std::string input;
        std::string firstFields;
    } cases[] = {
        {"Windows-1252 input", "K\xE6re,S\xF8ren,5/20/2024,3:07PM,5,0W10,51N30\r\n",
         "K\xC3\xA6re,S\xC3\xB8ren"},
        {"UTF-8 input", "K\xC3\xA6re,\xD0\x9C\xD0\xB8\xD1\x80,5/20/2024,3:07PM,5,0W10,51N30\r\n",
         "K\xC3\xA6re,\xD0\x9C\xD0\xB8\xD1\x80"},
        {"UTF-8 input with a byte order mark", "\xEF\xBB\xBFplain,text,5/20/2024,3:07PM,5,0W10,51N30\r\n",
         "plain,text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.csv", c.input);
        RunBatch(Path("in.csv"), Path("out.csv"), target_, FormatSettings{}, kCurrentYear, {},
                 BatchEncoding::Utf8);
        EXPECT_EQ(Read("out.csv"), c.firstFields + row);
    }
}

TEST_F(RunBatchTest, RecordsWithoutSolOrLuna_AreWrittenAndCounted) {
    Write("in.csv", std::string(kGoodLine) + "c,d,5/21/2024,1:00,3,93X16,3N\r\n" + kGoodLine);
    struct FailingTarget : RecordingTarget {
        std::vector<std::string> places;
        void BeginRecord(const std::string& file, std::size_t line) override {
            places.push_back(fs::path(file).filename().string() + ":" + std::to_string(line));
        }
        void Calculate() override {
            RecordingTarget::Calculate();
            if (longitude == "93X16") {
                parts.Sol.clear();
                parts.Luna.clear();
            }
        }
    } target;
    const BatchSummary summary =
        RunBatch(Path("in.csv"), Path("out.csv"), target, FormatSettings{}, kCurrentYear);
    EXPECT_EQ(summary.records, 3u);
    EXPECT_EQ(summary.failed, 1u);
    EXPECT_EQ(target.places, (std::vector<std::string>{"in.csv:1", "in.csv:2", "in.csv:3"}));
    EXPECT_NE(Read("out.csv").find("c,d,5/21/2024,1:00,3,93X16,3N,Vx,,,Martis,\r\n"),
              std::string::npos);
}

// The output reads back: converting the converted file gives rows whose first
// seven fields are those of the first output.
TEST_F(RunBatchTest, ExampleFile_OutputReadsBackWithTheSameFields) {
    const char* source = std::getenv("NIVOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    fs::copy_file(fs::path(source) / "examples/moments.csv", Path("in.csv"));
    Run("in.csv", "first.csv");
    Run("first.csv", "second.csv");
    const std::vector<std::string> first = ReadTextLines(Path("first.csv"));
    const std::vector<std::string> second = ReadTextLines(Path("second.csv"));
    const std::vector<std::string> input = ReadTextLines(Path("in.csv"));
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        std::vector<std::string> a = SplitCommaText(first[i]);
        std::vector<std::string> b = SplitCommaText(second[i]);
        std::vector<std::string> in = SplitCommaText(input[i]);
        ASSERT_GE(a.size(), 7u);
        ASSERT_GE(b.size(), 7u);
        in.resize(7);
        a.resize(7);
        b.resize(7);
        EXPECT_EQ(a, in) << "row " << i + 1;
        EXPECT_EQ(b, a) << "row " << i + 1;
    }
}

} // namespace
} // namespace nivor

namespace nivor {
namespace {

// The shipped example (ISO dates, 24-hour times) converts under de_DE,
// en_GB and en_US alike, every record to the same moment.
TEST(ShippedExample, ConvertsInEveryLocale) {
    const char* source = std::getenv("NIVOR_SOURCE_DIR");
    const fs::path example =
        fs::path(source != nullptr && *source ? source : ".") /
        "examples/moments.csv";
    ASSERT_TRUE(fs::exists(example)) << example;
    FormatSettings german;
    german.ShortDateFormat = "dd.MM.yyyy";
    german.DateSeparator = '.';
    german.TimeAMString = "";
    german.TimePMString = "";
    FormatSettings british;
    british.ShortDateFormat = "dd/MM/yyyy";
    british.TimeAMString = "am";
    british.TimePMString = "pm";
    std::vector<std::string> seen;
    for (const FormatSettings& locale : {german, british, FormatSettings{}}) {
        SCOPED_TRACE(locale.ShortDateFormat);
        RecordingTarget target;
        const fs::path out = fs::temp_directory_path() / "nivor_shipped_example_out.csv";
        const BatchSummary summary =
            RunBatch(example.string(), out.string(), target, locale, kCurrentYear);
        fs::remove(out);
        EXPECT_EQ(summary.records, 12u);
        std::string moments;
        for (const std::string& line : target.log) {
            if (line.rfind("date ", 0) == 0 || line.rfind("time ", 0) == 0) {
                moments += line + ";";
            }
        }
        seen.push_back(moments);
        EXPECT_NE(moments.find("date 2024-03-20;time 22:06:00;"), std::string::npos) << moments;
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
}

} // namespace
} // namespace nivor
