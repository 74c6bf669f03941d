#include "hours/planetary_hours.h"

#include "bridge/astrolog_job.h"
#include "testing/recording_messages.h"
#include "testing/fake_zone_rules.h"
#include "hours/tests/listing_fixture.h"
#include "platform/error.h"
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace nivor {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::ListingLine;
using Lines = std::vector<std::string>;

using nivor::testing::RecordingMessages;

// Runs each test in a fresh folder with an "astrolog" folder below it.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  (std::string("nivor_hours_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "astrolog");
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        if (folder_.empty())
            return; // skipped before it was made
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

// A calculation for Friday 21 June 2024, 12:00 PM, at the default place.
CalculationState FridayState() {
    CalculationState state;
    state.CurrentMoment = {2024, 6, 21, 12, 0, "PM", "6", "93W21", "45N05"};
    state.NextDay = {2024, 6, 22};
    return state;
}

const Lines kFridayListing = test::FridayListing();
const Lines kSaturdayListing = test::SaturdayListing();

// A stand-in engine: each run writes the listing set for its output name, or
// nothing when none is set.
class FakeEngine {
public:
    std::map<std::string, std::optional<Lines>> listings = {
        {kDayListingName, kFridayListing}, {kNextDayListingName, kSaturdayListing}};

    JobRunner Runner() {
        return [this](AstrologJob, const ChartMoment&, const std::string& name) {
            const auto& lines = listings[name];
            if (lines)
                WriteTextLines(std::string("astrolog/") + name, *lines);
        };
    }
};

class PlanetaryHoursTest : public InTempFolder {
protected:
    std::optional<PlanetaryHoursTable> Run(ListingLocale locale = test::UsLocale()) {
        DateTime friday = 0;
        TryEncodeDate(2024, 6, 21, friday);
        return hours_.Run({state_, locale, friday, engine_.Runner(), messages_});
    }

    CalculationState state_ = FridayState();
    FakeEngine engine_;
    RecordingMessages messages_;
    PlanetaryHours hours_;
};

TEST_F(PlanetaryHoursTest, MakesTheTableFromBothListings) {
    const auto table = Run();
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(table->SunMoonLines,
              (Lines{"Sun   Nadir 12:14 AM", "Sun    Rise 4:26 AM", "Sun  Zenith 12:14 PM",
                     "Sun     Set 8:03 PM", " ", "Moon  Nadir 11:02 AM", "Moon   Rise 9:40 PM",
                     "Moon Zenith 11:41 PM", "Moon    Set 4:09 AM"}));
    ASSERT_EQ(table->HoursLines.size(), 27U);
    EXPECT_EQ(table->HoursLines[1], "4:26 AM Venus"); // a Friday begins with Venus
    EXPECT_EQ(table->HoursLines[15], "8:03 PM Mars");
    EXPECT_EQ(table->Grid[0][0], "Sunrise");
    EXPECT_EQ(table->StatusText, "Hours of Light 15:37  Hours of Darkness 8:24");
    EXPECT_DOUBLE_EQ(hours_.Times().NextSunRise, At(2024, 6, 22, 4, 27));

    // The same date again gives the same table.
    const auto again = Run();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->SunMoonLines, table->SunMoonLines);
    EXPECT_EQ(again->HoursLines, table->HoursLines);
    EXPECT_EQ(again->StatusText, table->StatusText);
}

