#include "hours/rise_set_reader.h"

#include "bridge/tests/recording_messages.h"
#include "hours/tests/listing_fixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nivor {
namespace {

using test::At;
using test::ListingLine;

using nivor::testing::RecordingMessages;

TEST(LocalizeSeparatorsTest, ChangesSeparatorsOnlyWithADateOrderSwitch) {
    const ListingLocale dotted = test::DottedDayFirstLocale();
    ListingLocale dottedWithoutSwitch = dotted;
    dottedWithoutSwitch.dateOrderSwitch.clear();

    EXPECT_EQ(LocalizeSeparators("25-12-1997", dotted), "25.12.1997");
    EXPECT_EQ(LocalizeSeparators(" 7:50am", dotted), " 7.50am");
    EXPECT_EQ(LocalizeSeparators("25-12-1997", dottedWithoutSwitch), "25-12-1997");
    EXPECT_EQ(LocalizeSeparators(" 7:50am", dottedWithoutSwitch), " 7:50am");
}

TEST(ListingDateTimeTest, ReadsTheDateAndTimeColumns) {
    struct Case {
        const char* name;
        ListingLocale locale;
        std::string line;
        DateTime expected;
    };
    const Case cases[] = {
        // The fields join as "12/25/199711:50pm": the four-digit year ends
        // the date and the hour follows without a blank.
        {"month first, time at column 18", test::UsLocale(),
         ListingLine("12/25/1997", "11:50pm", " Sun", "sets"), At(1997, 12, 25, 23, 50)},
        {"day first with dotted separators", test::DottedDayFirstLocale(),
         ListingLine("25-12-1997", "7:50am", " Sun", "rises"), At(1997, 12, 25, 7, 50)},
        {"blanks padding the date", test::UsLocale(),
         ListingLine(" 6/ 1/2024", "5:26am", " Sun", "rises"), At(2024, 6, 1, 5, 26)},
        {"line ending inside the time field", test::UsLocale(), "Riset  6/21/2024  4:26",
         At(2024, 6, 21, 4, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ListingDateTime(c.line, c.locale), c.expected);
    }
}

TEST(ListingDateTimeTest, ReportsTheJoinedTextWhenItDoesNotConvert) {
    // Without the switch, "-" is not the dotted locale's date separator.
    ListingLocale locale = test::DottedDayFirstLocale();
    locale.dateOrderSwitch.clear();
    try {
        ListingDateTime(ListingLine("25-12-1997", "7:50am", " Sun", "rises"), locale);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'25-12-1997 7:50am' is not a valid date and time");
    }
}

TEST(ListingLineKindTest, FindsSunAndMoonByColumn) {
    const std::string body = "Riset  6/21/2024  4:26am"; // 24 characters
    struct Case {
        const char* name;
        std::string line;
        bool sun;
        bool moon;
    };
    const Case cases[] = {
        {"Sun line", body + "     Sun rises", true, false},
        {"Moon line", body + "    Moon rises", false, true},
        {"\" Sun\" at column 28", body + "    Sun  rises", false, false},
        {"\" Sun\" at column 30", body + "      Sun rises", false, false},
        {"\" Moon\" at column 29", body + "     Moon rises", false, false},
        {"an earlier \" Sun\"", " Sun" + body.substr(4) + "     Sun rises", false, false},
        {"an earlier \" Moon\"", " Moon" + body.substr(5) + "    Moon rises", false, false},
        {"shorter than 32 characters", body + "     Su", false, false},
        {"Sun ending the line", body + "     Sun", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSunLine(c.line), c.sun);
        EXPECT_EQ(IsMoonLine(c.line), c.moon);
    }
}

TEST(RequestRiseSetListingsTest, RunsTheDayAndTheNextDay) {
    CalculationState state;
    state.CurrentMoment = {2024, 12, 31, 3, 7, "PM", "6", "93W21", "45N05"};
    state.NextDay = {2025, 1, 1};
    std::vector<std::pair<ChartMoment, std::string>> runs;
    RequestRiseSetListings(
        state, [&runs](AstrologJob job, const ChartMoment& moment, const std::string& name) {
            EXPECT_EQ(job, AstrologJob::RiseSet);
            runs.emplace_back(moment, name);
        });

    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].second, "riseset.txt");
    EXPECT_EQ(runs[0].first.Day, 31);
    EXPECT_EQ(runs[1].second, "risesetn.txt");
    const ChartMoment& next = runs[1].first;
    EXPECT_EQ(next.Year, 2025);
    EXPECT_EQ(next.Month, 1);
    EXPECT_EQ(next.Day, 1);
    EXPECT_EQ(next.Hour, 3);
    EXPECT_EQ(next.Minute, 7);
    EXPECT_EQ(next.Meridiem, "PM");
    EXPECT_EQ(next.Zone, "6");
    EXPECT_EQ(next.Longitude, "93W21");
    EXPECT_EQ(next.Latitude, "45N05");
}

