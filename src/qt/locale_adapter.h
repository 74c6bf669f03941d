#pragma once

#include "platform/format_settings.h"

#include <QLocale>
#include <QString>

#include <string>

namespace nivor {

// The bridge from Qt's locale to the program's FormatSettings, read once at
// start. Qt's date-time format letters are translated into the language of
// FormatDateTime; a two-digit year in the short date becomes four digits, and
// a time-zone letter is dropped from the times. The C/POSIX locale gets the
// US defaults that FormatSettings starts with. Names and literal texts are
// converted to Windows-1252 (characters outside it become "?"), or with
// LocaleText::Utf8 kept whole in UTF-8, for a face that writes UTF-8.
enum class LocaleText { Win1252, Utf8 };
FormatSettings FormatSettingsFromLocale(const QLocale& locale,
                                        LocaleText text = LocaleText::Win1252);

// One Qt date-time format in the language of FormatDateTime. `dateSeparator`
// and `timeSeparator` are written as "/" and ":", which FormatDateTime turns
// back into the locale's separators; other letters and specials are quoted.
std::string TranslateQtFormat(const QString& qtFormat, char dateSeparator, char timeSeparator,
                              bool widenYear, LocaleText text = LocaleText::Win1252);

// The display formats of the main window's pickers, in Qt's language: the
// short date with a four-digit year, and the long time without a time zone.
QString PickerDateFormat(const QLocale& locale);
QString PickerTimeFormat(const QLocale& locale);

} // namespace nivor
