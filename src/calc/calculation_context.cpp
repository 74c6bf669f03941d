/*
 * Builds the job runner that every calculation uses: each run resolves the moment's zone against
 * the current rules, copies the option values as they stand, and hands both to an AstrologBridge
 * working in the context's engine place.
 */
#include "calc/calculation_context.h"

#include "calc/time_zone.h"

namespace nivor {

CalculationContext::CalculationContext(const FormatSettings& format, UserMessages& messages)
    : format_(format), dateOrderSwitch_(DateOrderSwitchFor(format)), messages_(&messages) {}

JobRunner CalculationContext::Jobs() const {
    // The lambda captures this, so the context must outlive the runner it returns.
    return [this](AstrologJob job, const ChartMoment& moment, const std::string& outputName) {
        const ChartMoment& picked = state_.CurrentMoment;
        const bool pickedDate =
            moment.Year == picked.Year && moment.Month == picked.Month && moment.Day == picked.Day;
        const EngineMoment engine = ResolveZone(
            moment, zoneRules_, pickedDate ? GapRule::Refuse : GapRule::TakeLater, format_);
        // A copy, so forcing standard time for this one run leaves the context's own options
        // unchanged.
        OptionValues options = options_;
        if (engine.StandardTimeOnly) {
            options.DaylightTime = DaylightTime::Standard;
        }
        const AstrologBridge bridge(options, dateOrderSwitch_, *messages_, engine_,
                                    &engineMissingTold_);
        bridge.RunAstrologJob(job, engine.Moment, outputName);
    };
}

} // namespace nivor
