// Round trips through the bundled engine: a moment's Thelemic date, written
// under a format option, is read back and searched for, and the search must
// give back the moment; the equinox year turns where the engine's own Sun
// enters Aries.
#include "calc/calculation_context.h"
#include "calc/date_reader.h"
#include "calc/date_request.h"
#include "calc/date_search.h"
#include "calc/thelemic_date.h"

#include "platform/datetime.h"
#include "platform/error.h"
#include "testing/recording_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace nivor {
namespace {

namespace fs = std::filesystem;

class WithBundledEngine : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binDir = std::getenv("NIVOR_BIN_DIR");
        const fs::path engine = fs::absolute(
            (binDir && *binDir ? fs::path(binDir) : fs::current_path() / ".." / "bin") /
            "astrolog.exe");
        if (!fs::exists(engine)) {
            GTEST_SKIP() << "bin/astrolog.exe is not built";
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / (std::string("nivor_find_") + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "astrolog");
        previous_ = fs::current_path();
        fs::current_path(folder_);
        fs::copy_file(engine, folder_ / "astrolog.exe.pif");
        fs::permissions(folder_ / "astrolog.exe.pif", fs::perms(0755));
        context_.Options().Zone = "6";
        context_.Options().Longitude = "93W21";
        context_.Options().Latitude = "45N05";
    }
    void TearDown() override {
        if (folder_.empty()) {
            return;
        }
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    ResolvedMoment Local(int year, int month, int day, int hour, int minute) const {
        WhenRequest when;
        when.kind = WhenRequest::Kind::Local;
        when.year = year;
        when.month = month;
        when.day = day;
        when.hour = hour;
        when.minute = minute;
        return ResolveWhen(when, context_.Options().Zone, false, nullptr, 0);
    }

    ResolvedMoment AtUtcMinute(long long minute) const {
        return ResolveWhen(WhenRequest{}, context_.Options().Zone, false, nullptr, minute * 60);
    }

    // The calculation of a moment as `--date` makes it: its lines and parts.
    CalculationResult Calculate(const ResolvedMoment& moment) {
        return CalculateThelemicDate(moment.Date, moment.Time, context_.Options(),
                                     context_.Format(), context_.Jobs(), context_.State(),
                                     context_.Engine());
    }

    std::string Parts(const ResolvedMoment& moment) {
        Calculate(moment);
        const ThelemicDate& parts = context_.State().LastThelemicDate;
        return parts.Anno + "|" + parts.Sol + "|" + parts.Luna + "|" + parts.Dies;
    }

    SearchZone Zone() const { return {context_.Options().Zone, false, nullptr}; }

    fs::path folder_;
    fs::path previous_;
    testing::RecordingMessages messages_;
    CalculationContext context_{FormatSettings{}, messages_};
};

// Each moment's date, written under one of the format options, read back and
// searched for: the moment lies in exactly one interval found, the minute
// before its start and the minute after its end read differently. Moments at
// a sign ingress, at midnight (the weekday changes), at the year's turn, and
// others drawn at random from 1905 to 2998.
TEST_F(WithBundledEngine, FindGivesBackEveryMomentUnderEveryFormat) {
    struct Moment {
        int year, month, day, hour, minute;
    };
    std::vector<Moment> moments = {
        {2020, 4, 19, 8, 46},  {2020, 4, 19, 8, 45},  // the Sun enters Taurus
        {2020, 4, 26, 0, 0},   {2020, 4, 25, 23, 59}, // midnight
        {2024, 3, 20, 0, 0},   {2024, 3, 19, 23, 59}, // the year's turn
    };
    std::mt19937 random(34);
    while (moments.size() < 14) {
        moments.push_back({std::uniform_int_distribution<int>(1905, 2998)(random),
                           std::uniform_int_distribution<int>(1, 12)(random),
                           std::uniform_int_distribution<int>(1, 28)(random),
                           std::uniform_int_distribution<int>(0, 23)(random),
                           std::uniform_int_distribution<int>(0, 59)(random)});
    }
    OptionValues& options = context_.Options();
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const Moment& m = moments[i];
        // The format options in turn: each of them meets several moments.
        options.YearWord = static_cast<YearWord>(i % 3);
        options.YearFormat = static_cast<YearFormat>(i / 3 % 2);
        options.SignDegrees = i % 5 == 4 ? SignDegrees::Simple : SignDegrees::Degrees;
        options.Lines = static_cast<LineCount>(i % 3);
        options.DateFormat = static_cast<DateFormat>(i % 3);
        const bool symbols = i % 2 == 1;
        const ResolvedMoment moment = Local(m.year, m.month, m.day, m.hour, m.minute);
        const CalculationResult result = Calculate(moment);
        std::string text;
        for (const std::string& line :
             Utf8ResultLines(result, context_.State(), options, symbols)) {
            text += line + "\n";
        }
        SCOPED_TRACE(text);
        const std::string written = Parts(moment);

        const std::vector<FoundInterval> found = FindThelemicDate(
            ReadThelemicDate(text), false, Zone(), EngineProbe(context_));
        const long long minute = moment.UtcSeconds / 60;
        int holding = 0;
        for (const FoundInterval& run : found) {
            const long long first = run.First.UtcSeconds / 60;
            const long long last = run.Last.UtcSeconds / 60;
            if (first <= minute && minute <= last) {
                ++holding;
                EXPECT_EQ(Parts(run.First), written);
                EXPECT_EQ(Parts(run.Last), written);
                EXPECT_NE(Parts(AtUtcMinute(first - 1)), written);
                EXPECT_NE(Parts(AtUtcMinute(last + 1)), written);
            }
        }
        EXPECT_EQ(holding, 1);
        EXPECT_TRUE(messages_.messages.empty() && messages_.errors.empty());
    }
}

