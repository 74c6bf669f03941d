/*
 * Builds the program's FormatSettings from a Qt locale and translates Qt date-time format strings
 * into the letters FormatDateTime reads. FormatSettingsFromLocale first takes the date and time
 * separators from the short formats, then passes each of the four Qt formats to TranslateQtFormat
 * with those separators. TranslateQtFormat cleans the format with CleanQtFormat, then walks it,
 * sending letter runs to FormatWriter as tokens and everything else as literals. FormatWriter
 * holds literals that need quoting and writes them quoted before the next token or at Finish. The
 * picker formats share CleanQtFormat but keep Qt's letters.
 */
#include "qt/locale_adapter.h"

#include "qt/win1252.h"

namespace nivor {

namespace {

// The C/POSIX locale reports language C; callers return fixed US-style values for it instead of
// reading its formats.
bool IsCLocale(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The locale's blanks (narrow and no-break spaces included) as plain blanks, so
// that texts built from them collapse and compare like typed ones.
QString PlainBlanks(QString text) {
    for (QChar& c : text) {
        if (c.isSpace()) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

// Qt's format with two-digit years widened and time-zone letters removed
// (together with one blank beside them), still in Qt's language.
QString CleanQtFormat(const QString& format, bool widenYear) {
    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // Quoted text is copied as it stands, quotes included, so letters inside it are neither
        // widened nor dropped; an unclosed quote copies the rest of the format.
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c) {
            ++run;
        }
        // A zone run is dropped with one blank: the blank already written before it if there is
        // one, else the blank after it. So "h:mm:ss t" becomes "h:mm:ss" with no trailing blank.
        if (c == QLatin1Char('t')) {
            if (out.endsWith(QLatin1Char(' '))) {
                out.chop(1);
            } else if (i + run < format.size() && format.at(i + run) == QLatin1Char(' ')) {
                ++run;
            }
        } else if (c == QLatin1Char('y') && widenYear && run == 2) {
            out += QStringLiteral("yyyy");
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

// The first character of a format that separates its numbers, or `fallback`.
char SeparatorOf(const QString& format, char fallback) {
    // Quotes toggle a flag so quoted text is skipped. The first ASCII character outside quotes
    // that is neither a letter nor a blank wins: "dd.MM.yy" gives '.', and "h:mm AP" gives ':'. A
    // format whose separators all lie beyond ASCII gets the fallback.
    bool inQuote = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
        } else if (!inQuote && !IsAsciiLetter(c) && !c.isSpace() && c.unicode() < 0x80) {
            return static_cast<char>(c.unicode());
        }
    }
    return fallback;
}

// A locale's name in the bytes `text` asks for.
std::string Named(LocaleText text, const QString& name) {
    return text == LocaleText::Utf8 ? name.toStdString() : ToWin1252(name);
}

// Builds one translated format: out_ holds the finished text and quoted_ the literal bytes waiting
// to be written inside quotes. Token flushes quoted_ first, so pending literals stay ahead of the
// token.
class FormatWriter {
public:
    FormatWriter(char dateSeparator, char timeSeparator, LocaleText text)
        : dateSeparator_(dateSeparator), timeSeparator_(timeSeparator), text_(text) {}

    void Token(const char* token) {
        FlushLiteral();
        out_ += token;
    }

    void Literal(QChar c) {
        const QString blankOrSelf = c.isSpace() ? QStringLiteral(" ") : QString(c);
        if (text_ == LocaleText::Utf8 && c.unicode() >= 0x80) {
            // A character beyond ASCII is always quoted text, whole.
            quoted_ += blankOrSelf.toStdString();
            return;
        }
        // The character becomes one byte, with '?' if conversion gives nothing. A byte equal to a
        // separator becomes the "/" or ":" token; a blank separator is the exception and stays a
        // plain blank.
        const std::string bytes = ToWin1252(blankOrSelf);
        const char b = bytes.empty() ? '?' : bytes[0];
        if (b == dateSeparator_ && b != ' ') {
            Token("/");
        } else if (b == timeSeparator_ && b != ' ') {
            Token(":");
        } else if (NeedsQuotes(b)) {
            quoted_ += b;
        } else {
            FlushLiteral();
            out_ += b;
        }
    }

    std::string Finish() {
        FlushLiteral();
        return out_;
    }

private:
    static bool NeedsQuotes(char b) {
        const auto u = static_cast<unsigned char>(b);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80 || b == '"' ||
               b == '\'' || b == '/' || b == ':';
    }

    void FlushLiteral() {
        if (quoted_.empty()) {
            return;
        }
        // A literal holding a double quote goes in single quotes and the other
        // way round; one holding both is split where the kind changes.
        std::size_t start = 0;
        // Each pass ends at the next quote mark of the chosen kind, which never sits at start
        // itself, so every pass writes at least one byte. For example, a"b is written as "a"
        // followed by '"b'.
        while (start < quoted_.size()) {
            const char quote = quoted_[start] == '"' ? '\'' : '"';
            std::size_t end = quoted_.find(quote, start);
            if (end == std::string::npos) {
                end = quoted_.size();
            }
            out_ += quote;
            out_.append(quoted_, start, end - start);
            out_ += quote;
            start = end;
        }
        quoted_.clear();
    }

    char dateSeparator_;
    char timeSeparator_;
    LocaleText text_;
    std::string out_;
    std::string quoted_;
};

} // namespace

// With separators '/' and ':' and widenYear, "d/M/yy" is cleaned to "d/M/yyyy". Then d gives "d",
// each "/" matches the date separator and becomes the "/" token, M gives "m" and yyyy gives
// "yyyy", for "d/m/yyyy".
std::string TranslateQtFormat(const QString& qtFormat, char dateSeparator, char timeSeparator,
                              bool widenYear, LocaleText text) {
    const QString format = CleanQtFormat(qtFormat, widenYear);
    FormatWriter writer(dateSeparator, timeSeparator, text);
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('\'')) {
                writer.Literal(c); // '' stands for one quote
                i += 2;
                continue;
            }
            // A quoted section sends each character to Literal, with '' inside it standing for one
            // quote. An unclosed section runs to the end and leaves i past the last index, which
            // ends the loop.
            qsizetype j = i + 1;
            while (j < format.size()) {
                if (format.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\'')) {
                        writer.Literal(format.at(j));
                        j += 2;
                        continue;
                    }
                    break;
                }
                writer.Literal(format.at(j));
                ++j;
            }
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c) {
            ++run;
        }
        // Characters beyond ASCII map to 0, which no case matches, so they go to Literal.
        const char letter = static_cast<char>(c.unicode() < 0x80 ? c.unicode() : 0);
        qsizetype used = run;
        switch (letter) {
        case 'd': {
            static const char* const kDays[] = {"d", "dd", "ddd", "dddd"};
            used = std::min<qsizetype>(run, 4);
            writer.Token(kDays[used - 1]);
            break;
        }
        case 'M': {
            static const char* const kMonths[] = {"m", "mm", "mmm", "mmmm"};
            used = std::min<qsizetype>(run, 4);
            writer.Token(kMonths[used - 1]);
            break;
        }
        case 'y':
            // A single y and a run of four both give "yyyy"; runs of two or three give "yy".
            used = run >= 4 ? 4 : run;
            writer.Token(used == 2 || used == 3 ? "yy" : "yyyy");
            break;
        case 'h':
        case 'H':
            used = std::min<qsizetype>(run, 2);
            writer.Token(used == 1 ? "h" : "hh");
            break;
        // Qt's capital M is the month and small m the minute. The output uses "m" for the month
        // and "n" for the minute, and both Qt hour letters become "h".
        case 'm':
            used = std::min<qsizetype>(run, 2);
            writer.Token(used == 1 ? "n" : "nn");
            break;
        case 's':
            used = std::min<qsizetype>(run, 2);
            writer.Token(used == 1 ? "s" : "ss");
            break;
        case 'z':
            // Three or more z's consume three and give "zzz"; otherwise one z is taken at a time.
            used = run >= 3 ? 3 : 1;
            writer.Token(used == 1 ? "z" : "zzz");
            break;
        case 'A':
        case 'a': {
            // AP / A: the locale's marks; ap / a: lower-case marks.
            used = 1;
            if (i + 1 < format.size() &&
                format.at(i + 1) == (letter == 'A' ? QLatin1Char('P') : QLatin1Char('p'))) {
                used = 2;
            }
            writer.Token(letter == 'A' ? "ampm" : "am/pm");
            break;
        }
        default:
            used = 1;
            writer.Literal(c);
            break;
        }
        i += used;
    }
    return writer.Finish();
}

