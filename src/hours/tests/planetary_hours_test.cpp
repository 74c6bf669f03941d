#include "hours/planetary_hours.h"

#include "bridge/astrolog_job.h"
#include "calc/calculation_context.h"
#include "testing/listing_fixture.h"
#include "platform/date_format.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "testing/fake_zone_rules.h"
#include "testing/recording_messages.h"

#include <gtest/gtest.h>

#include <cmath>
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

Lines ListLines(const PlanetaryHoursTable& table) {
    return HoursListLines(table.Hours, FormatSettings{});
}

class PlanetaryHoursTest : public InTempFolder {
protected:
    std::optional<PlanetaryHoursTable> Run(ListingLocale locale = test::UsLocale()) {
        DateTime friday = 0;
        TryEncodeDate(2024, 6, 21, friday);
        return MakePlanetaryHours({state_, locale, friday, engine_.Runner(), messages_});
    }

    CalculationState state_ = FridayState();
    FakeEngine engine_;
    RecordingMessages messages_;
};

TEST_F(PlanetaryHoursTest, MakesTheTableFromBothListings) {
    const auto table = Run();
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(table->SunMoonLines,
              (Lines{"Sun   Nadir 12:14 AM", "Sun    Rise 4:26 AM", "Sun  Zenith 12:14 PM",
                     "Sun     Set 8:03 PM", " ", "Moon  Nadir 11:02 AM", "Moon   Rise 9:40 PM",
                     "Moon Zenith 11:41 PM", "Moon    Set 4:09 AM"}));
    const Lines lines = ListLines(*table);
    ASSERT_EQ(lines.size(), 27U);
    EXPECT_EQ(lines[0], "Sunrise ");
    EXPECT_EQ(lines[1], "4:26 AM Venus"); // a Friday begins with Venus
    EXPECT_EQ(lines[15], "8:03 PM Mars");
    EXPECT_EQ(table->StatusText, "Hours of Light 15:37  Hours of Darkness 8:24");
    EXPECT_DOUBLE_EQ(table->Day.NextSunRise, At(2024, 6, 22, 4, 27));
    EXPECT_DOUBLE_EQ(table->DayDate, At(2024, 6, 21, 0, 0));
    EXPECT_EQ(HoursDayHeading(table->DayDate, FormatSettings{}),
              "Hours from sunrise on Friday, June 21, 2024");

    // The same date again gives the same table.
    const auto again = Run();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->SunMoonLines, table->SunMoonLines);
    EXPECT_EQ(ListLines(*again), lines);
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
        const RiseSetTimes& times = table->Times;
        EXPECT_DOUBLE_EQ(*times.SunNadir, At(2024, 6, 21, 0, 14));
        EXPECT_DOUBLE_EQ(*times.SunRise, At(2024, 6, 21, 4, 26));
        EXPECT_DOUBLE_EQ(*times.SunZenith, At(2024, 6, 21, 12, 14));
        EXPECT_DOUBLE_EQ(*times.SunSet, At(2024, 6, 21, 20, 3));
        EXPECT_DOUBLE_EQ(*times.MoonNadir, At(2024, 6, 21, 11, 2));
        EXPECT_DOUBLE_EQ(*times.MoonRise, At(2024, 6, 21, 21, 40));
        EXPECT_DOUBLE_EQ(*times.MoonZenith, At(2024, 6, 21, 23, 41));
        EXPECT_DOUBLE_EQ(*times.MoonSet, At(2024, 6, 21, 4, 9));
        EXPECT_DOUBLE_EQ(table->Day.NextSunRise, At(2024, 6, 22, 4, 27));
        EXPECT_EQ(ListLines(*table)[1], "4:26 AM Venus");
    }
}

// The hours run forwards, each from the end of the one before, from the
// day's sunrise to the next sunrise.
void ExpectForwardHours(const PlanetaryHoursTable& table) {
    ASSERT_EQ(table.Hours.size(), 24U);
    EXPECT_DOUBLE_EQ(table.Hours.front().Start, table.Day.SunRise);
    EXPECT_DOUBLE_EQ(table.Hours.back().End, table.Day.NextSunRise);
    for (std::size_t k = 0; k < table.Hours.size(); ++k) {
        EXPECT_LT(table.Hours[k].Start, table.Hours[k].End) << k;
        if (k + 1 < table.Hours.size()) {
            EXPECT_DOUBLE_EQ(table.Hours[k].End, table.Hours[k + 1].Start) << k;
        }
    }
}

