/*
 * Tests the reading of rise-and-set listings. LocalizeSeparators rewrites a line's separators for
 * the locale, ReadListingLine picks the date, time, body and event word out of one line, and
 * ListingDateTime turns those into a DateTime by the locale or throws an Error quoting the joined
 * text. ReadDayListing and ReadNextDayListing apply these to whole listings and fill a
 * RiseSetTimes, while RequestRiseSetListings asks for both listings through a callback and
 * LoadListing reads one from disk. RecordingMessages collects what ReadDayListing would show the
 * user, so each test can check that nothing, or exactly one message, was shown.
 */
#include "hours/rise_set_reader.h"

#include "testing/listing_fixture.h"
#include "platform/error.h"
#include "testing/recording_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace nivor {
namespace {

using test::At;
using test::ListingLine;

using nivor::testing::RecordingMessages;

TEST(LocalizeSeparatorsTest, ChangesSeparatorsOnlyForDayFirstDates) {
    const ListingLocale dotted = test::DottedDayFirstLocale();
    ListingLocale dottedMonthFirst = dotted;
    // Only the date order switch differs between the two locales, so any difference in the results
    // below comes from that switch alone.
    dottedMonthFirst.dateOrderSwitch = kMonthFirstSwitch;

    // With day first, the date's '-' and the time's ':' both become '.', and the time's leading
    // blank is kept as it was.
    EXPECT_EQ(LocalizeSeparators("25-12-1997", dotted), "25.12.1997");
    EXPECT_EQ(LocalizeSeparators(" 7:50am", dotted), " 7.50am");
    EXPECT_EQ(LocalizeSeparators("25-12-1997", dottedMonthFirst), "25-12-1997");
    EXPECT_EQ(LocalizeSeparators(" 7:50am", dottedMonthFirst), " 7:50am");
}

// The layouts a listing may come in: the bundled engine's (the date ending in
// column 16, the name in column 32, the sign in square brackets), Astrolog
// 7's (one blank after the weekday, the name ending in column 30, the sign in
// round or square brackets, day-first numbers padded with blanks), and any
// engine's that leaves columns 1 to 6 blank.
TEST(ReadListingLineTest, FindsTheFieldsOfEveryLayout) {
    // An empty expected value means the line must not read as an event at all.
    struct Case {
        const char* name;
        std::string line;
        std::optional<ListingEvent> expected;
    };
    // The rejected lines cover headings, empty text, a missing or unknown event word, a word after
    // the sign, a missing name, a time before the date, mixed date separators, a three-digit day,
    // a weekday glued to the date and text that ends inside the time.
    const Case cases[] = {
        {"bundled engine, month first", "Tue    5/21/2024  5:26am     Sun [Gem] rises at 57:25'",
         ListingEvent{"5/21/2024", "5:26am", "Sun", "rises"}},
        {"bundled engine, day first", "Fri   26-12-1997 12:44am    Moon [Sco] sets at 247:40'",
         ListingEvent{"26-12-1997", "12:44am", "Moon", "sets"}},
        {"bundled engine, name with a blank",
         "Fri   26-12-1997  5:42am N. Node [Vir] zeniths at 44:46'",
         ListingEvent{"26-12-1997", "5:42am", "N. Node", "zeniths"}},
        {"no sign", ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
         ListingEvent{"6/21/2024", "4:26am", "Sun", "rises"}},
        {"Astrolog 7, month first", "Wed  3/20/2024 12:20am     Sun (Ari) nadirs  at -44:51'",
         ListingEvent{"3/20/2024", "12:20am", "Sun", "nadirs"}},
        {"Astrolog 7, Moon", "Wed  3/20/2024  6:19am    Moon (Can) zeniths at 70:01'",
         ListingEvent{"3/20/2024", "6:19am", "Moon", "zeniths"}},
        {"Astrolog 7, day first, padded numbers",
         "Wed 20- 3-2024  1:22am Mercury (Ari) nadirs  at -36:35'",
         ListingEvent{"20- 3-2024", "1:22am", "Mercury", "nadirs"}},
        {"Astrolog 7, day and month padded", "Sat  6- 4-2024  7:05pm     Sun [Ari] sets    at 1'",
         ListingEvent{"6- 4-2024", "7:05pm", "Sun", "sets"}},
        {"24-hour time with seconds, tabs and a carriage return",
         "Wed\t3/20/2024\t19:40:05\tSun (Ari) sets\r",
         ListingEvent{"3/20/2024", "19:40:05", "Sun", "sets"}},
        {"a heading", "Nivor engine 0.1.0: rise and set times of 5/21/2024 at 93W21 45N05",
         std::nullopt},
        {"an empty line", "", std::nullopt},
        {"no event word", ListingLine("6/21/2024", "3:00pm", " Sun", "is in Cancer"), std::nullopt},
        {"another word after the sign", "Wed  3/20/2024 12:20am     Sun (Ari) crosses",
         std::nullopt},
        {"no weekday", "       5/21/2024  6:00am     Sun rises",
         ListingEvent{"5/21/2024", "6:00am", "Sun", "rises"}},
        {"no weekday, sign and padding", "3/20/2024 12:20am Sun (Ari) nadirs",
         ListingEvent{"3/20/2024", "12:20am", "Sun", "nadirs"}},
        {"Astrolog 7, sunset after midnight",
         "Tue  7/23/2024 12:10am     Sun (Leo) sets    at  99:28' (1.00n 0.17w)",
         ListingEvent{"7/23/2024", "12:10am", "Sun", "sets"}},
        {"a word glued to the date", "Tue5/21/2024  6:00am     Sun rises", std::nullopt},
        {"no name", "Wed  3/20/2024 12:20am (Ari) nadirs", std::nullopt},
        {"time before the date", "Wed 12:20am 3/20/2024 Sun (Ari) nadirs", std::nullopt},
        {"two separators", "Wed  3/20-2024 12:20am     Sun (Ari) nadirs", std::nullopt},
        {"three-digit day", "Wed 3/200/2024 12:20am     Sun (Ari) nadirs", std::nullopt},
        {"ends inside the time", "Riset  6/21/2024  4:26", std::nullopt},
    };
    // SCOPED_TRACE puts the case name into every failure message raised inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ListingEvent> event = ReadListingLine(c.line);
        // ASSERT ends the whole test on a mismatch, so the fields below are only compared when
        // both sides hold an event.
        ASSERT_EQ(event.has_value(), c.expected.has_value());
        if (!event)
            continue;
        EXPECT_EQ(event->Date, c.expected->Date);
        EXPECT_EQ(event->Time, c.expected->Time);
        EXPECT_EQ(event->Body, c.expected->Body);
        EXPECT_EQ(event->Event, c.expected->Event);
    }
}