TEST_F(PlanetaryHoursTest, EndsWithAMessageWhenTodaysListingsLackTheSun) {
    struct Case {
        const char* name;
        std::optional<Lines> day;
        std::optional<Lines> nextDay;
        ListingLocale locale;
        const char* message;
    };
    const Lines polarDay = {ListingLine("6/21/2024", "12:14am", " Sun", "nadirs"),
                            ListingLine("6/21/2024", "12:14pm", " Sun", "zeniths"),
                            ListingLine("6/21/2024", "9:40pm", "Moon", "rises")};
    const Lines noSunset = {ListingLine("6/21/2024", "4:26am", " Sun", "rises")};
    const Lines noSunrise = {ListingLine("6/21/2024", "8:03pm", " Sun", "sets")};
    const Lines nextDayWithoutSunrise = {ListingLine("6/22/2024", "8:03pm", " Sun", "sets"),
                                         ListingLine("6/22/2024", "4:28am", "Moon", "rises")};
    // Sun lines with the time before the date.
    const Lines unknownLayout = {"Rise and set times", "Fri 4:26am 6/21/2024 Sun (Can) rises",
                                 "Fri 8:03pm 6/21/2024 Sun (Can) sets"};
    const Case cases[] = {
        {"polar day", polarDay, kSaturdayListing, test::UsLocale(), kNoSunriseMessage},
        {"no sunset", noSunset, kSaturdayListing, test::UsLocale(), kNoSunriseMessage},
        {"no sunrise", noSunrise, kSaturdayListing, test::UsLocale(), kNoSunriseMessage},
        {"no sunrise the next day", kFridayListing, nextDayWithoutSunrise, test::UsLocale(),
         kNoSunriseMessage},
        {"no day listing", std::nullopt, kSaturdayListing, test::UsLocale(), kNoListingMessage},
        {"no next-day listing", kFridayListing, std::nullopt, test::UsLocale(), kNoListingMessage},
        {"year-first locale", kFridayListing, kSaturdayListing, test::YearFirstLocale(),
         kDateFormatMessage},
        {"day listing in an unknown layout", unknownLayout, kSaturdayListing, test::UsLocale(),
         kUnknownLayoutMessage},
        {"empty day listing", Lines{}, kSaturdayListing, test::UsLocale(), kUnknownLayoutMessage},
        {"next-day listing in an unknown layout", kFridayListing, unknownLayout, test::UsLocale(),
         kUnknownLayoutMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A complete command first, so that every field holds a value that
        // must not stand in for today's.
        engine_.listings = {{kDayListingName, kFridayListing},
                            {kNextDayListingName, kSaturdayListing}};
        ASSERT_TRUE(Run().has_value());
        DeleteFileIfExists(kDayListingPath);
        DeleteFileIfExists(kNextDayListingPath);
        messages_.messages.clear();

        engine_.listings = {{kDayListingName, c.day}, {kNextDayListingName, c.nextDay}};
        EXPECT_FALSE(Run(c.locale).has_value());
        EXPECT_EQ(messages_.messages, Lines{c.message});
        DeleteFileIfExists(kDayListingPath);
        DeleteFileIfExists(kNextDayListingPath);
    }
    EXPECT_EQ(std::string(kNoSunriseMessage),
              "The Sun does not rise and set on this date at this place, so there are no "
              "planetary hours.");
    EXPECT_EQ(std::string(kUnknownLayoutMessage),
              "The rise and set listing is not in a layout Nivor can read.");
}

// Listings as Astrolog 7 writes them: the body's name right-aligned to end in
// column 30, the sign in brackets, lines ended by LF alone; day first with
// blank-padded numbers when asked for.
TEST_F(PlanetaryHoursTest, ReadsAstrolog7Listings) {
    struct Case {
        const char* name;
        std::string day;
        std::string nextDay;
        ListingLocale locale;
    };
    const Case cases[] = {
        {"month first",
         "Fri  6/21/2024 12:14am     Sun (Can) nadirs  at -21:27'\n"
         "Fri  6/21/2024  4:09am    Moon (Sag) sets    at 245:36'\n"
         "Fri  6/21/2024  4:26am     Sun (Can) rises   at 57:25'\n"
         "Fri  6/21/2024 11:02am    Moon (Sag) nadirs  at -69:50'\n"
         "Fri  6/21/2024 12:14pm     Sun (Can) zeniths at 68:29'\n"
         "Fri  6/21/2024  8:03pm     Sun (Can) sets    at 302:35'\n"
         "Fri  6/21/2024  9:40pm    Moon (Sag) rises   at 117:09'\n"
         "Fri  6/21/2024 11:41pm    Moon [Sag] zeniths at 21:38'\n",
         "Sat  6/22/2024  4:27am     Sun (Can) rises   at 57:28'\n", test::UsLocale()},
        {"day first, dotted locale",
         "Fri 21- 6-2024 12:14am     Sun (Can) nadirs  at -21:27'\n"
         "Fri 21- 6-2024  4:09am    Moon (Sag) sets    at 245:36'\n"
         "Fri 21- 6-2024  4:26am     Sun (Can) rises   at 57:25'\n"
         "Fri 21- 6-2024 11:02am    Moon (Sag) nadirs  at -69:50'\n"
         "Fri 21- 6-2024 12:14pm     Sun (Can) zeniths at 68:29'\n"
         "Fri 21- 6-2024  8:03pm     Sun (Can) sets    at 302:35'\n"
         "Fri 21- 6-2024  9:40pm    Moon (Sag) rises   at 117:09'\n"
         "Fri 21- 6-2024 11:41pm    Moon [Sag] zeniths at 21:38'\n",
         "Sat 22- 6-2024  4:27am     Sun (Can) rises   at 57:28'\n", test::DottedDayFirstLocale()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_.listings = {{kDayListingName, std::nullopt}, {kNextDayListingName, std::nullopt}};
        std::ofstream(kDayListingPath, std::ios::binary) << c.day;
        std::ofstream(kNextDayListingPath, std::ios::binary) << c.nextDay;
        const auto table = Run(c.locale);
        ASSERT_TRUE(table.has_value());
        EXPECT_TRUE(messages_.messages.empty());
        const RiseSetTimes& times = hours_.Times();
        EXPECT_DOUBLE_EQ(times.SunNadir, At(2024, 6, 21, 0, 14));
        EXPECT_DOUBLE_EQ(times.SunRise, At(2024, 6, 21, 4, 26));
        EXPECT_DOUBLE_EQ(times.SunZenith, At(2024, 6, 21, 12, 14));
        EXPECT_DOUBLE_EQ(times.SunSet, At(2024, 6, 21, 20, 3));
        EXPECT_DOUBLE_EQ(times.MoonNadir, At(2024, 6, 21, 11, 2));
        EXPECT_DOUBLE_EQ(times.MoonRise, At(2024, 6, 21, 21, 40));
        EXPECT_DOUBLE_EQ(times.MoonZenith, At(2024, 6, 21, 23, 41));
        EXPECT_DOUBLE_EQ(times.MoonSet, At(2024, 6, 21, 4, 9));
        EXPECT_DOUBLE_EQ(times.NextSunRise, At(2024, 6, 22, 4, 27));
        EXPECT_EQ(table->HoursLines[1].substr(table->HoursLines[1].size() - 5), "Venus");
    }
}

TEST_F(PlanetaryHoursTest, MoonEventMissingTodayShowsNoTime) {
    ASSERT_TRUE(Run().has_value());
    engine_.listings[kDayListingName] = Lines{
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
    };
    const auto table = Run();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->SunMoonLines[6], "Moon   Rise --:--");
    EXPECT_EQ(table->SunMoonLines[0], "Sun   Nadir --:--");
    // The record itself keeps the earlier command's value.
    EXPECT_DOUBLE_EQ(hours_.Times().MoonRise, At(2024, 6, 21, 21, 40));
    EXPECT_FALSE(hours_.Given().MoonRise);
}

TEST_F(PlanetaryHoursTest, NextDayListingThatDoesNotConvertRaises) {
    engine_.listings[kNextDayListingName] =
        Lines{ListingLine("06/32/2024", "4:27am", " Sun", "rises")};
    try {
        Run();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'06/32/2024 4:27am' is not a valid date and time");
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// The bundled engine, for places and dates with published sunrise and sunset.
class WithBundledEngine : public InTempFolder {
protected:
    void SetUp() override {
        // The programs sit in bin/ beside the tests' folder, the current one.
        const char* binDir = std::getenv("NIVOR_BIN_DIR");
        const fs::path engine = fs::absolute(
            (binDir && *binDir ? fs::path(binDir) : fs::current_path() / ".." / "bin") /
            "astrolog.exe");
        if (!fs::exists(engine))
            GTEST_SKIP() << "bin/astrolog.exe is not built";
        InTempFolder::SetUp();
        // The launcher name is looked for in the current folder first; a
        // program there runs only as a file of its own, never a link.
        fs::copy_file(engine, folder_ / "astrolog.exe.pif");
        fs::permissions(folder_ / "astrolog.exe.pif", fs::perms(0755));
    }

    std::optional<PlanetaryHoursTable> Run(std::uint16_t year, std::uint16_t month,
                                           std::uint16_t day, const std::string& latitude) {
        CalculationState state;
        state.CurrentMoment = {year, month, day, 12, 0, "PM", "6", "93W21", latitude};
        DateTime date = 0;
        TryEncodeDate(year, month, day, date);
        const DateParts next = DecodeDate(date + 1);
        state.NextDay = {static_cast<std::uint16_t>(next.year),
                         static_cast<std::uint16_t>(next.month),
                         static_cast<std::uint16_t>(next.day)};
        const AstrologBridge bridge(options_, dateOrderSwitch_, messages_);
        const JobRunner runJob = [&bridge](AstrologJob job, const ChartMoment& moment,
                                           const std::string& name) {
            bridge.RunAstrologJob(job, moment, name);
        };
        return hours_.Run({state, test::UsLocale(), date, runJob, messages_});
    }

    OptionValues options_; // standard time
    std::string dateOrderSwitch_ = kMonthFirstSwitch;
    RecordingMessages messages_;
    PlanetaryHours hours_;
};

// Reference times for the place 93W21 45N05 in Central Standard Time, as the
// NOAA Solar Calculator's published algorithm gives them (apparent upper limb
// on the horizon, 34' refraction). They agree with the published times for
// Minneapolis, 10 km away (timeanddate.com and the USNO: 21 June 4:26 and
// 20:03, i.e. 5:26 and 9:03 pm daylight time; 21 December 7:48 and 16:34),
// once the 5' of longitude and 6' of latitude between them are allowed for.
// The listing gives whole minutes, so each time must lie within a minute.
TEST_F(WithBundledEngine, MinneapolisSunriseAndSunsetMatchPublishedTimes) {
    struct Case {
        const char* name;
        std::uint16_t month;
        DateTime sunRise, sunSet, nextSunRise;
    };
    const Case cases[] = {
        {"June solstice", 6, At(2024, 6, 21, 4, 26, 28), At(2024, 6, 21, 20, 4, 15),
         At(2024, 6, 22, 4, 26, 44)},
        {"December solstice", 12, At(2024, 12, 21, 7, 49, 10), At(2024, 12, 21, 16, 34, 32),
         At(2024, 12, 22, 7, 49, 38)},
    };
    const double minute = 1.0 / 1440.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = Run(2024, c.month, 21, "45N05");
        ASSERT_TRUE(table.has_value());
        EXPECT_TRUE(messages_.messages.empty());
        EXPECT_NEAR(hours_.Times().SunRise, c.sunRise, minute);
        EXPECT_NEAR(hours_.Times().SunSet, c.sunSet, minute);
        EXPECT_NEAR(hours_.Times().NextSunRise, c.nextSunRise, minute);
    }
}

TEST_F(WithBundledEngine, MidnightSunAt70NorthGivesTheMessage) {
    EXPECT_FALSE(Run(2024, 6, 21, "70N00").has_value());
    EXPECT_EQ(messages_.messages, Lines{kNoSunriseMessage});
}

// The nights the clocks change in Chicago: the next-day listing is written in
// the next day's offset, the darkness is the real time from sunset to sunrise
// (an hour less, or more, than the clock difference of 13:12 and 12:36), its
// twelve hours are equal in real time, and each start is shown on the clock
// in force then.
TEST_F(InTempFolder, ClockChangeNights_CountRealTime) {
    const testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    const struct {
        const char* name;
        int month, day;
        const char* rise;
        const char* set;
        const char* nextRise;
        const char* status;
        Lines nightStarts;
    } cases[] = {
        {"spring forward",
         3,
         9,
         "6:14am",
         "5:54pm",
         "7:06am",
         "Hours of Light 11:40  Hours of Darkness 12:12",
         {"5:54 PM", "6:55 PM", "7:56 PM", "8:57 PM", "9:58 PM", "10:59 PM", "12:00 AM", "1:01 AM",
          "3:02 AM", "4:03 AM", "5:04 AM", "6:05 AM"}},
        {"fall back",
         11,
         2,
         "7:20am",
         "5:42pm",
         "6:18am",
         "Hours of Light 10:22  Hours of Darkness 13:36",
         {"5:42 PM", "6:50 PM", "7:58 PM", "9:06 PM", "10:14 PM", "11:22 PM", "12:30 AM", "1:38 AM",
          "1:46 AM", "2:54 AM", "4:02 AM", "5:10 AM"}},
    };
    for (const auto& c : cases) {
        const std::string date = std::to_string(c.month) + "/" + std::to_string(c.day) + "/2024";
        const std::string next =
            std::to_string(c.month) + "/" + std::to_string(c.day + 1) + "/2024";
        FakeEngine engine;
        engine.listings[kDayListingName] = Lines{ListingLine(date, c.rise, " Sun", "rises"),
                                                 ListingLine(date, c.set, " Sun", "sets")};
        engine.listings[kNextDayListingName] =
            Lines{ListingLine(next, c.nextRise, " Sun", "rises")};
        CalculationState state;
        state.CurrentMoment = {2024,
                               static_cast<std::uint16_t>(c.month),
                               static_cast<std::uint16_t>(c.day),
                               12,
                               0,
                               "PM",
                               "america/chicago",
                               "87W39",
                               "41N51"};
        state.NextDay = {2024, static_cast<std::uint16_t>(c.month),
                         static_cast<std::uint16_t>(c.day + 1)};
        RecordingMessages messages;
        PlanetaryHours hours;
        DateTime saturday = 0;
        TryEncodeDate(2024, c.month, c.day, saturday);
        const auto table =
            hours.Run({state, test::UsLocale(), saturday, engine.Runner(), messages,
                       kAstrologFolder, &rules});
        ASSERT_TRUE(table.has_value()) << c.name;
        EXPECT_EQ(table->StatusText, c.status) << c.name;
        Lines nightStarts(table->Grid[2].begin() + 1, table->Grid[2].end());
        EXPECT_EQ(nightStarts, c.nightStarts) << c.name;
    }
}

} // namespace
} // namespace nivor
