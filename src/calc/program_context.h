#pragma once

#include "bridge/astrolog_job.h"
#include "calc/thelemic_date.h"
#include "calc/zone_rules.h"
#include "platform/format_settings.h"
#include "platform/user_messages.h"
#include "settings/option_values.h"
#include "settings/settings_file.h"

#include <functional>
#include <string>
#include <utility>

namespace nivor {

// The program-wide values that every window works with: the one set of
// option values, the locale's format settings with the date-order switch
// derived from them, the state each calculation leaves, the settings file and
// the user-messages sink. `main` owns one and hands it to each window, so the
// windows share these values without reaching into one another.
class ProgramContext {
public:
    ProgramContext(const std::string& settingsPath, const FormatSettings& format,
                   UserMessages& messages);

    OptionValues& Options() { return options_; }
    const OptionValues& Options() const { return options_; }
    const FormatSettings& Format() const { return format_; }
    const std::string& DateOrderSwitch() const { return dateOrderSwitch_; }
    CalculationState& State() { return state_; }
    const SettingsFile& Settings() const { return settings_; }
    void SetPlaceDefaults(PlaceDefaults defaults) {
        settings_.SetPlaceDefaults(std::move(defaults));
    }
    UserMessages& Messages() const { return *messages_; }
    void SetMessages(UserMessages& messages) { messages_ = &messages; }

    // Where the engine runs and the listings and the picture are read from:
    // "astrolog" below the current folder unless main sets a private folder
    // (WorkFolder). Every command reads the same folder.
    const EnginePlace& Engine() const { return engine_; }
    const std::string& WorkingFolder() const { return engine_.folder; }
    void SetEnginePlace(EnginePlace place) { engine_ = std::move(place); }

    // Runs engine jobs with the option values as they stand at each run, in
    // Engine(); a missing engine is told once for the context's life. A
    // moment whose zone is a name gets that zone's offset at its wall-clock
    // time (a skipped time of the calculation's date raises Error; on another
    // date, such as the next day's rise and set run, the later offset counts).
    JobRunner Jobs() const;

    // The time zone rules that resolve zone names; without them a name goes to
    // the engine as it is. The rules must outlive the context.
    void SetZoneRules(const ZoneRules* rules) { zoneRules_ = rules; }
    const ZoneRules* Zones() const { return zoneRules_; }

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
    FormatSettings format_;
    std::string dateOrderSwitch_;
    UserMessages* messages_;
    OptionValues options_;
    CalculationState state_;
    EnginePlace engine_;
    mutable bool engineMissingTold_ = false;
    std::function<void()> calculate_;
    const ZoneRules* zoneRules_ = nullptr;
};

} // namespace nivor
