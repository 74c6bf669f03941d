#include "platform/error.h"

namespace nivor {

namespace {

std::string ReplaceFirst(const std::string& pattern, const char* token, const std::string& arg) {
    const auto pos = pattern.find(token);
    if (pos == std::string::npos) {
        return pattern;
    }
    std::string result = pattern;
    result.replace(pos, 2, arg);
    return result;
}

} // namespace

std::string FormatMessage(const std::string& pattern, const std::string& arg) {
    return ReplaceFirst(pattern, "%s", arg);
}

std::string FormatMessage(const std::string& pattern, long long arg) {
    return ReplaceFirst(pattern, "%d", std::to_string(arg));
}

} // namespace nivor
