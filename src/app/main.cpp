#include "app/nivormain.h"

#include <QApplication>

// Starts the desktop program: the application title "Nivor", the main window
// (which makes the other windows), and the event loop until the main window
// has closed.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivor"));
    // The main window decides when the program ends (a failed save keeps it).
    QApplication::setQuitOnLastWindowClosed(false);

    nivor::TNivor window;
    window.SetCommandLine(QApplication::arguments().mid(1));
    QObject::connect(&window, &nivor::TNivor::Closed, &app, [] { QApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
