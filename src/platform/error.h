#pragma once

#include <stdexcept>
#include <string>

namespace nivor {

// The one error type that ends a command. Its message is the user-facing text
// (single-byte Windows-1252), shown as it stands in the error box.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the first "%s" in `pattern` with `arg` ("Cannot open file %s").
std::string FormatMessage(const std::string& pattern, const std::string& arg);

// Replaces the first "%d" in `pattern` with `arg` in decimal.
std::string FormatMessage(const std::string& pattern, long long arg);

} // namespace nivor