QString PickerDateFormat(const QLocale& locale) {
    if (IsCLocale(locale)) {
        return QStringLiteral("M/d/yyyy");
    }
    // Unlike TranslateQtFormat, this keeps Qt's letters and only cleans the format.
    return CleanQtFormat(locale.dateFormat(QLocale::ShortFormat), true);
}

QString PickerTimeFormat(const QLocale& locale) {
    if (IsCLocale(locale)) {
        return QStringLiteral("h:mm:ss AP");
    }
    return CleanQtFormat(locale.timeFormat(QLocale::LongFormat), false);
}

FormatSettings FormatSettingsFromLocale(const QLocale& locale, LocaleText text) {
    FormatSettings settings;
    if (IsCLocale(locale)) {
        return settings;
    }
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    // Both separators come from the short formats and are used for all four translations, so a
    // long format's matching characters also become "/" and ":".
    settings.DateSeparator = SeparatorOf(shortDate, '/');
    settings.TimeSeparator = SeparatorOf(shortTime, ':');
    const char ds = settings.DateSeparator;
    const char ts = settings.TimeSeparator;
    settings.ShortDateFormat = TranslateQtFormat(shortDate, ds, ts, true, text);
    settings.LongDateFormat =
        TranslateQtFormat(locale.dateFormat(QLocale::LongFormat), ds, ts, false, text);
    settings.ShortTimeFormat = TranslateQtFormat(shortTime, ds, ts, false, text);
    settings.LongTimeFormat =
        TranslateQtFormat(locale.timeFormat(QLocale::LongFormat), ds, ts, false, text);
    // AM and PM texts get plain blanks, while month and day names keep theirs.
    settings.TimeAMString = Named(text, PlainBlanks(locale.amText()));
    settings.TimePMString = Named(text, PlainBlanks(locale.pmText()));
    for (int month = 1; month <= 12; ++month) {
        const auto i = static_cast<std::size_t>(month - 1);
        settings.ShortMonthNames[i] = Named(text, locale.monthName(month, QLocale::ShortFormat));
        settings.LongMonthNames[i] = Named(text, locale.monthName(month, QLocale::LongFormat));
    }
    for (int day = 0; day < 7; ++day) {
        // Qt counts Monday as 1 and Sunday as 7; the settings start with Sunday.
        const int qtDay = day == 0 ? 7 : day;
        const auto i = static_cast<std::size_t>(day);
        settings.ShortDayNames[i] = Named(text, locale.dayName(qtDay, QLocale::ShortFormat));
        settings.LongDayNames[i] = Named(text, locale.dayName(qtDay, QLocale::LongFormat));
    }
    return settings;
}

} // namespace nivor
