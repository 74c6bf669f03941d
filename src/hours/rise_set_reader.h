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

// Shown once when a line of the day listing does not convert (a year-first
// locale, or separators that do not match the locale's).
inline constexpr const char* kDateFormatMessage =
    "Sorry, Nivor is only compatible with date formats of mdy or dmy. You can Use Control "
    "Panel Regional Settings to change to a supported format.";

// How a listing's date and time texts are read: the locale's settings, the
// DateOrderSwitch the engine ran with ("-Yd" or empty), and the current year
// (for two-digit years and two-number dates).
struct ListingLocale {
    FormatSettings format;
    std::string dateOrderSwitch;
    int currentYear = 0;
};

// With a DateOrderSwitch in effect, every "-" becomes the locale's date
// separator and every ":" its time separator; otherwise the text is returned
// as it is. The length never changes.
std::string LocalizeSeparators(std::string text, const ListingLocale& locale);

// The date-time of a listing line: the date field (columns 7 to 16, 1-based)
// and the time field (columns 18 to 24), each cut short at the end of the
// line, localized and joined without a blank, then converted by the locale.
// Raises Error("'%s' is not a valid date and time") with the joined text.
DateTime ListingDateTime(std::string_view line, const ListingLocale& locale);

// A Sun line has its first " Sun" at column 29; a Moon line its first " Moon"
// at column 28. A line shorter than 32 characters is neither.
bool IsSunLine(std::string_view line);
bool IsMoonLine(std::string_view line);

// The current moment moved to the next date.
ChartMoment NextDayMoment(const CalculationState& state);

// Runs the two rise-and-set jobs: the current moment with output riseset.txt,
// then the same moment moved to the next date with output risesetn.txt.
void RequestRiseSetListings(const CalculationState& state, const JobRunner& runJob);

// The lines of a listing, or nothing when the file does not exist. Raises
// Error("Cannot open file %s") when it exists but cannot be read.
std::optional<std::vector<std::string>> LoadListing(const std::string& path);

enum class ReadOutcome { Completed, Stopped };

// Reads the day listing's Sun and Moon lines into the eight Sun and Moon
// fields, the last line that gives a field winning, and marks each field
// given. On the first line that does not convert it shows kDateFormatMessage
// and returns Stopped; fields stored from earlier lines stay.
ReadOutcome ReadDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                           RiseSetTimes& times, RiseSetGiven& given, UserMessages& messages);

// Reads the next-day listing's sunrise into NextSunRise. A line that does not
// convert raises the conversion error, which ends the command.
void ReadNextDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                        RiseSetTimes& times, RiseSetGiven& given);

} // namespace nivor
