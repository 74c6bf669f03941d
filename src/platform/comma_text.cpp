/*
 * Reads a line of comma text into fields and writes one value back with the same quoting, so a
 * value from QuoteCommaValue reads back as one field. SplitCommaText moves a single index through
 * the line: it reads one field, then skips the blanks and at most one comma after it, and stops
 * when the line or the field limit runs out.
 */
#include "platform/comma_text.h"

namespace nivor {

namespace {

// Bytes 1 to 32: control characters and the blank. (A byte 0 ends the line.)
bool IsSpaceOrControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 1 && b <= 32;
}

} // namespace

std::vector<std::string> SplitCommaText(std::string_view line, std::size_t maxFields) {
    // The cut is needed because an unquoted field stops at a byte 0 and the skips do not pass over
    // it, so every round would add an empty field without moving on.
    const auto nul = line.find('\0');
    if (nul != std::string_view::npos) {
        line = line.substr(0, nul);
    }
    std::vector<std::string> fields;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n && IsSpaceOrControl(line[i])) {
        ++i;
    }
    while (i < n && fields.size() < maxFields) {
        std::string field;
        if (line[i] == '"') {
            // Up to the next quote that is not doubled; without one, to the end.
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            const size_t start = i;
            // A blank also ends the field, so "a b,c" gives "a", "b" and "c".
            while (i<n&& static_cast<unsigned char>(line[i])> 32 && line[i] != ',') {
                ++i;
            }
            field.assign(line.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        while (i < n && IsSpaceOrControl(line[i])) {
            ++i;
        }
        // Only one comma is taken per round, so "a,,b" gives "a", an empty field and "b".
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && IsSpaceOrControl(line[i])) {
                ++i;
            }
        }
    }
    return fields;
}

std::string QuoteCommaValue(std::string_view value) {
    if (value.find_first_of(",\"") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    for (const char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace nivor
