#pragma once

#include "calc/calculation_context.h"
#include "options/settings_file.h"

#include <functional>
#include <string>
#include <utility>

namespace nivor {

// The program's wiring that every window works with: the calculation context
// (option values, formats, state, engine place, zone rules, messages) with
// the settings file, the one failure path of a command and the Calculate
// command the main window installs. `main` owns one and hands it to each
// window, so the windows share these values without reaching into one another.
class ProgramContext : public CalculationContext {
public:
    ProgramContext(const std::string& settingsPath, const FormatSettings& format,
                   UserMessages& messages);

    const SettingsFile& Settings() const { return settings_; }
    void SetPlaceDefaults(PlaceDefaults defaults) {
        settings_.SetPlaceDefaults(std::move(defaults));
    }

    // The one failure path of a command: runs `command` and shows any error it
    // raises in the error box. Returns true when it ended without an error.
    bool RunCommand(const std::function<void()>& command) const;

    // The Calculate command of the program (the main window installs it), for
    // the commands of other windows that recalculate first. Raises Error as the
    // command does; without a command installed it does nothing.
    void SetCalculateCommand(std::function<void()> command) { calculate_ = std::move(command); }
    void Calculate() const;

private:
    SettingsFile settings_;
    std::function<void()> calculate_;
};

} // namespace nivor
