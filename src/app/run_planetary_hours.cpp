#include "app/planetary_hours_window.h"
#include "bridge/engine_files.h"
#include "cli/program_context.h"
#include "qt/qt_datetime.h"

#include <QCoreApplication>
#include <QDate>

namespace nivor {

namespace {

// Runs `fill` on the window with the program's values, holding the working
// folder for the rise and set runs and their reading as a calculation does.
void WithHoursInput(ProgramContext& context, DateTime pickedDate,
                    const std::function<void(const PlanetaryHoursInput&)>& fill) {
    const PlanetaryHoursInput input{
        context.State(),
        ListingLocale{context.Format(), context.DateOrderSwitch(), QDate::currentDate().year()},
        pickedDate,
        context.Jobs(),
        context.Messages(),
        context.Engine(),
        context.Zones(),
    };
    const EnginePlaceHold hold(context.Engine(), [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    fill(input);
}

} // namespace

void RunPlanetaryHours(ProgramContext& context, PlanetaryHoursWindow& window, DateTime pickedDate,
                       const QString& caption) {
    WithHoursInput(context, pickedDate, [&](const PlanetaryHoursInput& input) {
        window.ShowPlanetaryHours(input, caption);
    });
}

void RefreshPlanetaryHours(ProgramContext& context, PlanetaryHoursWindow& window,
                           DateTime pickedDate, const QString& caption) {
    WithHoursInput(context, pickedDate, [&](const PlanetaryHoursInput& input) {
        window.RefreshPlanetaryHours(input, caption);
    });
}

} // namespace nivor
