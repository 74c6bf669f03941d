#include "calc/program_context.h"

#include "platform/format_settings.h"

#include <exception>

namespace nivor {

ProgramContext::ProgramContext(const std::string& settingsPath, const FormatSettings& format,
                               UserMessages& messages)
    : settings_(settingsPath), format_(format), dateOrderSwitch_(DateOrderSwitchFor(format)),
      messages_(&messages) {}

JobRunner ProgramContext::Jobs() const {
    return [this](AstrologJob job, const ChartMoment& moment, const std::string& outputName) {
        const AstrologBridge bridge(options_, dateOrderSwitch_, *messages_, engine_,
                                    &engineMissingTold_);
        bridge.RunAstrologJob(job, moment, outputName);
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
