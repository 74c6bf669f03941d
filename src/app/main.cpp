#include "app/nivormain.h"
#include "batch/headless_batch_start.h"
#include "settings/settings_file.h"

#include <QApplication>

// Starts the desktop program: the application title "Nivor", the main window
// (which makes the other windows), and the event loop until the main window
// has closed.
int main(int argc, char* argv[]) {
    // A batch start without a display runs offscreen and reports on standard error.
    nivor::HeadlessBatchStart headless(argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivor"));
    // The main window decides when the program ends (a failed save keeps it).
    QApplication::setQuitOnLastWindowClosed(false);

    nivor::TNivor window(nivor::SettingsFilePath(), headless.Messages());
    window.SetCommandLine(QApplication::arguments().mid(1));
    QObject::connect(&window, &nivor::TNivor::Closed, &app, [] { QApplication::exit(0); });
    if (nivor::HeadlessBatchStart::WindowsUnseen()) {
        window.StartHidden();
    } else {
        window.show();
    }
    return headless.ExitStatus(QApplication::exec());
}
