#include "hours/rise_set_reader.h"

#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"

#include <array>

namespace nivor {

namespace {

// 0-based starts and widths of the fields a listing line is read by.
constexpr std::size_t kDateColumn = 6;
constexpr std::size_t kDateWidth = 10;
constexpr std::size_t kTimeColumn = 17;
constexpr std::size_t kTimeWidth = 7;
constexpr std::size_t kSunColumn = 28;  // the blank before "Sun"
constexpr std::size_t kMoonColumn = 27; // the blank before "Moon"

std::string_view Field(std::string_view line, std::size_t start, std::size_t width) {
    if (start >= line.size())
        return {};
    return line.substr(start, width);
}

bool HasWord(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

// Stores the line's date-time into each field whose event word the line holds,
// testing the words in the order nadirs, rises, zeniths, sets. The line is
// converted only when one of them occurs.
void StoreEvents(std::string_view line, const ListingLocale& locale,
                 const std::array<DateTime*, 4>& fields, const std::array<bool*, 4>& givenFlags) {
    static constexpr std::array<std::string_view, 4> kWords = {"nadirs", "rises", "zeniths",
                                                               "sets"};
    std::optional<DateTime> value;
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        if (!HasWord(line, kWords[i]))
            continue;
        if (!value)
            value = ListingDateTime(line, locale);
        *fields[i] = *value;
        *givenFlags[i] = true;
    }
}

} // namespace

std::string LocalizeSeparators(std::string text, const ListingLocale& locale) {
    if (locale.dateOrderSwitch.empty())
        return text;
    for (char& c : text) {
        if (c == '-')
            c = locale.format.DateSeparator;
        else if (c == ':')
            c = locale.format.TimeSeparator;
    }
    return text;
}

DateTime ListingDateTime(std::string_view line, const ListingLocale& locale) {
    const std::string text =
        LocalizeSeparators(std::string(Field(line, kDateColumn, kDateWidth)), locale) +
        LocalizeSeparators(std::string(Field(line, kTimeColumn, kTimeWidth)), locale);
    return StrToDateTime(text, locale.format, locale.currentYear);
}

bool IsSunLine(std::string_view line) {
    return line.find(" Sun") == kSunColumn;
}

bool IsMoonLine(std::string_view line) {
    return line.find(" Moon") == kMoonColumn;
}

ChartMoment NextDayMoment(const CalculationState& state) {
    ChartMoment next = state.CurrentMoment;
    next.Year = state.NextDay.Year;
    next.Month = state.NextDay.Month;
    next.Day = state.NextDay.Day;
    return next;
}

void RequestRiseSetListings(const CalculationState& state, const JobRunner& runJob) {
    runJob(AstrologJob::RiseSet, state.CurrentMoment, kDayListingName);
    runJob(AstrologJob::RiseSet, NextDayMoment(state), kNextDayListingName);
}

std::optional<std::vector<std::string>> LoadListing(const std::string& path) {
    if (!FileExists(path))
        return std::nullopt;
    return ReadTextLines(path);
}

ReadOutcome ReadDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                           RiseSetTimes& times, RiseSetGiven& given, UserMessages& messages) {
    for (const std::string& line : lines) {
        try {
            if (IsSunLine(line))
                StoreEvents(line, locale,
                            {&times.SunNadir, &times.SunRise, &times.SunZenith, &times.SunSet},
                            {&given.SunNadir, &given.SunRise, &given.SunZenith, &given.SunSet});
            if (IsMoonLine(line))
                StoreEvents(line, locale,
                            {&times.MoonNadir, &times.MoonRise, &times.MoonZenith, &times.MoonSet},
                            {&given.MoonNadir, &given.MoonRise, &given.MoonZenith, &given.MoonSet});
        } catch (const Error&) {
            messages.ShowMessage(kDateFormatMessage);
            return ReadOutcome::Stopped;
        }
    }
    return ReadOutcome::Completed;
}

void ReadNextDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                        RiseSetTimes& times, RiseSetGiven& given) {
    for (const std::string& line : lines) {
        if (IsSunLine(line) && HasWord(line, "rises")) {
            times.NextSunRise = ListingDateTime(line, locale);
            given.NextSunRise = true;
        }
    }
}

} // namespace nivor
