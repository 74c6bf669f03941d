#pragma once

#include "platform/format_settings.h"

namespace nivor::testing {

// Format settings of three locales as the desktop program would fill them.
// Texts are Windows-1252: "M\xE4rz" is "März".

inline FormatSettings UsLocale() {
    return FormatSettings{};
}

inline FormatSettings GermanLocale() {
    FormatSettings s;
    s.ShortDateFormat = "dd.MM.yyyy";
    s.LongDateFormat = "dddd, d. MMMM yyyy";
    s.ShortTimeFormat = "HH:mm";
    s.LongTimeFormat = "HH:mm:ss";
    s.DateSeparator = '.';
    s.TimeSeparator = ':';
    s.TimeAMString = "";
    s.TimePMString = "";
    s.ShortMonthNames = {"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun",
                         "Jul", "Aug", "Sep",    "Okt", "Nov", "Dez"};
    s.LongMonthNames = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    s.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    s.LongDayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                      "Donnerstag", "Freitag", "Samstag"};
    return s;
}

inline FormatSettings BritishLocale() {
    FormatSettings s;
    s.ShortDateFormat = "dd/MM/yyyy";
    s.LongDateFormat = "dd MMMM yyyy";
    s.ShortTimeFormat = "HH:mm";
    s.LongTimeFormat = "HH:mm:ss";
    s.TimeAMString = "am";
    s.TimePMString = "pm";
    return s;
}

} // namespace nivor::testing
