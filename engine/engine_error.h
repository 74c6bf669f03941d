#pragma once

#include <stdexcept>
#include <string>

namespace nivor::engine {

// The one error type of the engine. Its message is the text after
// "astrolog.exe: " on the single line that the program writes to standard
// error before it exits with code 1.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace nivor::engine
