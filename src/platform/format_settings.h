#pragma once

#include <array>
#include <string>

namespace nivor {

// The locale's formatting settings, in the format-string language of
// FormatDateTime. Texts are single-byte Windows-1252. The members default to
// the US settings that the C/POSIX locale gets.
struct FormatSettings {
    std::string ShortDateFormat = "M/d/yyyy";
    std::string LongDateFormat = "dddd, MMMM d, yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    // Sunday first.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The order of day, month and year in dates of these settings, from the first
// of the letters d, m, y or e (either case) in the short date format; month
// first when none occurs.
enum class DateOrder { MDY, DMY, YMD };
DateOrder ShortDateOrder(const FormatSettings& settings);

// The engine's date-order switch in its set forms: "=Yd" (dates day first)
// when the short date format starts with a day ("d" or "D"), else "_Yd"
// (month first), so that the engine's own settings file cannot change it.
inline constexpr const char* kDayFirstSwitch = "=Yd";
inline constexpr const char* kMonthFirstSwitch = "_Yd";
std::string DateOrderSwitchFor(const FormatSettings& settings);

} // namespace nivor
