#include "hours/rise_set_reader.h"

#include "bridge/work_folder.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"

#include <algorithm>
#include <array>

namespace nivor {

namespace {

constexpr std::array<std::string_view, 4> kEventWords = {"nadirs", "rises", "zeniths", "sets"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Walks a line from left to right; each step either takes what it wants and
// moves on, or reports that the line is not of the expected form.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : line_(line) {}

    std::size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= line_.size(); }
    std::string_view Since(std::size_t start) const { return line_.substr(start, pos_ - start); }

    // Skips blanks; true when at least one was there.
    bool SkipBlanks() {
        const std::size_t start = pos_;
        while (!AtEnd() && IsBlank(line_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    // Takes a run of letters; true when at least one was there.
    bool TakeLetters() {
        const std::size_t start = pos_;
        while (!AtEnd() && IsLetter(line_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    // Takes `min` to `max` digits, and no more digits follow.
    bool TakeDigits(std::size_t min, std::size_t max) {
        const std::size_t start = pos_;
        while (!AtEnd() && IsDigit(line_[pos_]) && pos_ - start < max)
            ++pos_;
        return pos_ - start >= min && (AtEnd() || !IsDigit(line_[pos_]));
    }

    bool Take(char c) {
        if (AtEnd() || line_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    // Takes a date separator: any sign that is neither a digit, a letter nor
    // a blank.
    bool TakeSeparator(char& separator) {
        if (AtEnd() || IsDigit(line_[pos_]) || IsLetter(line_[pos_]) || IsBlank(line_[pos_]))
            return false;
        separator = line_[pos_++];
        return true;
    }

    // Takes "am" or "pm" in any case, not followed by a letter.
    bool TakeMeridiem() {
        if (line_.size() - pos_ < 2)
            return false;
        const char first = Lower(line_[pos_]);
        if ((first != 'a' && first != 'p') || Lower(line_[pos_ + 1]) != 'm')
            return false;
        if (pos_ + 2 < line_.size() && IsLetter(line_[pos_ + 2]))
            return false;
        pos_ += 2;
        return true;
    }

    // Takes the next word (up to a blank or the end).
    std::string_view TakeWord() {
        const std::size_t start = pos_;
        while (!AtEnd() && !IsBlank(line_[pos_]))
            ++pos_;
        return Since(start);
    }

private:
    std::string_view line_;
    std::size_t pos_ = 0;
};

// A number of a date: blanks may pad it on the left.
bool TakeDateNumber(LineCursor& cursor, std::size_t maxDigits) {
    cursor.SkipBlanks();
    return cursor.TakeDigits(1, maxDigits);
}

bool TakeDate(LineCursor& cursor) {
    char first = 0;
    char second = 0;
    return TakeDateNumber(cursor, 2) && cursor.TakeSeparator(first) && TakeDateNumber(cursor, 2) &&
           cursor.TakeSeparator(second) && first == second && TakeDateNumber(cursor, 4);
}

bool TakeTime(LineCursor& cursor) {
    if (!cursor.TakeDigits(1, 2) || !cursor.Take(':') || !cursor.TakeDigits(2, 2))
        return false;
    if (cursor.Take(':') && !cursor.TakeDigits(2, 2))
        return false;
    cursor.TakeMeridiem();
    return true;
}

bool IsEventWord(std::string_view word) {
    return std::find(kEventWords.begin(), kEventWords.end(), word) != kEventWords.end();
}

// "(Ari)" or "[Ari]": three letters in round or square brackets.
bool IsSign(std::string_view word) {
    return word.size() == 5 &&
           ((word.front() == '(' && word.back() == ')') ||
            (word.front() == '[' && word.back() == ']')) &&
           IsLetter(word[1]) && IsLetter(word[2]) && IsLetter(word[3]);
}

// Stores the event's date-time into the field its event word names.
void StoreEvent(const ListingEvent& event, DateTime value,
                const std::array<std::optional<DateTime>*, 4>& fields) {
    for (std::size_t i = 0; i < kEventWords.size(); ++i) {
        if (event.Event == kEventWords[i])
            *fields[i] = value;
    }
}

} // namespace

std::string LocalizeSeparators(std::string text, const ListingLocale& locale) {
    if (locale.dateOrderSwitch != kDayFirstSwitch)
        return text;
    for (char& c : text) {
        if (c == '-')
            c = locale.format.DateSeparator;
        else if (c == ':')
            c = locale.format.TimeSeparator;
    }
    return text;
}

std::optional<ListingEvent> ReadListingLine(std::string_view line) {
    LineCursor cursor(line);
    cursor.SkipBlanks();
    // A weekday word may lead; it is not read.
    if (cursor.TakeLetters() && !cursor.SkipBlanks())
        return std::nullopt;

    ListingEvent event;
    const std::size_t dateStart = cursor.Position();
    if (!TakeDate(cursor) || !cursor.SkipBlanks())
        return std::nullopt;
    // The date's own padding stays; the blanks after it do not.
    event.Date = std::string(line.substr(dateStart, cursor.Position() - dateStart));
    while (!event.Date.empty() && IsBlank(event.Date.back()))
        event.Date.pop_back();

    const std::size_t timeStart = cursor.Position();
    if (!TakeTime(cursor))
        return std::nullopt;
    event.Time = std::string(cursor.Since(timeStart));
    if (!cursor.SkipBlanks())
        return std::nullopt;

    // The name runs up to the sign or the event word; it may hold blanks.
    while (!cursor.AtEnd()) {
        const std::string_view word = cursor.TakeWord();
        cursor.SkipBlanks();
        if (IsSign(word)) {
            const std::string_view after = cursor.TakeWord();
            if (!IsEventWord(after))
                return std::nullopt;
            event.Event = std::string(after);
            break;
        }
        if (IsEventWord(word)) {
            event.Event = std::string(word);
            break;
        }
        if (!event.Body.empty())
            event.Body += ' ';
        event.Body += word;
    }
    if (event.Body.empty() || event.Event.empty())
        return std::nullopt;
    return event;
}

DateTime ListingDateTime(const ListingEvent& event, const ListingLocale& locale) {
    // The engine's own layout, whatever the user's locale: the numbers in
    // the order the date-order switch asked for, with the separator the
    // listing uses, and the time with ":" and "am"/"pm".
    FormatSettings engine;
    engine.ShortDateFormat = locale.dateOrderSwitch == kDayFirstSwitch ? "d/M/yyyy" : "M/d/yyyy";
    for (const char c : event.Date) {
        if (!IsDigit(c) && !IsBlank(c)) {
            engine.DateSeparator = c;
            break;
        }
    }
    engine.TimeSeparator = ':';
    const std::string text = event.Date + " " + event.Time;
    return StrToDateTime(text, engine, locale.currentYear);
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
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ReadEngineListing(".", path);
    }
    return ReadEngineListing(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1));
}

ReadOutcome ReadDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                           RiseSetTimes& times, UserMessages& messages) {
    bool anyEvent = false;
    for (const std::string& line : lines) {
        const std::optional<ListingEvent> event = ReadListingLine(line);
        if (!event)
            continue;
        anyEvent = true;
        if (event->Body != "Sun" && event->Body != "Moon")
            continue;
        DateTime value = 0;
        try {
            value = ListingDateTime(*event, locale);
        } catch (const Error&) {
            messages.ShowMessage(kDateFormatMessage);
            return ReadOutcome::Stopped;
        }
        if (event->Body == "Sun") {
            StoreEvent(*event, value,
                       {&times.SunNadir, &times.SunRise, &times.SunZenith, &times.SunSet});
            if (event->Event == "sets")
                times.DaySunSets.push_back(value);
        } else {
            StoreEvent(*event, value,
                       {&times.MoonNadir, &times.MoonRise, &times.MoonZenith, &times.MoonSet});
        }
    }
    return anyEvent ? ReadOutcome::Completed : ReadOutcome::UnknownLayout;
}

ReadOutcome ReadNextDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                               RiseSetTimes& times) {
    bool anyEvent = false;
    for (const std::string& line : lines) {
        const std::optional<ListingEvent> event = ReadListingLine(line);
        if (!event)
            continue;
        anyEvent = true;
        if (event->Body != "Sun")
            continue;
        if (event->Event == "rises")
            times.NextSunRises.push_back(ListingDateTime(*event, locale));
        else if (event->Event == "sets")
            times.NextSunSets.push_back(ListingDateTime(*event, locale));
    }
    return anyEvent ? ReadOutcome::Completed : ReadOutcome::UnknownLayout;
}

} // namespace nivor
