#pragma once

#include "hours/rise_set_reader.h"
#include "platform/datetime.h"

#include <string>
#include <vector>

namespace nivor::test {

// One rise and set listing line in the bundled engine's layout without the
// sign: the weekday in columns 1 to 6, the date right-aligned in columns 7 to
// 16, a blank, the time right-aligned in columns 18 to 24, then the object's
// name right-aligned to end in column 32 and the event word after a blank.
inline std::string ListingLine(const std::string& date, const std::string& time,
                               const std::string& object, const std::string& event) {
    std::string line = "Day   ";
    line += (std::string(10, ' ') + date).substr(date.size());
    line += ' ';
    line += (std::string(7, ' ') + time).substr(time.size());
    line += (std::string(8, ' ') + object).substr(object.size());
    line += ' ' + event;
    return line;
}

inline DateTime At(int year, int month, int day, int hour, int minute, int second = 0) {
    DateTime date = 0;
    DateTime time = 0;
    TryEncodeDate(year, month, day, date);
    TryEncodeTime(hour, minute, second, 0, time);
    return date + time;
}

// The day listing of Friday 21 June 2024 at the default place (month-first
// dates), with a heading line the reader skips, and the next day's listing.
inline std::vector<std::string> FridayListing() {
    return {
        "Rise and set times",
        ListingLine("6/21/2024", "12:14am", " Sun", "nadirs"),
        ListingLine("6/21/2024", "4:26am", " Sun", "rises"),
        ListingLine("6/21/2024", "4:09am", "Moon", "sets"),
        ListingLine("6/21/2024", "11:02am", "Moon", "nadirs"),
        ListingLine("6/21/2024", "12:14pm", " Sun", "zeniths"),
        ListingLine("6/21/2024", "8:03pm", " Sun", "sets"),
        ListingLine("6/21/2024", "9:40pm", "Moon", "rises"),
        ListingLine("6/21/2024", "11:41pm", "Moon", "zeniths"),
    };
}
inline std::vector<std::string> SaturdayListing() {
    return {
        ListingLine("6/22/2024", "4:27am", " Sun", "rises"),
        ListingLine("6/22/2024", "8:03pm", " Sun", "sets"),
    };
}

// A month-first locale with "/" and ":" (the settings' defaults).
inline ListingLocale UsLocale() {
    return ListingLocale{FormatSettings{}, kMonthFirstSwitch, 2024};
}

// A day-first locale whose date and time separators are both ".", with the
// engine asked for day-first dates.
inline ListingLocale DottedDayFirstLocale() {
    FormatSettings format;
    format.ShortDateFormat = "dd.MM.yyyy";
    format.ShortTimeFormat = "hh.mm";
    format.LongTimeFormat = "hh.mm.ss";
    format.DateSeparator = '.';
    format.TimeSeparator = '.';
    return ListingLocale{format, kDayFirstSwitch, 2024};
}

// A year-first locale: the engine is asked for month-first dates, which this
// locale cannot read.
inline ListingLocale YearFirstLocale() {
    FormatSettings format;
    format.ShortDateFormat = "yyyy-MM-dd";
    format.DateSeparator = '-';
    return ListingLocale{format, kMonthFirstSwitch, 2024};
}

} // namespace nivor::test
