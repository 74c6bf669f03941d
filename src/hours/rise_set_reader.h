#pragma once

#include "bridge/astrolog_job.h"
#include "calc/thelemic_date.h"
#include "hours/rise_set_times.h"
#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivor {

class UserMessages;

// The engine's rise and set listings for the picked date and the date after
// it, relative to the current folder.
inline constexpr const char* kDayListingName = "riseset.txt";
inline constexpr const char* kNextDayListingName = "risesetn.txt";
inline constexpr const char* kDayListingPath = "astrolog/riseset.txt";
inline constexpr const char* kNextDayListingPath = "astrolog/risesetn.txt";

// Shown once when a Sun or Moon line of the day listing holds a date or time
// that is not in the engine's layout (a damaged listing, another engine).
inline constexpr const char* kDateFormatMessage =
    "The rise and set listing holds a date or time that Nivor cannot read.";

// Shown, and the command ended, when a listing holds a Sun or Moon event line
// that does not read, or no Sun line of its date at all: never taken for a
// day without sunrise.
inline constexpr const char* kUnknownLayoutMessage =
    "The rise and set listing is not in a layout Nivor can read. If the engine is Astrolog, a "
    "line in its settings file astrolog.as may be the cause.";

// How a listing's date and time texts are read: the locale's settings, the
// DateOrderSwitch the engine ran with (kDayFirstSwitch or kMonthFirstSwitch),
// and the current year (for two-digit years and two-number dates).
struct ListingLocale {
    FormatSettings format;
    std::string dateOrderSwitch;
    int currentYear = 0;
};

// With day-first dates asked for, every "-" becomes the locale's date
// separator and every ":" its time separator; otherwise the text is returned
// as it is. The length never changes.
std::string LocalizeSeparators(std::string text, const ListingLocale& locale);

// A listing line as plain text: an HTML listing's tags ("<font ...>") are
// dropped (and a tag left open runs to the end of the line) and its
// character references for a blank, "&", "<", ">" and a quote are replaced.
// A line without "<" or "&" is returned as it is.
std::string PlainListingLine(const std::string& line);

// One event line of a rise and set listing, as its fields read.
struct ListingEvent {
    std::string Date;  // "6/21/2024", "20- 3-2024": blanks may pad the numbers
    std::string Time;  // "4:26am", "12:20am", "13:05"
    std::string Body;  // "Sun", "Moon", "N. Node"
    std::string Event; // "rises", "zeniths", "sets" or "nadirs"
};

// Reads a line by its fields rather than by columns, so that any layout an
// engine may write is read: perhaps a weekday word (not read); the date (three numbers with one
// separator, each number perhaps padded with blanks); the time (hours ":"
// minutes, perhaps ":" seconds, perhaps "am" or "pm"); the body's name, which
// may hold blanks; perhaps the sign in round or square brackets, alone
// ("(Can)") or with its degrees and minutes ("( 0Can14)"); then the event
// word. Anything after the event word is not read, and blanks, tabs and a
// stray carriage return count alike. Nothing for any other line.
std::optional<ListingEvent> ReadListingLine(std::string_view line);

// The event's date-time: the date and time texts read in the engine's own
// layout (month first, or day first when the engine ran with the day-first
// switch; any one date separator; hours ":" minutes, perhaps "am" or "pm"),
// so that every locale reads them, year-first ones included. Raises
// Error("'%s' is not a valid date and time") with the joined text.
DateTime ListingDateTime(const ListingEvent& event, const ListingLocale& locale);

// The current moment moved to the next date.
ChartMoment NextDayMoment(const CalculationState& state);

// Runs the two rise-and-set jobs: the current moment with output riseset.txt,
// then the same moment moved to the next date with output risesetn.txt.
void RequestRiseSetListings(const CalculationState& state, const JobRunner& runJob);

// The lines of a listing, or nothing when the file does not exist. Raises
// Error("Cannot open file %s") when it exists but cannot be read.
std::optional<std::vector<std::string>> LoadListing(const std::string& path);

// Completed: the listing was read. Stopped: a message has been shown and the
// command must end. UnknownLayout: a line names a Sun or Moon event but does
// not read as one (or names more than one event), or no Sun line of the
// listing's date reads: the listing cannot tell whether the Sun rises.
enum class ReadOutcome { Completed, Stopped, UnknownLayout };

// Both readers take each line as plain text (an HTML listing's tags and
// character references dropped) and, when `listingDate` is given, read only
// the lines of that date (a listing of a month or a year holds others).

// Reads the day listing's Sun and Moon events into the eight Sun and Moon
// fields (the last line that gives a field wins) and every sunset into
// DaySunSets. On the first Sun or Moon line that does not convert it shows
// kDateFormatMessage and returns Stopped; fields stored from earlier lines
// stay.
ReadOutcome ReadDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                           RiseSetTimes& times, UserMessages& messages,
                           std::optional<DateTime> listingDate = std::nullopt);

// Reads the next-day listing's sunrises and sunsets into NextSunRises and
// NextSunSets. A Sun line that does not convert raises the conversion error,
// which ends the command.
ReadOutcome ReadNextDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                               RiseSetTimes& times,
                               std::optional<DateTime> listingDate = std::nullopt);

} // namespace nivor
