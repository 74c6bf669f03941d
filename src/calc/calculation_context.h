#pragma once

#include "bridge/astrolog_job.h"
#include "calc/thelemic_date.h"
#include "calc/zone_rules.h"
#include "options/option_values.h"
#include "platform/format_settings.h"
#include "platform/user_messages.h"

#include <string>
#include <utility>

namespace nivor {

// What one calculation works with, without any window: the option values,
// the locale's format settings with the date-order switch derived from them,
// the state each calculation leaves, the engine's place, the zone rules and
// the user-messages sink. Every face (the windows, the batch, --date) runs its
// calculations through one of these.
class CalculationContext {
public:
    CalculationContext(const FormatSettings& format, UserMessages& messages);

    OptionValues& Options() { return options_; }
    const OptionValues& Options() const { return options_; }
    const FormatSettings& Format() const { return format_; }
    const std::string& DateOrderSwitch() const { return dateOrderSwitch_; }
    CalculationState& State() { return state_; }
    const CalculationState& State() const { return state_; }
    UserMessages& Messages() const { return *messages_; }
    void SetMessages(UserMessages& messages) { messages_ = &messages; }

    // Where the engine runs and the listings and the picture are read from:
    // the working folder, "astrolog" below the current folder unless main
    // sets a private one (WorkFolder). Every command reads the same folder.
    const EnginePlace& Engine() const { return engine_; }
    const std::string& WorkingFolder() const { return engine_.workingFolder; }
    void SetEnginePlace(EnginePlace place) { engine_ = std::move(place); }

    // Runs engine jobs with the option values as they stand at each run, in
    // Engine(); a missing engine is told once for the context's life. A
    // moment whose zone is a name gets that zone's offset at its wall-clock
    // time (a skipped time of the calculation's date raises Error; on another
    // date, such as the next day's rise and set run, the later offset counts).
    JobRunner Jobs() const;

    // A window command tells a missing engine once per command: the next run
    // that finds no engine tells it again.
    void RetellEngineMissing() { engineMissingTold_ = false; }
    // Whether a run since then found no engine (and told so).
    bool EngineMissingTold() const { return engineMissingTold_; }

    // The time zone rules that resolve zone names; without them a name goes to
    // the engine as it is. The rules must outlive the context.
    void SetZoneRules(const ZoneRules* rules) { zoneRules_ = rules; }
    const ZoneRules* Zones() const { return zoneRules_; }

private:
    FormatSettings format_;
    std::string dateOrderSwitch_;
    UserMessages* messages_;
    OptionValues options_;
    CalculationState state_;
    EnginePlace engine_;
    mutable bool engineMissingTold_ = false;
    const ZoneRules* zoneRules_ = nullptr;
};

} // namespace nivor
