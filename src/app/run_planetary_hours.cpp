#include "app/program_context.h"
#include "app/planetary_hours_window.h"
#include "platform/folder_lock.h"
#include "qt/qt_datetime.h"

#include <QCoreApplication>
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
    // The rise and set runs and their reading hold the working folder as a
    // calculation does.
    const FolderLock hold(context.WorkingFolder(), [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    window.ShowPlanetaryHours(input, caption);
}

} // namespace nivor
