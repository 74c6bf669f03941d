#include "app/locale_adapter.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "batch/headless_batch_start.h"
#include "calc/program_context.h"
#include "settings/settings_file.h"
#include "widgets/qt_zone_rules.h"

#include <QApplication>

// Starts the desktop program: the application title "Nivor", the program's
// context, the main window (which makes the other windows), and the event
// loop until the main window has closed.
int main(int argc, char* argv[]) {
    // A batch start without a display runs offscreen and reports on standard error.
    nivor::HeadlessBatchStart headless(argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivor"));
    // The main window decides when the program ends (a failed save keeps it).
    QApplication::setQuitOnLastWindowClosed(false);

    nivor::MessageBoxes boxes;
    nivor::UserMessages* messages = headless.Messages();
    nivor::ProgramContext context(nivor::SettingsFilePath(),
                                  nivor::FormatSettingsFromLocale(QLocale::system()),
                                  messages != nullptr ? *messages : boxes);
    // Zone names resolve through the system's tz database; a start without a
    // stored zone or place takes the machine's zone and its principal place.
    const nivor::QtZoneRules zoneRules;
    context.SetZoneRules(&zoneRules);
    context.SetPlaceDefaults(nivor::SystemPlaceDefaults(zoneRules));
    nivor::MainWindow window(context);
    boxes.SetParent(&window);
    window.SetCommandLine(QApplication::arguments().mid(1));
    QObject::connect(&window, &nivor::MainWindow::Closed, &app, [] { QApplication::exit(0); });
    if (nivor::HeadlessBatchStart::WindowsUnseen()) {
        window.StartHidden();
    } else {
        window.show();
    }
    return headless.ExitStatus(QApplication::exec());
}