TEST(ListingDateTimeTest, ConvertsTheDateAndTimeByTheLocale) {
    struct Case {
        const char* name;
        ListingLocale locale;
        ListingEvent event;
        DateTime expected;
    };
    // The locale alone decides the field order. Blanks padding the day or month are accepted in
    // either order, and a 24-hour time needs no am or pm.
    const Case cases[] = {
        {"month first",
         test::UsLocale(),
         {"12/25/1997", "11:50pm", "Sun", "sets"},
         At(1997, 12, 25, 23, 50)},
        {"day first with dotted separators",
         test::DottedDayFirstLocale(),
         {"25-12-1997", "7:50am", "Sun", "rises"},
         At(1997, 12, 25, 7, 50)},
        {"day first, blank-padded numbers",
         test::DottedDayFirstLocale(),
         {"5- 3-2024", "1:22am", "Sun", "rises"},
         At(2024, 3, 5, 1, 22)},
        {"blanks padding a month-first date",
         test::UsLocale(),
         {" 6/ 1/2024", "5:26am", "Sun", "rises"},
         At(2024, 6, 1, 5, 26)},
        {"24-hour time",
         test::UsLocale(),
         {"6/1/2024", "17:26", "Sun", "sets"},
         At(2024, 6, 1, 17, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_DOUBLE_EQ lets the two moments differ by at most four units in the last place, so
        // DateTime must convert to double here.
        EXPECT_DOUBLE_EQ(ListingDateTime(c.event, c.locale), c.expected);
    }
}

TEST(ListingDateTimeTest, ReportsTheJoinedTextWhenItDoesNotConvert) {
    // Month first, "-" is not the dotted locale's date separator.
    ListingLocale locale = test::DottedDayFirstLocale();
    locale.dateOrderSwitch = kMonthFirstSwitch;
    try {
        // The error is expected to quote the date and time joined by one blank, as the check below
        // shows.
        ListingDateTime({"25-12-1997", "7:50am", "Sun", "rises"}, locale);
        // Reached only when ListingDateTime returns instead of throwing.
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'25-12-1997 7:50am' is not a valid date and time");
    }
}

TEST(RequestRiseSetListingsTest, RunsTheDayAndTheNextDay) {
    CalculationState state;
    // The fields are year, month, day, hour, minute, meridiem, zone, longitude and latitude, as
    // the checks on the next-day run below read them back.
    state.CurrentMoment = {2024, 12, 31, 3, 7, "PM", "6", "93W21", "45N05"};
    // The next day crosses a year boundary, so all three date fields of the second run must
    // change.
    state.NextDay = {2025, 1, 1};
    std::vector<std::pair<ChartMoment, std::string>> runs;
    RequestRiseSetListings(
        state, [&runs](AstrologJob job, const ChartMoment& moment, const std::string& name) {
            EXPECT_EQ(job, AstrologJob::RiseSet);
            runs.emplace_back(moment, name);
        });

    // Exactly two runs are made, the current day's first and then the next day's, each under its
    // own file name.
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].second, "riseset.txt");
    EXPECT_EQ(runs[0].first.Day, 31);
    EXPECT_EQ(runs[1].second, "risesetn.txt");
    const ChartMoment& next = runs[1].first;
    EXPECT_EQ(next.Year, 2025);
    EXPECT_EQ(next.Month, 1);
    EXPECT_EQ(next.Day, 1);
    // The next-day run keeps the hour, minute, meridiem, zone and place of the current moment;
    // only the date comes from NextDay.
    EXPECT_EQ(next.Hour, 3);
    EXPECT_EQ(next.Minute, 7);
    EXPECT_EQ(next.Meridiem, "PM");
    EXPECT_EQ(next.Zone, "6");
    EXPECT_EQ(next.Longitude, "93W21");
    EXPECT_EQ(next.Latitude, "45N05");
}

