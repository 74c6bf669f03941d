#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nivor {

// Splits one line into fields by the comma-text rules: leading bytes 1 to 32
// skipped; a field starting with a double quote runs to the next undoubled
// quote (the quotes removed, "" inside standing for one "; an unclosed quote
// runs to the end of the line); any other field runs up to a comma or a byte
// of 0 to 32; after a field bytes 1 to 32 are skipped, then one comma with the
// bytes 1 to 32 after it. A comma at the end adds no field; an empty or blank
// line has none; a byte 0 ends the line. At most `maxFields` fields are
// taken; the rest of the line is not looked at.
std::vector<std::string> SplitCommaText(std::string_view line,
                                        std::size_t maxFields = static_cast<std::size_t>(-1));

// One value of an output row: written as it stands, unless it holds a comma or
// a double quote; then inside double quotes with inner quotes doubled.
std::string QuoteCommaValue(std::string_view value);

} // namespace nivor
