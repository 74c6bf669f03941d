#pragma once

#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <string>

namespace nivor {

// The locale's text-to-date and text-to-time conversions. Blanks are allowed
// before every number, separator and mark; numbers are read digit by digit
// while the value so far is below 1000 (so at most four digits, and a digit
// right behind a four-digit number starts the next item). `currentYear` gives
// the year of a two-number date and the century of a year 0 to 99.

// Date: two or three numbers with the date separator, ordered by
// ShortDateOrder; one separator may follow; then only blanks. In every locale
// an ISO date ("2024-03-20": a four-digit year, "-", month, "-", day) is read
// as well.
bool TryStrToDate(const std::string& text, const FormatSettings& settings, int currentYear,
                  DateTime& out);

// Time: an optional AM/PM mark (the locale's or "AM"/"PM", any case), hours,
// optional minutes and seconds after the time separator, then the mark if it
// did not come first; then only blanks. With a mark the hour is 1 to 12.
// In every locale a time with ":" ("14:30", "14:30:05") is read as well.
bool TryStrToTime(const std::string& text, const FormatSettings& settings, DateTime& out);

// Date, then (if text remains) a time; text after the time is ignored. The
// value is the date with the time of day (CombineDateTime).
bool TryStrToDateTime(const std::string& text, const FormatSettings& settings, int currentYear,
                      DateTime& out);

// As above, raising Error("'%s' is not a valid date"), ("'%s' is not a valid
// time") and ("'%s' is not a valid date and time") with the text.
DateTime StrToDate(const std::string& text, const FormatSettings& settings, int currentYear);
DateTime StrToTime(const std::string& text, const FormatSettings& settings);
DateTime StrToDateTime(const std::string& text, const FormatSettings& settings, int currentYear);

// The year of the local clock, for `currentYear` above.
int CurrentYear();

} // namespace nivor
