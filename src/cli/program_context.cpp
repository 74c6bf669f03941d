/*
 * Runs commands behind one failure path and relays the installed Calculate command. RunCommand
 * turns any exception into one error message and a false result.
 */
#include "cli/program_context.h"

#include <exception>

namespace nivor {

ProgramContext::ProgramContext(const std::string& settingsPath, const FormatSettings& format,
                               UserMessages& messages)
    : CalculationContext(format, messages), settings_(settingsPath) {}

bool ProgramContext::RunCommand(const std::function<void()>& command) const {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        Messages().ShowError(error.what());
    } catch (...) {
        // A thrown value that is not a std::exception carries no text, so a fixed message is
        // shown.
        Messages().ShowError("Unexpected error");
    }
    return false;
}

void ProgramContext::Calculate() const {
    if (calculate_) {
        calculate_();
    }
}

} // namespace nivor