// When one body's event appears more than once, the later line overwrites the earlier one. Lines
// that do not read as events are passed over without a message.
TEST(ReadDayListingTest, TakesEachEventFromTheLastLineThatGivesIt) {
    const std::vector<std::string> lines = {
        "Rise and set times for 6/21/2024",
        ListingLine("6/21/2024", "12:13am", " Sun", "nadirs"),
        ListingLine("6/21/2024", "4:25am", " Sun", "rises"),
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"), // the later line wins
        ListingLine("6/21/2024", "12:14pm", " Sun", "zeniths"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "1:02am", "Moon", "sets"),
        ListingLine("6/21/2024", "1:02am", "Moon", "nadirs"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
        ListingLine("6/21/2024", "9:41pm", "Moon", "zeniths"),
        ListingLine("6/21/2024", "3:00pm", "Venus", "rises"),
        ListingLine("6/21/2024", "3:00pm", " Sun", "is in Cancer"), // no event word
        "short",
    };
    RiseSetTimes times;
    RecordingMessages messages;
    ASSERT_EQ(ReadDayListing(lines, test::UsLocale(), times, messages), ReadOutcome::Completed);

    EXPECT_EQ(times.SunNadir, At(2024, 6, 21, 0, 13));
    EXPECT_EQ(times.SunRise, At(2024, 6, 21, 4, 26));
    EXPECT_EQ(times.SunZenith, At(2024, 6, 21, 12, 14));
    EXPECT_EQ(times.SunSet, At(2024, 6, 21, 20, 3));
    EXPECT_EQ(times.MoonNadir, At(2024, 6, 21, 1, 2));
    // The Moon's set and nadir at the same minute land in separate fields; neither overwrites the
    // other.
    EXPECT_EQ(times.MoonSet, At(2024, 6, 21, 1, 2));
    EXPECT_EQ(times.MoonRise, At(2024, 6, 21, 21, 40));
    EXPECT_EQ(times.MoonZenith, At(2024, 6, 21, 21, 41));
    // DaySunSets gathers every sunset of the day listing, while SunSet holds the last one read.
    EXPECT_EQ(times.DaySunSets, std::vector<DateTime>{At(2024, 6, 21, 20, 3)});
    // The day listing never fills the next day's lists.
    EXPECT_TRUE(times.NextSunRises.empty());
    // The heading, the Venus line, the line without an event word and "short" all pass without a
    // message.
    EXPECT_TRUE(messages.messages.empty());
}

// Only a listing in which no line reads as an event counts as an unknown layout. A line about
// another body still counts as an event line, so it completes even though no Sun or Moon field is
// set.
TEST(ReadDayListingTest, AListingWithoutAnEventLineIsInAnUnknownLayout) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        ReadOutcome expected;
    };
    const Case cases[] = {
        {"no lines", {}, ReadOutcome::UnknownLayout},
        {"headings only", {"Rise and set times", ""}, ReadOutcome::UnknownLayout},
        {"columns of another program",
         {"2024-06-21 04:26 Sun rise", "2024-06-21 20:03 Sun set"},
         ReadOutcome::UnknownLayout},
        {"events of other bodies only",
         {"Fri  6/21/2024  3:00pm   Venus (Can) rises   at 60:00'"},
         ReadOutcome::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RiseSetTimes times;
        RecordingMessages messages;
        EXPECT_EQ(ReadDayListing(c.lines, test::UsLocale(), times, messages), c.expected);
        // The next-day reader reports the same outcome for the same lines.
        EXPECT_EQ(ReadNextDayListing(c.lines, test::UsLocale(), times), c.expected);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_FALSE(times.SunRise.has_value());
        EXPECT_TRUE(times.NextSunRises.empty());
    }
}

