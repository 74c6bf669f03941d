#include "calc/program_context.h"
#include "hours/planetary_hours_window.h"
#include "widgets/qt_datetime.h"

#include <QDate>

namespace nivor {

void RunPlanetaryHours(ProgramContext& context, PlanetaryHoursWindow& window, DateTime pickedDate,
                       const QString& caption) {
    const PlanetaryHoursInput input{
        context.State(),
        ListingLocale{context.Format(), context.DateOrderSwitch(), QDate::currentDate().year()},
        pickedDate,
        context.Jobs(),
        context.Messages(),
        context.WorkingFolder(),
        context.Zones(),
    };
    window.ShowPlanetaryHours(input, caption);
}

} // namespace nivor
