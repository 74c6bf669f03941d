#pragma once

#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <string>

namespace nivor {

// Formats `value` with `format`, in this language (letters in either case):
//   c       short date, then a blank and the long time unless the time of day
//           is 00:00:00
//   d dd    day without / with leading zero;  ddd dddd  short / long day name
//   ddddd   short date format;  dddddd  long date format
//   m mm    month (minutes right after h or hh);  mmm mmmm  short / long month
//   yy yyyy two- / four-digit year
//   h hh    hour (12-hour clock when an am/pm token is in the format)
//   n nn    minutes;  s ss  seconds;  z zzz  milliseconds
//   t tt    short / long time format
//   am/pm a/p  the letters in the case written;  ampm  the locale's marks
//   /       the date separator;  :  the time separator
//   "..." '...'  literal text;  any other character stands as it is
// The value is first taken to the nearest millisecond. Only the time of day
// is shown for a value below zero as for its absolute value.
std::string FormatDateTime(const std::string& format, DateTime value,
                           const FormatSettings& settings);

} // namespace nivor