// At high latitudes in summer the day listing holds the evening before's
// sunset (just after midnight) as well; every sunset is kept.
TEST(ReadDayListingTest, KeepsEverySunsetAndLeavesUnlistedEventsEmpty) {
    RiseSetTimes times;
    RecordingMessages messages;
    ReadDayListing({ListingLine("6/21/2024", "12:04am", " Sun", "sets"),
                    ListingLine("6/21/2024", "2:55am", " Sun", "rises"),
                    ListingLine("6/21/2024", "11:58pm", " Sun", "sets")},
                   test::UsLocale(), times, messages);

    // The sunset just after midnight and the late evening one both go into DaySunSets, and SunSet
    // holds the later one, 11:58pm.
    EXPECT_EQ(times.SunRise, At(2024, 6, 21, 2, 55));
    EXPECT_EQ(times.SunSet, At(2024, 6, 21, 23, 58));
    EXPECT_EQ(times.DaySunSets,
              (std::vector<DateTime>{At(2024, 6, 21, 0, 4), At(2024, 6, 21, 23, 58)}));
    // Events absent from the listing leave their fields without a value.
    EXPECT_FALSE(times.MoonRise.has_value());
    EXPECT_FALSE(times.SunNadir.has_value());
}

// A year-first locale stops the read before any line is used, so even the valid lines set nothing.
TEST(ReadDayListingTest, YearFirstLocaleShowsTheMessageOnceAndStops) {
    const std::vector<std::string> lines = {
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    RecordingMessages messages;
    EXPECT_EQ(ReadDayListing(lines, test::YearFirstLocale(), times, messages),
              ReadOutcome::Stopped);

    // The message is shown exactly once, not once per line.
    EXPECT_EQ(messages.messages, std::vector<std::string>{kDateFormatMessage});
    // The message text is pinned word for word.
    EXPECT_EQ(std::string(kDateFormatMessage),
              "Sorry, Nivor is only compatible with date formats of mdy or dmy. You can Use "
              "Control Panel Regional Settings to change to a supported format.");
    EXPECT_FALSE(times.SunRise || times.SunSet || times.MoonRise);
}

// Day 32 cannot convert, so reading stops at that line. The sunrise read before it is kept, and
// the moonrise after it is never read.
TEST(ReadDayListingTest, StopsAtTheFirstBadLineKeepingEarlierOnes) {
    const std::vector<std::string> lines = {
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/32/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    RecordingMessages messages;
    EXPECT_EQ(ReadDayListing(lines, test::UsLocale(), times, messages), ReadOutcome::Stopped);
    // The failed conversion is shown as a single message instead of being thrown.
    EXPECT_EQ(messages.messages.size(), 1U);
    EXPECT_EQ(times.SunRise, At(2024, 6, 21, 4, 26));
    EXPECT_FALSE(times.MoonRise.has_value());
}

// The next-day reader appends only Sun rises and sets to NextSunRises and NextSunSets. It ignores
// the moonrise and leaves every day field and DaySunSets untouched.
TEST(ReadNextDayListingTest, TakesOnlyTheSunrisesAndSunsets) {
    const std::vector<std::string> lines = {
        ListingLine("22-06-2024", "4:27am", " Sun", "rises"),
        ListingLine("22-06-2024", "8:03pm", " Sun", "sets"),
        ListingLine("22-06-2024", "10:01pm", "Moon", "rises"),
    };
    RiseSetTimes times;
    // This reader takes no message sink; conversion errors reach the caller as exceptions, as the
    // next test shows.
    ReadNextDayListing(lines, test::DottedDayFirstLocale(), times);

    EXPECT_EQ(times.NextSunRises, std::vector<DateTime>{At(2024, 6, 22, 4, 27)});
    EXPECT_EQ(times.NextSunSets, std::vector<DateTime>{At(2024, 6, 22, 20, 3)});
    EXPECT_FALSE(times.SunRise || times.SunSet || times.MoonRise);
    EXPECT_TRUE(times.DaySunSets.empty());
}

// A date that the year-first locale cannot convert is thrown as an Error, and nothing is appended
// before the throw.
TEST(ReadNextDayListingTest, RaisesTheConversionError) {
    RiseSetTimes times;
    try {
        ReadNextDayListing({ListingLine("06/22/2024", "4:27am", " Sun", "rises")},
                           test::YearFirstLocale(), times);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'06/22/2024 4:27am' is not a valid date and time");
    }
    EXPECT_TRUE(times.NextSunRises.empty());
}

// A missing file gives no value. An existing file is split on CRLF, a lone CR or LF, and a final
// newline adds no empty last line.
TEST(LoadListingTest, MissingFileGivesNoListing) {
    const auto dir = std::filesystem::temp_directory_path() / "nivor_hours_load_listing";
    // Removing the directory first means a file left over from an earlier run cannot make the
    // missing-file check pass.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "riseset.txt").string();

    EXPECT_FALSE(LoadListing(path).has_value());

    // Binary mode writes the line endings exactly as given, so all three kinds reach LoadListing.
    std::ofstream(path, std::ios::binary) << "one\r\ntwo\rthree\nfour\n";
    const auto lines = LoadListing(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two", "three", "four"}));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace nivor
