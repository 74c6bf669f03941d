#include "calc/program_context.h"

#include "calc/time_zone.h"
#include "platform/format_settings.h"

#include <exception>

namespace nivor {

ProgramContext::ProgramContext(const std::string& settingsPath, const FormatSettings& format,
                               UserMessages& messages)
    : settings_(settingsPath), format_(format), dateOrderSwitch_(DateOrderSwitchFor(format)),
      messages_(&messages) {}

JobRunner ProgramContext::Jobs() const {
    return [this](AstrologJob job, const ChartMoment& moment, const std::string& outputName) {
        const ChartMoment& picked = state_.CurrentMoment;
        const bool pickedDate =
            moment.Year == picked.Year && moment.Month == picked.Month && moment.Day == picked.Day;
        const EngineMoment engine = ResolveZone(
            moment, zoneRules_, pickedDate ? GapRule::Refuse : GapRule::TakeLater, format_);
        OptionValues options = options_;
        if (engine.StandardTimeOnly) {
            options.DaylightTime = 0;
        }
        const AstrologBridge bridge(options, dateOrderSwitch_, *messages_, engine_,
                                    &engineMissingTold_);
        bridge.RunAstrologJob(job, engine.Moment, outputName);
    };
}

bool ProgramContext::RunCommand(const std::function<void()>& command) const {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        messages_->ShowError(error.what());
    } catch (...) {
        messages_->ShowError("Unexpected error");
    }
    return false;
}

void ProgramContext::Calculate() const {
    if (calculate_) {
        calculate_();
    }
}

} // namespace nivor
