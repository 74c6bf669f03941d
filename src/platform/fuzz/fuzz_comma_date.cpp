// libFuzzer target for comma-text splitting, the locale's date and time
// conversions and the date-time formatter. Besides crashes and sanitizer
// reports it checks round trips that must hold for every input:
//  - a field without blanks or control bytes, written with QuoteCommaValue,
//    reads back as itself, alone and in a row of such fields;
//  - an unquoted field never holds a comma or a byte 0 to 32;
//  - a date or time that converts, formatted in the locale's short date or
//    long time format, converts back to the same value.
#include "platform/comma_text.h"
#include "platform/date_format.h"
#include "platform/date_parse.h"
#include "platform/format_settings.h"
#include "platform/text_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nivor::DateTime;
using nivor::FormatSettings;

constexpr int kThisYear = 2025;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<FormatSettings> Locales() {
    std::vector<FormatSettings> locales(4);
    // [0]: US, the defaults.
    FormatSettings& german = locales[1];
    german.ShortDateFormat = "dd.MM.yyyy";
    german.LongDateFormat = "dddd, d. MMMM yyyy";
    german.ShortTimeFormat = "HH:mm";
    german.LongTimeFormat = "HH.mm.ss";
    german.DateSeparator = '.';
    german.TimeSeparator = '.';
    german.TimeAMString = "";
    german.TimePMString = "";
    FormatSettings& british = locales[2];
    british.ShortDateFormat = "dd/MM/yyyy";
    british.LongDateFormat = "dd MMMM yyyy";
    british.ShortTimeFormat = "HH:mm";
    british.LongTimeFormat = "hh:mm:ss ampm";
    british.TimeAMString = "vorm.";
    british.TimePMString = "\xC9M";
    FormatSettings& yearFirst = locales[3];
    yearFirst.ShortDateFormat = "yyyy-MM-dd";
    yearFirst.DateSeparator = '-';
    return locales;
}

bool BlankOrControlFree(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) <= 32) {
            return false;
        }
    }
    return true;
}

void CheckCommaText(std::string_view line) {
    const std::vector<std::string> fields = nivor::SplitCommaText(line);
    std::vector<std::string> plain;
    std::string row;
    for (const auto& field : fields) {
        if (!field.empty() && BlankOrControlFree(field)) {
            Check(nivor::SplitCommaText(nivor::QuoteCommaValue(field)) ==
                  std::vector<std::string>{field});
            plain.push_back(field);
            row += nivor::QuoteCommaValue(field);
            row += ',';
        }
    }
    Check(nivor::SplitCommaText(row) == plain);

    // Fields read without quotes stop at commas and blanks.
    if (!line.empty() && line.find('"') == std::string_view::npos) {
        for (const auto& field : fields) {
            Check(BlankOrControlFree(field) && field.find(',') == std::string::npos);
        }
    }
}

void CheckDateAndTime(const std::string& text, const FormatSettings& settings) {
    DateTime value = 0;
    if (nivor::TryStrToDate(text, settings, kThisYear, value)) {
        Check(value == std::floor(value));
        const nivor::DateParts parts = nivor::DecodeDate(value);
        Check(nivor::IsValidDate(parts.year, parts.month, parts.day));
        if (parts.year >= 100) {
            DateTime again = 0;
            Check(nivor::TryStrToDate(nivor::FormatDateTime("ddddd", value, settings), settings,
                                      kThisYear, again));
            Check(again == value);
        }
    }
    if (nivor::TryStrToTime(text, settings, value)) {
        Check(value >= 0 && value < 1);
        DateTime again = 0;
        Check(nivor::TryStrToTime(nivor::FormatDateTime("tt", value, settings), settings, again));
        Check(again == value);
    }
    if (nivor::TryStrToDateTime(text, settings, kThisYear, value)) {
        Check(std::isfinite(value));
        Check(!nivor::FormatDateTime("c", value, settings).empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<FormatSettings> locales = Locales();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    for (const auto& line : nivor::SplitLines(input)) {
        CheckCommaText(line);
        std::vector<std::string> texts = nivor::SplitCommaText(line);
        texts.push_back(line);
        for (const auto& text : texts) {
            for (const auto& settings : locales) {
                CheckDateAndTime(text, settings);
            }
        }
    }

    // The input as a format string, for a value taken from its first bytes.
    if (size <= 512) {
        double value = 0;
        if (size >= sizeof value) {
            __builtin_memcpy(&value, data, sizeof value);
        }
        const std::string format(input);
        for (const auto& settings : locales) {
            nivor::FormatDateTime(format, value, settings);
        }
    }
    return 0;
}