// In the far north in summer the day listing's sunset is the evening
// before's, just after midnight, and the day's own sunset stands in the
// next-day listing: the day runs from this date's sunrise to the first
// sunset after it, the night on to the next sunrise.
TEST_F(PlanetaryHoursTest, SunsetAfterMidnight_HoursRunFromSunriseToTheFirstSunsetAfterIt) {
    struct Case {
        const char* name;
        int day;
        std::string dayListing;
        std::string nextDayListing;
        DateTime sunRise, sunSet, nextSunRise;
        std::optional<DateTime> sunSetBefore;
        const char* firstHour;
        const char* firstNightHour;
        const char* status;
    };
    const auto lines = [](const Lines& listing) {
        std::string text;
        for (const std::string& line : listing)
            text += line + "\r\n";
        return text;
    };
    const Case cases[] = {
        {"bundled engine, Reykjavik", 21,
         lines({"Nivor engine: rise and set times of 6/21/2024 at 21W56 64N09",
                ListingLine("6/21/2024", "12:04am", " Sun", "sets"),
                ListingLine("6/21/2024", "1:29am", " Sun", "nadirs"),
                ListingLine("6/21/2024", "2:55am", " Sun", "rises"),
                ListingLine("6/21/2024", "1:29pm", " Sun", "zeniths")}),
         lines({ListingLine("6/22/2024", "12:04am", " Sun", "sets"),
                ListingLine("6/22/2024", "1:30am", " Sun", "nadirs"),
                ListingLine("6/22/2024", "2:56am", " Sun", "rises"),
                ListingLine("6/22/2024", "1:30pm", " Sun", "zeniths")}),
         At(2024, 6, 21, 2, 55), At(2024, 6, 22, 0, 4), At(2024, 6, 22, 2, 56),
         At(2024, 6, 21, 0, 4), "2:55 AM Venus", "12:04 AM Mars",
         "Hours of Light 21:09  Hours of Darkness 2:52"},
        {"Astrolog 7, Tromso", 22,
         "Mon  7/22/2024 12:26am     Sun (Can) sets    at 347:10' (1.00n 0.17w)\n"
         "Mon  7/22/2024  1:13am     Sun (Can) rises   at  12:31' (1.00n 0.17w)\n"
         "Mon  7/22/2024 12:47pm     Sun (Leo) zeniths at  33:02' (1.00n 0.17w)\n",
         "Tue  7/23/2024 12:10am     Sun (Leo) sets    at  99:28' (1.00n 0.17w)\n"
         "Tue  7/23/2024  1:30am     Sun (Leo) rises   at  13:50' (1.00n 0.17w)\n",
         At(2024, 7, 22, 1, 13), At(2024, 7, 23, 0, 10), At(2024, 7, 23, 1, 30),
         At(2024, 7, 22, 0, 26), "1:13 AM Moon", "12:10 AM Venus",
         "Hours of Light 22:57  Hours of Darkness 1:20"},
        {"a sunset after midnight and one before the next", 21,
         lines({ListingLine("6/21/2024", "12:01am", " Sun", "sets"),
                ListingLine("6/21/2024", "2:50am", " Sun", "rises"),
                ListingLine("6/21/2024", "11:59pm", " Sun", "sets")}),
         lines({ListingLine("6/22/2024", "2:52am", " Sun", "rises"),
                ListingLine("6/22/2024", "11:58pm", " Sun", "sets")}),
         At(2024, 6, 21, 2, 50), At(2024, 6, 21, 23, 59), At(2024, 6, 22, 2, 52),
         At(2024, 6, 21, 0, 1), "2:50 AM Venus", "11:59 PM Mars",
         "Hours of Light 21:09  Hours of Darkness 2:53"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_.listings = {{kDayListingName, std::nullopt}, {kNextDayListingName, std::nullopt}};
        std::ofstream(kDayListingPath, std::ios::binary) << c.dayListing;
        std::ofstream(kNextDayListingPath, std::ios::binary) << c.nextDayListing;
        state_.CurrentMoment.Month = static_cast<std::uint16_t>(c.day == 22 ? 7 : 6);
        state_.CurrentMoment.Day = static_cast<std::uint16_t>(c.day);
        DateTime date = std::floor(c.sunRise);
        const auto table =
            MakePlanetaryHours({state_, test::UsLocale(), date, engine_.Runner(), messages_});
        ASSERT_TRUE(table.has_value());
        EXPECT_TRUE(messages_.messages.empty());
        EXPECT_DOUBLE_EQ(table->Day.SunRise, c.sunRise);
        EXPECT_DOUBLE_EQ(table->Day.SunSet, c.sunSet);
        EXPECT_DOUBLE_EQ(table->Day.NextSunRise, c.nextSunRise);
        ASSERT_TRUE(table->Day.SunSetBefore.has_value());
        EXPECT_DOUBLE_EQ(*table->Day.SunSetBefore, *c.sunSetBefore);
        ExpectForwardHours(*table);
        const Lines list = ListLines(*table);
        EXPECT_EQ(list[1], c.firstHour);
        EXPECT_EQ(list[15], c.firstNightHour);
        EXPECT_EQ(table->StatusText, c.status);
    }
}

// Where no sunset follows the sunrise within the two listings, or no sunrise
// follows that sunset, the Sun does not set (or rise) that day.
TEST_F(PlanetaryHoursTest, NoSunsetAfterTheSunriseIsPolarDay) {
    const struct {
        const char* name;
        Lines day;
        Lines nextDay;
    } cases[] = {
        {"only the evening before's sunset",
         {ListingLine("6/21/2024", "12:04am", " Sun", "sets"),
          ListingLine("6/21/2024", "2:55am", " Sun", "rises")},
         {ListingLine("6/22/2024", "2:40am", " Sun", "rises")}},
        {"no sunrise after the sunset",
         {ListingLine("6/21/2024", "2:55am", " Sun", "rises")},
         {ListingLine("6/22/2024", "1:10am", " Sun", "rises"),
          ListingLine("6/22/2024", "1:20am", " Sun", "sets")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.messages.clear();
        engine_.listings = {{kDayListingName, c.day}, {kNextDayListingName, c.nextDay}};
        EXPECT_FALSE(Run().has_value());
        EXPECT_EQ(messages_.messages, Lines{kNoSunriseMessage});
    }
}

// Picked after midnight and before the date's sunrise, the night hours of
// the day before are in force: the table is the day before's, from its
// sunrise, with the picked date's listing as its next-day listing.
TEST_F(PlanetaryHoursTest, BeforeSunrise_ShowsTheDayBeforesPlanetaryDay) {
    std::vector<int> runDays;
    const std::map<int, Lines> byDay = {
        {20,
         {ListingLine("6/20/2024", "4:26am", " Sun", "rises"),
          ListingLine("6/20/2024", "8:02pm", " Sun", "sets"),
          ListingLine("6/20/2024", "8:50pm", "Moon", "rises")}},
        {21, kFridayListing},
        {22, kSaturdayListing},
    };
    const JobRunner runJob = [&](AstrologJob, const ChartMoment& moment, const std::string& name) {
        runDays.push_back(moment.Day);
        EXPECT_EQ(moment.Hour, 3);
        EXPECT_EQ(moment.Meridiem, "AM");
        WriteTextLines(std::string("astrolog/") + name, byDay.at(moment.Day));
    };
    state_.CurrentMoment.Hour = 3;
    state_.CurrentMoment.Meridiem = "AM";
    DateTime friday = 0;
    TryEncodeDate(2024, 6, 21, friday);
    const auto table = MakePlanetaryHours({state_, test::UsLocale(), friday, runJob, messages_});
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(runDays, (std::vector<int>{21, 22, 20}));
    // The folder holds the listings of the hours shown, as the engine output
    // window shows them.
    EXPECT_EQ(ReadTextLines(kDayListingPath), byDay.at(20));
    EXPECT_EQ(ReadTextLines(kNextDayListingPath), kFridayListing);
    EXPECT_DOUBLE_EQ(table->DayDate, friday - 1);
    EXPECT_EQ(HoursDayHeading(table->DayDate, FormatSettings{}),
              "Hours from sunrise on Thursday, June 20, 2024");
    const Lines list = ListLines(*table);
    EXPECT_EQ(list[1], "4:26 AM Jupiter"); // a Thursday begins with Jupiter
    EXPECT_EQ(list[15], "8:02 PM Moon");
    EXPECT_EQ(table->SunMoonLines[6], "Moon   Rise 8:50 PM");
    ExpectForwardHours(*table);
    EXPECT_DOUBLE_EQ(table->Day.NextSunRise, At(2024, 6, 21, 4, 26));
    // The picked moment lies in the table's night.
    const auto hour = FindHourInForce(table->Day, table->Hours, At(2024, 6, 21, 3, 0));
    ASSERT_TRUE(hour.has_value());
    EXPECT_EQ(hour->Part, HourInForce::Half::Night);

    // From the sunrise on, the picked date's own hours.
    runDays.clear();
    state_.CurrentMoment.Hour = 4;
    state_.CurrentMoment.Minute = 26;
    const JobRunner later = [&](AstrologJob, const ChartMoment& moment, const std::string& name) {
        runDays.push_back(moment.Day);
        WriteTextLines(std::string("astrolog/") + name, byDay.at(moment.Day));
    };
    const auto atSunrise = MakePlanetaryHours({state_, test::UsLocale(), friday, later, messages_});
    ASSERT_TRUE(atSunrise.has_value());
    EXPECT_EQ(runDays, (std::vector<int>{21, 22}));
    EXPECT_DOUBLE_EQ(atSunrise->DayDate, friday);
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
        return MakePlanetaryHours({state, test::UsLocale(), date, runJob, messages_});
    }

    OptionValues options_; // standard time
    std::string dateOrderSwitch_ = kMonthFirstSwitch;
    RecordingMessages messages_;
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
        EXPECT_NEAR(table->Day.SunRise, c.sunRise, minute);
        EXPECT_NEAR(table->Day.SunSet, c.sunSet, minute);
        EXPECT_NEAR(table->Day.NextSunRise, c.nextSunRise, minute);
    }
}

// Reykjavik on 21 June 2024: the day listing's sunset (just after midnight)
// is the evening before's; the hours read forward from the day's sunrise and
// the day's light runs to the sunset just after the next midnight.
TEST_F(WithBundledEngine, ReykjavikAtTheSolsticeRunsForwardFromSunrise) {
    testing::FakeZoneRules rules;
    rules.Add("Atlantic/Reykjavik", 0);
    CalculationContext context(FormatSettings{}, messages_);
    context.SetZoneRules(&rules);
    CalculationState& state = context.State();
    state.CurrentMoment = {2024, 6, 21, 12, 0, "PM", "Atlantic/Reykjavik", "21W56", "64N09"};
    state.NextDay = {2024, 6, 22};
    DateTime friday = 0;
    TryEncodeDate(2024, 6, 21, friday);
    const auto table = MakePlanetaryHours({state, test::UsLocale(), friday, context.Jobs(),
                                           messages_, kDefaultWorkingFolder, &rules});
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(messages_.messages.empty());
    ExpectForwardHours(*table);
    // Published times (timeanddate.com): sunrise 2:55, sunset 0:03 the next
    // morning, sunrise 2:56.
    const double minutes = 3.0 / 1440.0;
    EXPECT_NEAR(table->Day.SunRise, At(2024, 6, 21, 2, 55), minutes);
    EXPECT_NEAR(table->Day.SunSet, At(2024, 6, 22, 0, 3), minutes);
    EXPECT_NEAR(table->Day.NextSunRise, At(2024, 6, 22, 2, 56), minutes);
    ASSERT_TRUE(table->Day.SunSetBefore.has_value());
    EXPECT_NEAR(*table->Day.SunSetBefore, At(2024, 6, 21, 0, 3), minutes);
    const Lines list = ListLines(*table);
    EXPECT_EQ(list[1], FormatDateTime("t", table->Day.SunRise, FormatSettings{}) + " Venus");
    EXPECT_EQ(table->StatusText.substr(0, 17), "Hours of Light 21");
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
        DateTime saturday = 0;
        TryEncodeDate(2024, c.month, c.day, saturday);
        const auto table = MakePlanetaryHours({state, test::UsLocale(), saturday, engine.Runner(),
                                               messages, kDefaultWorkingFolder, &rules});
        ASSERT_TRUE(table.has_value()) << c.name;
        EXPECT_EQ(table->StatusText, c.status) << c.name;
        const Lines lines = ListLines(*table);
        Lines nightStarts;
        for (std::size_t k = 15; k < lines.size(); ++k)
            nightStarts.push_back(lines[k].substr(0, lines[k].find('M') + 1));
        EXPECT_EQ(nightStarts, c.nightStarts) << c.name;
        // The last night hour ends at the next sunrise as the clocks show it.
        std::string nextRise = c.nextRise; // "7:06am"
        nextRise.replace(nextRise.size() - 2, 2, " AM");
        EXPECT_EQ(FormatDateTime("t", table->Hours.back().End, FormatSettings{}), nextRise);
    }
}

} // namespace
} // namespace nivor