TEST(ReadDayListingTest, TakesEachEventFromTheLastLineThatGivesIt) {
    const std::vector<std::string> lines = {
        "Rise and set times for 6/21/2024",
        ListingLine("6/21/2024", "12:13am", " Sun", "nadirs"),
        ListingLine("6/21/2024", "4:25am", " Sun", "rises"),
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"), // the later line wins
        ListingLine("6/21/2024", "12:14pm", " Sun", "zeniths"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "1:02am", "Moon", "sets and nadirs"), // both fields
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
        ListingLine("6/21/2024", "9:41pm", "Moon", "zeniths"),
        ListingLine("6/21/2024", "3:00pm", "Venus", "rises"),
        ListingLine("6/21/2024", "3:00pm", " Sun", "is in Cancer"), // no event word
        "short",
    };
    RiseSetTimes times;
    RiseSetGiven given;
    RecordingMessages messages;
    ASSERT_EQ(ReadDayListing(lines, test::UsLocale(), times, given, messages),
              ReadOutcome::Completed);

    EXPECT_DOUBLE_EQ(times.SunNadir, At(2024, 6, 21, 0, 13));
    EXPECT_DOUBLE_EQ(times.SunRise, At(2024, 6, 21, 4, 26));
    EXPECT_DOUBLE_EQ(times.SunZenith, At(2024, 6, 21, 12, 14));
    EXPECT_DOUBLE_EQ(times.SunSet, At(2024, 6, 21, 20, 3));
    EXPECT_DOUBLE_EQ(times.MoonNadir, At(2024, 6, 21, 1, 2));
    EXPECT_DOUBLE_EQ(times.MoonSet, At(2024, 6, 21, 1, 2));
    EXPECT_DOUBLE_EQ(times.MoonRise, At(2024, 6, 21, 21, 40));
    EXPECT_DOUBLE_EQ(times.MoonZenith, At(2024, 6, 21, 21, 41));
    EXPECT_DOUBLE_EQ(times.NextSunRise, 0);
    EXPECT_TRUE(given.SunNadir && given.SunRise && given.SunZenith && given.SunSet);
    EXPECT_TRUE(given.MoonNadir && given.MoonRise && given.MoonZenith && given.MoonSet);
    EXPECT_FALSE(given.NextSunRise);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(ReadDayListingTest, KeepsFieldsTheListingDoesNotGive) {
    RiseSetTimes times;
    times.MoonRise = At(2024, 6, 20, 21, 0);
    RiseSetGiven given;
    RecordingMessages messages;
    ReadDayListing({ListingLine("6/21/2024", "4:26am", " Sun", "rises")}, test::UsLocale(), times,
                   given, messages);

    EXPECT_DOUBLE_EQ(times.MoonRise, At(2024, 6, 20, 21, 0));
    EXPECT_FALSE(given.MoonRise);
    EXPECT_TRUE(given.SunRise);
}

TEST(ReadDayListingTest, YearFirstLocaleShowsTheMessageOnceAndStops) {
    const std::vector<std::string> lines = {
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    times.SunSet = At(2024, 6, 20, 20, 2);
    RiseSetGiven given;
    RecordingMessages messages;
    EXPECT_EQ(ReadDayListing(lines, test::YearFirstLocale(), times, given, messages),
              ReadOutcome::Stopped);

    EXPECT_EQ(messages.messages, std::vector<std::string>{kDateFormatMessage});
    EXPECT_EQ(std::string(kDateFormatMessage),
              "Sorry, Nivor is only compatible with date formats of mdy or dmy. You can Use "
              "Control Panel Regional Settings to change to a supported format.");
    EXPECT_DOUBLE_EQ(times.SunSet, At(2024, 6, 20, 20, 2));
    EXPECT_FALSE(given.SunRise || given.SunSet || given.MoonRise);
}

TEST(ReadDayListingTest, StopsAtTheFirstBadLineKeepingEarlierOnes) {
    const std::vector<std::string> lines = {
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/21/2024", "8:x3pm", " Sun", "sets"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    RiseSetGiven given;
    RecordingMessages messages;
    EXPECT_EQ(ReadDayListing(lines, test::UsLocale(), times, given, messages),
              ReadOutcome::Stopped);
    EXPECT_EQ(messages.messages.size(), 1U);
    EXPECT_DOUBLE_EQ(times.SunRise, At(2024, 6, 21, 4, 26));
    EXPECT_DOUBLE_EQ(times.MoonRise, 0);
}

TEST(ReadNextDayListingTest, TakesOnlyTheSunrise) {
    const std::vector<std::string> lines = {
        ListingLine("22-06-2024", "4:27am", " Sun", "rises"),
        ListingLine("22-06-2024", "8:03pm", " Sun", "sets"),
        ListingLine("22-06-2024", "10:01pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    RiseSetGiven given;
    ReadNextDayListing(lines, test::DottedDayFirstLocale(), times, given);

    EXPECT_DOUBLE_EQ(times.NextSunRise, At(2024, 6, 22, 4, 27));
    EXPECT_TRUE(given.NextSunRise);
    EXPECT_DOUBLE_EQ(times.SunSet, 0);
    EXPECT_DOUBLE_EQ(times.MoonRise, 0);
    EXPECT_FALSE(given.SunSet || given.MoonRise);
}

TEST(ReadNextDayListingTest, RaisesTheConversionError) {
    RiseSetTimes times;
    RiseSetGiven given;
    try {
        ReadNextDayListing({ListingLine("06/22/2024", "4:27am", " Sun", "rises")},
                           test::YearFirstLocale(), times, given);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'06/22/2024 4:27am' is not a valid date and time");
    }
    EXPECT_FALSE(given.NextSunRise);
}

TEST(LoadListingTest, MissingFileGivesNoListing) {
    const auto dir = std::filesystem::temp_directory_path() / "nivor_hours_load_listing";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "riseset.txt").string();

    EXPECT_FALSE(LoadListing(path).has_value());

    std::ofstream(path, std::ios::binary) << "one\r\ntwo\rthree\n";
    const auto lines = LoadListing(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three"}));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace nivor
