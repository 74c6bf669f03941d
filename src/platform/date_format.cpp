/*
 * Turns a DateTime into text by walking a format string one character at a time and writing each
 * token's part of the date or time. FormatDateTime builds a Formatter, which decodes the date, the
 * time and the weekday once and then expands the format through Append. Tokens that name a locale
 * format call Append again on that string, and a depth counter bounds this nesting. The Formatter
 * keeps a reference to the settings, so it lives only for the one call.
 */
#include "platform/date_format.h"

#include <cctype>
#include <string_view>

namespace nivor {

namespace {

// Nested formats ("c", "ddddd", "t" inside a locale format) go at most this
// deep, so a locale format that names itself cannot recurse without end.
constexpr int kMaxNesting = 2;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class Formatter {
public:
    // Every token reads these decoded fields, never the raw value.
    Formatter(DateTime value, const FormatSettings& settings)
        : settings_(settings), date_(DecodeDate(value)), time_(DecodeTime(value)),
          weekday_(DayOfWeek(value)) {}

    std::string Run(const std::string& format) {
        // An empty format is read as "C": the short date, plus the time unless the time of day is
        // 00:00:00.
        Append(format.empty() ? std::string_view("C") : std::string_view(format));
        return std::move(out_);
    }

private:
    void Number(int value, int digits) {
        // Zeros are added on the left up to `digits` and nothing is cut, so Number(2024, 2) writes
        // "2024" and Number(7, 1) writes "7".
        std::string text = std::to_string(value);
        if (static_cast<int>(text.size()) < digits) {
            text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
        }
        out_ += text;
    }

    template <size_t N> void Name(const std::array<std::string, N>& names, int oneBased) {
        // An index outside 1 to N writes nothing.
        if (oneBased >= 1 && oneBased <= static_cast<int>(N)) {
            out_ += names[static_cast<size_t>(oneBased - 1)];
        }
    }

    // Whether an "h" at `rest` (the text after the h's) shows the 12-hour
    // clock: an am/pm token must come before the next "h", outside quotes.
    static bool AmPmFollows(std::string_view rest) {
        // Either quote character flips the quoted state, but an "h" ends the search even inside
        // quotes.
        bool quoted = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '\'' || c == '"') {
                quoted = !quoted;
            } else if (c == 'h' || c == 'H') {
                return false;
            } else if ((c == 'a' || c == 'A') && !quoted) {
                const auto p = rest.substr(i);
                return StartsWithNoCase(p, "AM/PM") || StartsWithNoCase(p, "A/P") ||
                       StartsWithNoCase(p, "AMPM");
            }
        }
        return false;
    }