// The equinox year turns at the first minute the engine lists the Sun at 0°
// Aries, and the 20 March year keeps its bytes: years spread over 1905 to 2100.
TEST_F(WithBundledEngine, TheEquinoxYearTurnsWhereTheEnginesSunEntersAries) {
    OptionValues& options = context_.Options();
    options.YearFormat = YearFormat::RomanAndDigits;
    for (int year = 1905; year <= 2100; year += 15) {
        SCOPED_TRACE(year);
        const int count = year - 1904;
        options.YearBegins = YearBegins::Equinox;
        const ResolvedMoment equinox =
            ThelemicYearStart(count, true, Zone(), EngineProbe(context_));
        const ResolvedMoment before = AtUtcMinute(equinox.UtcSeconds / 60 - 1);
        Calculate(before);
        EXPECT_EQ(context_.State().SolAt.Sign, "Pisces");
        EXPECT_EQ(context_.State().LastThelemicDate.Anno, AnnoNumeral(count - 1, options.YearFormat));
        Calculate(equinox);
        EXPECT_EQ(context_.State().SolAt.Sign, "Aries");
        EXPECT_EQ(context_.State().SolAt.Degree, 0);
        EXPECT_EQ(context_.State().LastThelemicDate.Anno, AnnoNumeral(count, options.YearFormat));

        // Under the 20 March rule the same minutes keep the civil date's year,
        // in the same bytes as before the option existed.
        options.YearBegins = YearBegins::TwentyMarch;
        for (const ResolvedMoment& at : {before, equinox}) {
            const DateParts day = DecodeDate(std::floor(at.Date));
            const CalculationResult result = Calculate(at);
            EXPECT_EQ(context_.State().LastThelemicDate.Anno,
                      AnnoNumeral(ThelemicYearCount(day.year, day.month, day.day),
                                  options.YearFormat));
        }
    }
}

// 1904's year begins at its equinox, and the minutes between 20 March 1904
// and then have no Thelemic year under that rule.
TEST_F(WithBundledEngine, BeforeTheFirstEquinoxThereIsNoYear) {
    OptionValues& options = context_.Options();
    options.YearFormat = YearFormat::RomanAndDigits;
    options.YearBegins = YearBegins::Equinox;
    const ResolvedMoment equinox = ThelemicYearStart(0, true, Zone(), EngineProbe(context_));
    EXPECT_EQ(DecodeDate(std::floor(equinox.Date)).month, 3);
    Calculate(equinox);
    EXPECT_EQ(context_.State().LastThelemicDate.Anno, "0");
    try {
        Calculate(AtUtcMinute(equinox.UtcSeconds / 60 - 1));
        ADD_FAILURE() << "a Thelemic year before 1904's equinox";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Dates before the vernal equinox of 1904 have no Thelemic year");
    }
}

} // namespace
} // namespace nivor
