#include "platform/date_format.h"

#include "locales.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

using testing::BritishLocale;
using testing::GermanLocale;
using testing::UsLocale;

DateTime At(int year, int month, int day, int hour, int minute, int second, int msec = 0) {
    DateTime date = 0;
    DateTime time = 0;
    EXPECT_TRUE(TryEncodeDate(year, month, day, date));
    EXPECT_TRUE(TryEncodeTime(hour, minute, second, msec, time));
    return CombineDateTime(date, time);
}

DateTime Duration(double hours, double minutes, double seconds) {
    return (hours * 3600 + minutes * 60 + seconds) / 86400;
}

TEST(FormatDateTime, FormatsInThreeLocales) {
    const DateTime morning = At(2024, 3, 5, 9, 5, 7);          // a Tuesday
    const DateTime afternoon = At(2024, 5, 21, 15, 7, 9, 250); // a Tuesday
    const DateTime midnight = At(2024, 5, 21, 0, 0, 0);
    const DateTime noon = At(2024, 5, 21, 12, 0, 0);
    struct Case {
        const char* format;
        DateTime value;
        const char* us;
        const char* german;
        const char* british;
    } const cases[] = {
        {"ddddd", morning, "3/5/2024", "05.03.2024", "05/03/2024"},
        {"dddddd", morning, "Tuesday, March 5, 2024", "Dienstag, 5. M\xE4rz 2024", "05 March 2024"},
        {"t", morning, "9:05 AM", "09:05", "09:05"},
        {"tt", morning, "9:05:07 AM", "09:05:07", "09:05:07"},
        {"t", afternoon, "3:07 PM", "15:07", "15:07"},
        {"tt", afternoon, "3:07:09 PM", "15:07:09", "15:07:09"},
        {"c", afternoon, "5/21/2024 3:07:09 PM", "21.05.2024 15:07:09", "21/05/2024 15:07:09"},
        {"", afternoon, "5/21/2024 3:07:09 PM", "21.05.2024 15:07:09", "21/05/2024 15:07:09"},
        {"c", midnight, "5/21/2024", "21.05.2024", "21/05/2024"},
        {"c", midnight + 0.4 / 86400, "5/21/2024", "21.05.2024", "21/05/2024"},
        {"c", midnight + 1.0 / 86400, "5/21/2024 12:00:01 AM", "21.05.2024 00:00:01",
         "21/05/2024 00:00:01"},
        {"t", midnight, "12:00 AM", "00:00", "00:00"},
        {"t", noon, "12:00 PM", "12:00", "12:00"},
        {"H:MM", afternoon, "15:07", "15:07", "15:07"},
        {"H:MM", morning, "9:05", "9:05", "9:05"},
        {"ddd dd mmm mmmm yy", morning, "Tue 05 Mar March 24", "Di 05 M\xE4r M\xE4rz 24",
         "Tue 05 Mar March 24"},
        {"yyyy/mm/dd hh:nn:ss.zzz", afternoon, "2024/05/21 15:07:09.250", "2024.05.21 15:07:09.250",
         "2024/05/21 15:07:09.250"},
        {"h:mm am/pm|h:mm a/p|hh AM/PM|h ampm", afternoon, "3:07 pm|3:07 p|03 PM|3 PM",
         "3:07 pm|3:07 p|03 PM|3 ", "3:07 pm|3:07 p|03 PM|3 pm"},
        {"h:mm A/P", morning, "9:05 A", "9:05 A", "9:05 A"},
        {"\"e.v.\" d 'of' mmmm", morning, "e.v. 5 of March", "e.v. 5 of M\xE4rz",
         "e.v. 5 of March"},
        {"m/d h:m", morning, "3/5 9:5", "3.5 9:5", "3/5 9:5"},
        {"'unclosed", morning, "unclosed", "unclosed", "unclosed"},
        {"y yyy z zz", afternoon, "24 2024 250 250", "24 2024 250 250", "24 2024 250 250"},
    };
    const FormatSettings us = UsLocale();
    const FormatSettings german = GermanLocale();
    const FormatSettings british = BritishLocale();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, c.value, us), c.us);
        EXPECT_EQ(FormatDateTime(c.format, c.value, german), c.german);
        EXPECT_EQ(FormatDateTime(c.format, c.value, british), c.british);
    }
}

TEST(FormatDateTime, RoundsToTheMillisecondAndShowsTheTimePartOfNegativeValues) {
    struct Case {
        const char* name;
        const char* format;
        DateTime value;
        const char* text;
    } const cases[] = {
        {"9:05:59.9996 rounds up", "H:MM", Duration(9, 5, 59.9996), "9:06"},
        {"9:05:59 keeps its minute", "H:MM", Duration(9, 5, 59), "9:05"},
        {"12 hours", "H:MM", Duration(12, 0, 0), "12:00"},
        {"whole days ignored", "H:MM", 3 + Duration(7, 30, 0), "7:30"},
        {"rounding into the next day", "H:MM", Duration(23, 59, 59.9996), "0:00"},
        {"negative duration", "H:MM", -Duration(6, 15, 0), "6:15"},
        {"negative with days", "H:MM", -(2 + Duration(18, 0, 0)), "18:00"},
        {"negative in short time", "t", -Duration(13, 5, 0), "1:05 PM"},
        {"value below zero", "c", -1.25, "12/29/1899 6:00:00 AM"},
        {"millisecond rounding", "ss.zzz", Duration(0, 0, 1.2346), "01.235"},
    };
    const FormatSettings us = UsLocale();
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.format, c.value, us), c.text) << c.name;
    }

    FormatSettings dots = GermanLocale();
    dots.TimeSeparator = '.';
    EXPECT_EQ(FormatDateTime("H:MM", Duration(9, 5, 59.9996), dots), "9.06");
}

TEST(FormatDateTime, SurvivesSelfReferringAndOddSettings) {
    FormatSettings odd;
    odd.ShortDateFormat = "ddddd|c";
    odd.LongTimeFormat = "tt";
    odd.DateSeparator = '\0';
    EXPECT_EQ(FormatDateTime("c", 0.5, odd), "|  ");
    EXPECT_EQ(FormatDateTime("m/d", 0.5, odd), "1230");
    // Out of the supported years: no names, no fault.
    EXPECT_EQ(FormatDateTime("mmmm yyyy|", 1e12, UsLocale()), " 0000|");
}

} // namespace
} // namespace nivor
