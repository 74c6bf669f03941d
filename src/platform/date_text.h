#pragma once

#include "platform/date_format.h"

#include <string>

namespace nivor {

// The locale's forms of a date or a time, by name (FormatDateTime's codes in
// one place).
inline std::string ShortDateText(DateTime value, const FormatSettings& settings) {
    return FormatDateTime("ddddd", value, settings);
}
inline std::string LongDateText(DateTime value, const FormatSettings& settings) {
    return FormatDateTime("dddddd", value, settings);
}
inline std::string ShortTimeText(DateTime value, const FormatSettings& settings) {
    return FormatDateTime("t", value, settings);
}
inline std::string LongTimeText(DateTime value, const FormatSettings& settings) {
    return FormatDateTime("tt", value, settings);
}
// A span of hours and minutes ("10:27"): the hours as a count without a
// leading zero, the minutes in two digits.
inline std::string DurationText(DateTime span, const FormatSettings& settings) {
    return FormatDateTime("H:MM", span, settings);
}
// The short date, then the long time unless the time of day is 00:00:00.
inline std::string DateTimeText(DateTime value, const FormatSettings& settings) {
    return FormatDateTime("c", value, settings);
}

} // namespace nivor
