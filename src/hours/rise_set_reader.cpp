#include "hours/rise_set_reader.h"

#include "bridge/work_folder.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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

    // Moves on to `pos`, which lies ahead.
    void MoveTo(std::size_t pos) { pos_ = std::min(pos, line_.size()); }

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

// The sign in round or square brackets: "(Ari)", "[Ari]", or with degrees
// and minutes (and perhaps seconds), blank-padded, as "( 0Can14)" or
// "[29Ari59'30]": three letters, at most two digits before them.
bool IsSign(std::string_view word) {
    if (word.size() < 5 || !((word.front() == '(' && word.back() == ')') ||
                             (word.front() == '[' && word.back() == ']')))
        return false;
    std::string inner;
    for (char c : word.substr(1, word.size() - 2)) {
        if (!IsBlank(c))
            inner += c;
    }
    std::size_t i = 0;
    while (i < inner.size() && i < 2 && IsDigit(inner[i]))
        ++i;
    for (std::size_t letters = 0; letters < 3; ++letters, ++i) {
        if (i >= inner.size() || !IsLetter(inner[i]))
            return false;
    }
    for (; i < inner.size(); ++i) {
        if (!IsDigit(inner[i]) && inner[i] != '\'' && inner[i] != '"')
            return false;
    }
    return inner.size() <= 12;
}

// A word that opens a bracket it does not close ("(" of "( 0Can14)") runs
// on to the closing bracket, blanks included, when that follows within a few
// characters.
std::string_view TakeBracketedWord(LineCursor& cursor, std::string_view line) {
    const std::size_t start = cursor.Position();
    std::string_view word = cursor.TakeWord();
    if (word.empty() || (word.front() != '(' && word.front() != '['))
        return word;
    const char close = word.front() == '(' ? ')' : ']';
    if (word.find(close) != std::string_view::npos)
        return word;
    const std::size_t end = line.find(close, start);
    if (end == std::string_view::npos || end - start > 16)
        return word;
    cursor.MoveTo(end + 1);
    return line.substr(start, end + 1 - start);
}

// Whether a line names the Sun or the Moon and an event word: such a line
// is an event the reader must be able to read. Returns the number of event
// words in it (0 when it names neither body). The first word is a weekday
// ("Sun" on Sundays), not a body.
std::size_t SunOrMoonEventWords(std::string_view line) {
    bool body = false;
    std::size_t events = 0;
    LineCursor cursor(line);
    cursor.SkipBlanks();
    cursor.TakeWord();
    while (!cursor.AtEnd()) {
        cursor.SkipBlanks();
        const std::string_view word = cursor.TakeWord();
        body = body || word == "Sun" || word == "Moon";
        if (IsEventWord(word))
            ++events;
    }
    return body ? events : 0;
}

// What one listing line gives: an event to read, a line to skip, or a line
// that names a Sun or Moon event Nivor cannot read.
enum class LineKind { Event, Skipped, Unreadable };

LineKind ReadLine(const std::string& line, std::optional<ListingEvent>& event) {
    const std::string text = PlainListingLine(line);
    event = ReadListingLine(text);
    const std::size_t eventWords = SunOrMoonEventWords(text);
    if (eventWords > 1 ||
        (eventWords == 1 && (!event || (event->Body != "Sun" && event->Body != "Moon"))))
        return LineKind::Unreadable;
    return event ? LineKind::Event : LineKind::Skipped;
}

// Whether a line's date-time falls on the date the listing was asked for.
bool OnListingDate(DateTime value, std::optional<DateTime> listingDate) {
    return !listingDate || std::floor(value) == std::floor(*listingDate);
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

std::string PlainListingLine(const std::string& line) {
    if (line.find_first_of("<&") == std::string::npos)
        return line;
    static constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&nbsp;", ' '}, {"&amp;", '&'},  {"&lt;", '<'},
        {"&gt;", '>'},   {"&quot;", '"'}, {"&#39;", '\''}};
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '<') {
            const std::size_t end = line.find('>', i);
            if (end == std::string::npos)
                break; // a tag that runs past the line
            i = end + 1;
            continue;
        }
        bool replaced = false;
        if (line[i] == '&') {
            for (const auto& [reference, c] : kReferences) {
                if (std::string_view(line).substr(i, reference.size()) == reference) {
                    text += c;
                    i += reference.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text += line[i++];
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
        const std::string_view word = TakeBracketedWord(cursor, line);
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
        // A name holds no brackets: this is a sign Nivor cannot read.
        if (word.empty() || word.front() == '(' || word.front() == '[')
            return std::nullopt;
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
                           RiseSetTimes& times, UserMessages& messages,
                           std::optional<DateTime> listingDate) {
    bool sunLine = false;
    for (const std::string& line : lines) {
        std::optional<ListingEvent> event;
        const LineKind kind = ReadLine(line, event);
        if (kind == LineKind::Unreadable)
            return ReadOutcome::UnknownLayout;
        if (kind == LineKind::Skipped)
            continue;
        if (event->Body != "Sun" && event->Body != "Moon")
            continue;
        DateTime value = 0;
        try {
            value = ListingDateTime(*event, locale);
        } catch (const Error&) {
            messages.ShowMessage(kDateFormatMessage);
            return ReadOutcome::Stopped;
        }
        // A listing of a month or a year holds other dates' lines too.
        if (!OnListingDate(value, listingDate))
            continue;
        if (event->Body == "Sun") {
            sunLine = true;
            StoreEvent(*event, value,
                       {&times.SunNadir, &times.SunRise, &times.SunZenith, &times.SunSet});
            if (event->Event == "sets")
                times.DaySunSets.push_back(value);
        } else {
            StoreEvent(*event, value,
                       {&times.MoonNadir, &times.MoonRise, &times.MoonZenith, &times.MoonSet});
        }
    }
    return sunLine ? ReadOutcome::Completed : ReadOutcome::UnknownLayout;
}

ReadOutcome ReadNextDayListing(const std::vector<std::string>& lines, const ListingLocale& locale,
                               RiseSetTimes& times, std::optional<DateTime> listingDate) {
    bool sunLine = false;
    for (const std::string& line : lines) {
        std::optional<ListingEvent> event;
        const LineKind kind = ReadLine(line, event);
        if (kind == LineKind::Unreadable)
            return ReadOutcome::UnknownLayout;
        if (kind == LineKind::Skipped || event->Body != "Sun")
            continue;
        const DateTime value = ListingDateTime(*event, locale);
        if (!OnListingDate(value, listingDate))
            continue;
        sunLine = true;
        if (event->Event == "rises")
            times.NextSunRises.push_back(value);
        else if (event->Event == "sets")
            times.NextSunSets.push_back(value);
    }
    return sunLine ? ReadOutcome::Completed : ReadOutcome::UnknownLayout;
}

} // namespace nivor