    void Append(std::string_view format) {
        // With kMaxNesting at 2, the top-level format runs at depth 1 and a locale format it names
        // runs at depth 2. A format named inside that one writes nothing.
        if (depth_ >= kMaxNesting) {
            return;
        }
        ++depth_;
        // These two are local, so a nested locale format starts without them and does not hand
        // them back. lastToken changes only on letters, so in "hh:mm" the colon leaves it at H and
        // the m's become minutes.
        char lastToken = ' ';
        bool twelveHour = false;
        size_t i = 0;
        while (i < format.size()) {
            const char starter = format[i++];
            // Repeats of exactly the same character, the first one included.
            auto count = [&] {
                int n = 1;
                while (i < format.size() && format[i] == starter) {
                    ++i;
                    ++n;
                }
                return n;
            };
            char token = UpperAscii(starter);
            if (IsAsciiLetter(token)) {
                if (token == 'M' && lastToken == 'H') {
                    token = 'N';
                }
                lastToken = token;
            }
            switch (token) {
            case 'Y':
                // Two or fewer y's give the year mod 100 in two digits, three or more give the
                // full year: 2024 gives "24" or "2024".
                if (count() <= 2) {
                    Number(date_.year % 100, 2);
                } else {
                    Number(date_.year, 4);
                }
                break;
            case 'M': {
                const int n = count();
                if (n <= 2) {
                    Number(date_.month, n);
                } else if (n == 3) {
                    Name(settings_.ShortMonthNames, date_.month);
                } else {
                    Name(settings_.LongMonthNames, date_.month);
                }
                break;
            }
            case 'D': {
                const int n = count();
                if (n <= 2) {
                    Number(date_.day, n);
                } else if (n == 3) {
                    Name(settings_.ShortDayNames, weekday_);
                } else if (n == 4) {
                    Name(settings_.LongDayNames, weekday_);
                } else if (n == 5) {
                    Append(settings_.ShortDateFormat);
                } else {
                    Append(settings_.LongDateFormat);
                }
                break;
            }
            case 'H': {
                const int n = count();
                // Once set, twelveHour holds for every later h of this format, and an am/pm token
                // met earlier sets it as well.
                if (AmPmFollows(format.substr(i))) {
                    twelveHour = true;
                }
                int hour = time_.hour;
                if (twelveHour) {
                    // Hour 0 shows as 12 and hours 13 to 23 as 1 to 11; hour 12 stays 12.
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                }
                Number(hour, n > 2 ? 2 : n);
                break;
            }
            case 'N': {
                const int n = count();
                Number(time_.minute, n > 2 ? 2 : n);
                break;
            }
            case 'S': {
                const int n = count();
                Number(time_.second, n > 2 ? 2 : n);
                break;
            }
            case 'Z': {
                const int n = count();
                // Three or more z's still pad to three digits: 5 ms gives "5" with "z" and "005"
                // with "zzz".
                Number(time_.msec, n > 3 ? 3 : n);
                break;
            }
            case 'T':
                Append(count() == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat);
                break;
            case 'A': {
                // The starter is already consumed, so the match starts one character back, and
                // each step of i skips the rest of the token. For AM/PM and A/P the text is copied
                // from the format itself, so "am/pm" writes "am" or "pm" in the case written.
                const auto p = format.substr(i - 1);
                const bool pm = time_.hour >= 12;
                if (StartsWithNoCase(p, "AM/PM")) {
                    out_ += p.substr(pm ? 3 : 0, 2);
                    i += 4;
                    twelveHour = true;
                } else if (StartsWithNoCase(p, "A/P")) {
                    out_ += p.substr(pm ? 2 : 0, 1);
                    i += 2;
                    twelveHour = true;
                } else if (StartsWithNoCase(p, "AMPM")) {
                    out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
                    i += 3;
                    twelveHour = true;
                } else {
                    // An "a" that starts no token is written as it stands; its repeats are taken
                    // one at a time.
                    out_ += starter;
                }
                break;
            }
            case 'C':
                // The repeats are consumed, so "cc" writes the same as "c".
                count();
                Append(settings_.ShortDateFormat);
                if (time_.hour != 0 || time_.minute != 0 || time_.second != 0) {
                    out_ += ' ';
                    Append(settings_.LongTimeFormat);
                }
                break;
            case '/':
                if (settings_.DateSeparator != '\0') {
                    out_ += settings_.DateSeparator;
                }
                break;
            case ':':
                if (settings_.TimeSeparator != '\0') {
                    out_ += settings_.TimeSeparator;
                }
                break;
            case '\'':
            case '"': {
                // The same quote character opens and closes the literal, so a '"' inside '...' is
                // literal text. A literal with no closing quote runs to the end of the format.
                const auto close = format.find(starter, i);
                const auto end = close == std::string_view::npos ? format.size() : close;
                out_ += format.substr(i, end - i);
                i = close == std::string_view::npos ? end : end + 1;
                break;
            }
            default:
                out_ += starter;
                break;
            }
        }
        --depth_;
    }

    const FormatSettings& settings_;
    DateParts date_;
    TimeParts time_;
    int weekday_;
    int depth_ = 0;
    std::string out_;
};

} // namespace

std::string FormatDateTime(const std::string& format, DateTime value,
                           const FormatSettings& settings) {
    return Formatter(value, settings).Run(format);
}

} // namespace nivor
