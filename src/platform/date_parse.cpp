#include "platform/date_parse.h"

#include "platform/error.h"

#include <ctime>
#include <string_view>

namespace nivor {

namespace {

// Lower case of a Windows-1252 byte, for comparing AM and PM marks.
unsigned char FoldCase(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 32);
    }
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 16);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

// Reads a date and a time item by item. Blanks (only the byte 32) may stand
// before every number, separator and mark; a step that fails may still have
// passed over blanks, which changes nothing for the steps after it.
class DateTimeScanner {
public:
    DateTimeScanner(std::string_view text, const FormatSettings& settings)
        : text_(text), settings_(settings) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // Two or three numbers with the date separator, one separator after them
    // allowed, then blanks.
    bool Date(int currentYear, DateTime& out) {
        int n1 = 0, n2 = 0, n3 = 0;
        if (!Number(n1) || !Char(settings_.DateSeparator) || !Number(n2)) {
            return false;
        }
        const DateOrder order = ShortDateOrder(settings_);
        int year = 0, month = 0, day = 0;
        if (Char(settings_.DateSeparator)) {
            if (!Number(n3)) {
                return false;
            }
            switch (order) {
            case DateOrder::MDY:
                year = n3, month = n1, day = n2;
                break;
            case DateOrder::DMY:
                year = n3, month = n2, day = n1;
                break;
            case DateOrder::YMD:
                year = n1, month = n2, day = n3;
                break;
            }
            if (year <= 99) {
                year += currentYear / 100 * 100;
            }
        } else {
            year = currentYear;
            if (order == DateOrder::DMY) {
                day = n1, month = n2;
            } else {
                month = n1, day = n2;
            }
        }
        Char(settings_.DateSeparator);
        SkipBlanks();
        return TryEncodeDate(year, month, day, out);
    }

    // An optional mark, hours, optional minutes and seconds, the mark if it
    // did not come first, then blanks.
    bool Time(DateTime& out) {
        int baseHour = Mark();
        int hour = 0, minute = 0, second = 0;
        if (!Number(hour)) {
            return false;
        }
        if (Char(settings_.TimeSeparator)) {
            if (!Number(minute)) {
                return false;
            }
            if (Char(settings_.TimeSeparator) && !Number(second)) {
                return false;
            }
        }
        if (baseHour < 0) {
            baseHour = Mark();
        }
        if (baseHour >= 0) {
            if (hour == 0 || hour > 12) {
                return false;
            }
            hour = (hour == 12 ? 0 : hour) + baseHour;
        }
        SkipBlanks();
        return TryEncodeTime(hour, minute, second, 0, out);
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }

    // Digits are taken while the value so far is below 1000, so a digit right
    // behind a four-digit number starts the next item.
    bool Number(int& value) {
        SkipBlanks();
        size_t i = pos_;
        int n = 0;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9' && n < 1000) {
            n = n * 10 + (text_[i] - '0');
            ++i;
        }
        if (i == pos_) {
            return false;
        }
        pos_ = i;
        value = n;
        return true;
    }

    bool Char(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Text(std::string_view symbol) {
        if (symbol.empty()) {
            return false;
        }
        SkipBlanks();
        if (text_.size() - pos_ < symbol.size()) {
            return false;
        }
        for (size_t i = 0; i < symbol.size(); ++i) {
            if (FoldCase(static_cast<unsigned char>(text_[pos_ + i])) !=
                FoldCase(static_cast<unsigned char>(symbol[i]))) {
                return false;
            }
        }
        pos_ += symbol.size();
        return true;
    }

    // 0 for a morning mark, 12 for an afternoon mark, -1 for none.
    int Mark() {
        if (Text(settings_.TimeAMString) || Text("AM")) {
            return 0;
        }
        if (Text(settings_.TimePMString) || Text("PM")) {
            return 12;
        }
        return -1;
    }

    std::string_view text_;
    const FormatSettings& settings_;
    size_t pos_ = 0;
};

// The ISO 8601 forms every locale reads beside its own: dates as
// year-month-day with "-" and a four-digit year, times of day on the 24-hour
// clock with ":".
FormatSettings IsoForms(const FormatSettings& settings) {
    FormatSettings iso = settings;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    iso.TimeSeparator = ':';
    return iso;
}

// A date in ISO form: four year digits first.
bool IsoYearFirst(const std::string& text) {
    std::size_t pos = text.find_first_not_of(' ');
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ++pos;
        ++digits;
    }
    return digits == 4 && pos < text.size() && text[pos] == '-';
}

bool ScanDate(const std::string& text, const FormatSettings& settings, int currentYear,
              DateTime& out) {
    DateTimeScanner scanner(text, settings);
    DateTime date = 0;
    if (!scanner.Date(currentYear, date) || !scanner.AtEnd()) {
        return false;
    }
    out = date;
    return true;
}

bool ScanTime(const std::string& text, const FormatSettings& settings, DateTime& out) {
    DateTimeScanner scanner(text, settings);
    DateTime time = 0;
    if (!scanner.Time(time) || !scanner.AtEnd()) {
        return false;
    }
    out = time;
    return true;
}

} // namespace

bool TryStrToDate(const std::string& text, const FormatSettings& settings, int currentYear,
                  DateTime& out) {
    if (ScanDate(text, settings, currentYear, out)) {
        return true;
    }
    // No locale's own form begins with a four-digit year and "-" unless it is
    // this one, so the ISO reading cannot change what the locale reads.
    return IsoYearFirst(text) && ScanDate(text, IsoForms(settings), currentYear, out);
}

bool TryStrToTime(const std::string& text, const FormatSettings& settings, DateTime& out) {
    return ScanTime(text, settings, out) ||
           (settings.TimeSeparator != ':' && ScanTime(text, IsoForms(settings), out));
}

bool TryStrToDateTime(const std::string& text, const FormatSettings& settings, int currentYear,
                      DateTime& out) {
    DateTimeScanner scanner(text, settings);
    DateTime date = 0;
    DateTime time = 0;
    if (!scanner.Date(currentYear, date) || (!scanner.AtEnd() && !scanner.Time(time))) {
        return false;
    }
    out = CombineDateTime(date, time);
    return true;
}

DateTime StrToDate(const std::string& text, const FormatSettings& settings, int currentYear) {
    DateTime value = 0;
    if (!TryStrToDate(text, settings, currentYear, value)) {
        throw Error(FormatMessage("'%s' is not a valid date", text));
    }
    return value;
}

DateTime StrToTime(const std::string& text, const FormatSettings& settings) {
    DateTime value = 0;
    if (!TryStrToTime(text, settings, value)) {
        throw Error(FormatMessage("'%s' is not a valid time", text));
    }
    return value;
}

DateTime StrToDateTime(const std::string& text, const FormatSettings& settings, int currentYear) {
    DateTime value = 0;
    if (!TryStrToDateTime(text, settings, currentYear, value)) {
        throw Error(FormatMessage("'%s' is not a valid date and time", text));
    }
    return value;
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return 1970;
    }
    return local.tm_year + 1900;
}

} // namespace nivor
