#include "platform/date_parse.h"

#include "locales.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <optional>

namespace nivor {
namespace {

using testing::BritishLocale;
using testing::GermanLocale;
using testing::UsLocale;

constexpr int kThisYear = 2025;

struct Moment {
    int year, month, day, hour, minute, second;
};

DateTime ValueOf(const Moment& m) {
    DateTime date = 0;
    DateTime time = 0;
    EXPECT_TRUE(TryEncodeDate(m.year, m.month, m.day, date));
    EXPECT_TRUE(TryEncodeTime(m.hour, m.minute, m.second, 0, time));
    return CombineDateTime(date, time);
}

// Day-first, with "." as both the date and the time separator.
FormatSettings DotLocale() {
    FormatSettings s = GermanLocale();
    s.TimeSeparator = '.';
    s.ShortTimeFormat = "H.mm";
    return s;
}

FormatSettings YearFirstLocale() {
    FormatSettings s;
    s.ShortDateFormat = "yyyy-MM-dd";
    s.DateSeparator = '-';
    return s;
}

// A locale with marks of its own, one of them beyond ASCII.
FormatSettings MarkLocale() {
    FormatSettings s = GermanLocale();
    s.TimeAMString = "vorm.";
    s.TimePMString = "\xC9M";
    return s;
}

TEST(TryStrToDateTime, ReadsListingDatesAndTimes) {
    struct Case {
        const char* text;
        FormatSettings settings;
        std::optional<Moment> moment;
    } const cases[] = {
        {"12/25/199711:50pm", UsLocale(), Moment{1997, 12, 25, 23, 50, 0}},
        {"12/25/1997 11:50pm", UsLocale(), Moment{1997, 12, 25, 23, 50, 0}},
        {" 12/ 25 /1997   11 : 50 PM", UsLocale(), Moment{1997, 12, 25, 23, 50, 0}},
        {"12/25/1997", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25/1997/  ", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25/1997 12:00am", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25/1997 12:30AM", UsLocale(), Moment{1997, 12, 25, 0, 30, 0}},
        {"12/25/1997 12:00pm", UsLocale(), Moment{1997, 12, 25, 12, 0, 0}},
        {"12/25/1997 pm 1:05", UsLocale(), Moment{1997, 12, 25, 13, 5, 0}},
        {"12/25/1997 13:05", UsLocale(), Moment{1997, 12, 25, 13, 5, 0}},
        {"12/25/1997 7", UsLocale(), Moment{1997, 12, 25, 7, 0, 0}},
        {"12/25/1997 7:50:30am and more", UsLocale(), Moment{1997, 12, 25, 7, 50, 30}},
        {"12/25/19971", UsLocale(), Moment{1997, 12, 25, 1, 0, 0}},
        {"12/25/01997", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25/97 1:00", UsLocale(), Moment{2097, 12, 25, 1, 0, 0}},
        {"12/25 11:50pm", UsLocale(), Moment{kThisYear, 12, 25, 23, 50, 0}},
        {"12/29/1899 6:00", UsLocale(), Moment{1899, 12, 29, 6, 0, 0}},
        {"25.12.1997 7.50am", DotLocale(), Moment{1997, 12, 25, 7, 50, 0}},
        {"25.12.1997 19.50", DotLocale(), Moment{1997, 12, 25, 19, 50, 0}},
        {"25.12 7.50", DotLocale(), Moment{kThisYear, 12, 25, 7, 50, 0}},
        {"25/12/1997 11:50pm", BritishLocale(), Moment{1997, 12, 25, 23, 50, 0}},
        {"25.12.1997 \xE9m 7:50", MarkLocale(), Moment{1997, 12, 25, 19, 50, 0}},
        {"25.12.1997 7:50 VORM.", MarkLocale(), Moment{1997, 12, 25, 7, 50, 0}},
        {"1997-12-25 10:00", YearFirstLocale(), Moment{1997, 12, 25, 10, 0, 0}},
        // Failures.
        {"12/25/199711:50pm", YearFirstLocale(), std::nullopt},
        {"12/25/199711:50pm", DotLocale(), std::nullopt},
        {"25-12-1997 7:50am", DotLocale(), std::nullopt},
        {"2/30/2024 1:00", UsLocale(), std::nullopt},
        {"13/25/1997", UsLocale(), std::nullopt},
        {"12/25/1997 13:05pm", UsLocale(), std::nullopt},
        {"12/25/1997 0:05am", UsLocale(), std::nullopt},
        {"12/25/1997 24:00", UsLocale(), std::nullopt},
        {"12/25/1997 11:60", UsLocale(), std::nullopt},
        {"12/25/1997 11:", UsLocale(), std::nullopt},
        {"12/25/1997 x", UsLocale(), std::nullopt},
        {"12/25/ 11:50pm", UsLocale(), std::nullopt},
        {"11:50pm", UsLocale(), std::nullopt},
        {"", UsLocale(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime value = -12345;
        const bool ok = TryStrToDateTime(c.text, c.settings, kThisYear, value);
        ASSERT_EQ(ok, c.moment.has_value());
        if (c.moment) {
            EXPECT_DOUBLE_EQ(value, ValueOf(*c.moment));
        } else {
            EXPECT_EQ(value, -12345);
        }
    }
}

TEST(TryStrToDate, NeedsTheWholeTextToBeADate) {
    struct Case {
        const char* text;
        FormatSettings settings;
        std::optional<Moment> date;
    } const cases[] = {
        {"12/25/1997", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {" 12 / 25 / 1997 ", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25/1997/", UsLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"12/25", UsLocale(), Moment{kThisYear, 12, 25, 0, 0, 0}},
        {"12/25/98", UsLocale(), Moment{2098, 12, 25, 0, 0, 0}},
        {"1/2/0", UsLocale(), Moment{2000, 1, 2, 0, 0, 0}},
        {"2/29/2024", UsLocale(), Moment{2024, 2, 29, 0, 0, 0}},
        {"25.12.1997", GermanLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"3.5", GermanLocale(), Moment{kThisYear, 5, 3, 0, 0, 0}},
        {"25/12/98", BritishLocale(), Moment{2098, 12, 25, 0, 0, 0}},
        {"1997-12-25", YearFirstLocale(), Moment{1997, 12, 25, 0, 0, 0}},
        {"98-12-25", YearFirstLocale(), Moment{2098, 12, 25, 0, 0, 0}},
        // Failures.
        {"2/30/2024", UsLocale(), std::nullopt},
        {"30.02.2024", GermanLocale(), std::nullopt},
        {"2/29/2023", UsLocale(), std::nullopt},
        {"0/1/2024", UsLocale(), std::nullopt},
        {"12/25/1997//", UsLocale(), std::nullopt},
        {"12/25/1997 1:00", UsLocale(), std::nullopt},
        {"12/25/1997x", UsLocale(), std::nullopt},
        {"12/25/10000", UsLocale(), std::nullopt},
        {"12.25.1997", UsLocale(), std::nullopt},
        {"/12/25", UsLocale(), std::nullopt},
        {"12", UsLocale(), std::nullopt},
        {"", UsLocale(), std::nullopt},
        {"  ", UsLocale(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime value = -12345;
        ASSERT_EQ(TryStrToDate(c.text, c.settings, kThisYear, value), c.date.has_value());
        EXPECT_EQ(value, c.date ? ValueOf(*c.date) : -12345);
    }
}

// ISO dates and 24-hour times are read in every locale beside its own forms,
// so that one file converts under de_DE, en_GB and en_US alike.
TEST(TryStrToDate, ReadsIsoDatesInEveryLocale) {
    FormatSettings dotted = GermanLocale();
    dotted.ShortTimeFormat = "H.mm";
    dotted.TimeSeparator = '.';
    for (const FormatSettings& settings :
         {UsLocale(), GermanLocale(), BritishLocale(), YearFirstLocale(), dotted}) {
        SCOPED_TRACE(settings.ShortDateFormat);
        DateTime value = 0;
        ASSERT_TRUE(TryStrToDate("2024-03-20", settings, kThisYear, value));
        EXPECT_EQ(value, ValueOf(Moment{2024, 3, 20, 0, 0, 0}));
        ASSERT_TRUE(TryStrToDate(" 2024-3-5 ", settings, kThisYear, value));
        EXPECT_EQ(value, ValueOf(Moment{2024, 3, 5, 0, 0, 0}));
        for (const char* bad : {"2024-02-30", "2024-13-01", "2024-03", "2024-03-20x"}) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(TryStrToDate(bad, settings, kThisYear, value));
        }
        ASSERT_TRUE(TryStrToTime("14:30", settings, value));
        EXPECT_NEAR(value, (14 * 60 + 30) / 1440.0, 1e-9);
        ASSERT_TRUE(TryStrToTime("22:06:30", settings, value));
        EXPECT_FALSE(TryStrToTime("24:00", settings, value));
    }
    // The locale's own forms keep their meaning.
    DateTime value = 0;
    ASSERT_TRUE(TryStrToDate("20.03.2024", GermanLocale(), kThisYear, value));
    EXPECT_EQ(value, ValueOf(Moment{2024, 3, 20, 0, 0, 0}));
    ASSERT_TRUE(TryStrToTime("14.30", dotted, value));
    EXPECT_NEAR(value, (14 * 60 + 30) / 1440.0, 1e-9);
}

TEST(TryStrToTime, ReadsHoursMinutesSecondsAndMarks) {
    struct Case {
        const char* text;
        FormatSettings settings;
        int hour, minute, second; // hour -1: not a valid time
    } const cases[] = {
        {"11:50", UsLocale(), 11, 50, 0},
        {"11:50:30", UsLocale(), 11, 50, 30},
        {" 11 : 50 : 30 ", UsLocale(), 11, 50, 30},
        {"7", UsLocale(), 7, 0, 0},
        {"11:50 pm", UsLocale(), 23, 50, 0},
        {"pm 11:50", UsLocale(), 23, 50, 0},
        {"11:50PM", UsLocale(), 23, 50, 0},
        {"12 am", UsLocale(), 0, 0, 0},
        {"12 pm", UsLocale(), 12, 0, 0},
        {"12:00AM", UsLocale(), 0, 0, 0},
        {"1 am", UsLocale(), 1, 0, 0},
        {"0:00", UsLocale(), 0, 0, 0},
        {"23:59:59", UsLocale(), 23, 59, 59},
        {"19:50", GermanLocale(), 19, 50, 0},
        {"7:50 pm", GermanLocale(), 19, 50, 0},
        {"7.50.05", DotLocale(), 7, 50, 5},
        {"7:50 pm", BritishLocale(), 19, 50, 0},
        {"vorm. 7:50", MarkLocale(), 7, 50, 0},
        {"7:50 \xE9m", MarkLocale(), 19, 50, 0},
        // Failures.
        {"24:00", UsLocale(), -1, 0, 0},
        {"13 pm", UsLocale(), -1, 0, 0},
        {"0 am", UsLocale(), -1, 0, 0},
        {"11:60", UsLocale(), -1, 0, 0},
        {"11:50:60", UsLocale(), -1, 0, 0},
        {"11:50 xm", UsLocale(), -1, 0, 0},
        {"11:50pm later", UsLocale(), -1, 0, 0},
        {"pm 11:50 am", UsLocale(), -1, 0, 0},
        {"11:50:30.5", UsLocale(), -1, 0, 0},
        {"11.50", UsLocale(), -1, 0, 0},
        {"11:", UsLocale(), -1, 0, 0},
        {"am", UsLocale(), -1, 0, 0},
        {"", UsLocale(), -1, 0, 0},
        {"  ", UsLocale(), -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime value = -12345;
        ASSERT_EQ(TryStrToTime(c.text, c.settings, value), c.hour >= 0);
        if (c.hour >= 0) {
            EXPECT_DOUBLE_EQ(value, ValueOf({1899, 12, 30, c.hour, c.minute, c.second}));
        } else {
            EXPECT_EQ(value, -12345);
        }
    }
}

TEST(StrToDateTime, RaisesTheConversionMessages) {
    const auto messageOf = [](auto convert) {
        try {
            convert();
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf([] { StrToDate("30.02.2024", GermanLocale(), kThisYear); }),
              "'30.02.2024' is not a valid date");
    EXPECT_EQ(messageOf([] { StrToTime("25:00", UsLocale()); }), "'25:00' is not a valid time");
    EXPECT_EQ(messageOf([] { StrToDateTime("1997/12/2511:50pm", UsLocale(), kThisYear); }),
              "'1997/12/2511:50pm' is not a valid date and time");
    EXPECT_EQ(StrToDate("12/25/1997", UsLocale(), kThisYear), ValueOf({1997, 12, 25, 0, 0, 0}));
    EXPECT_EQ(StrToTime("6 am", UsLocale()), 0.25);
    EXPECT_EQ(StrToDateTime("12/25/1997 6am", UsLocale(), kThisYear),
              ValueOf({1997, 12, 25, 6, 0, 0}));
}

} // namespace
} // namespace nivor
