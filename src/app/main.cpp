#include "app/main_window.h"
#include "app/message_boxes.h"
#include "cli/batch_command.h"
#include "cli/command_line.h"
#include "cli/date_command.h"
#include "cli/hours_command.h"
#include "cli/system_context.h"
#include "platform/utf8_text.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The one application id of the desktop entry, the icon and the AppStream
// metainfo.
constexpr const char* kApplicationId = "org.nivor.Nivor";

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The two file names of a batch as the bytes the command line gave them,
// whatever their encoding: the arguments that read as the parsed names, in
// order, outside the options.
std::vector<std::string> BatchFileNames(int argc, char* argv[], const nivor::StartRequest& start) {
    std::vector<std::string> names;
    bool optionsEnded = false;
    for (int i = 1; i < argc && names.size() < 2; ++i) {
        const std::string word = argv[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            continue;
        }
        const QString& wanted = names.empty() ? start.input : start.output;
        if (QString::fromLocal8Bit(word) == wanted) {
            names.push_back(word);
        }
    }
    if (names.size() != 2) { // not expected: fall back on the parsed texts
        names = {QFile::encodeName(start.input).toStdString(),
                 QFile::encodeName(start.output).toStdString()};
    }
    return names;
}

} // namespace

// Reads the command line before anything else (help, version and a wrong
// command line end here, with no window and without a display); then starts
// the desktop program: the application title "Nivor", the program's context,
// the main window (which makes the other windows), and the event loop until
// the main window has closed.
int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const nivor::StartRequest start = nivor::ParseCommandLine(arguments);
    using Kind = nivor::StartRequest::Kind;
    // A signal ends the engine and removes the private working folder; the
    // folders of earlier processes that were killed are removed now.
    if (start.kind == Kind::Desktop || start.kind == Kind::Date || start.kind == Kind::Hours ||
        start.kind == Kind::Batch) {
        nivor::PrepareWorkFolders();
    }
    switch (start.kind) {
    case Kind::Help:
        Print(stdout, nivor::UsageText());
        return 0;
    case Kind::Version:
        Print(stdout, QStringLiteral("nivor " NIVOR_VERSION "\n"));
        return 0;
    case Kind::Misuse:
        Print(stderr, QStringLiteral("nivor: ") +
                          QString::fromStdString(
                              nivor::EscapeControlCharacters(start.problem.toStdString())) +
                          QLatin1Char('\n') + nivor::UsageText());
        return nivor::kExitMisuse;
    case Kind::Desktop:
        if (!nivor::DisplayAvailable()) {
            Print(stderr, QString::fromLatin1(nivor::kNoDisplayLine) + QLatin1Char('\n'));
            return nivor::kExitMisuse;
        }
        break;
    case Kind::Date:
        return nivor::RunDateCommand(start);
    case Kind::Hours:
        return nivor::RunHoursCommand(start);
    case Kind::Batch: {
        // A converter with or without a display: no window, no GUI start-up.
        const std::vector<std::string> names = BatchFileNames(argc, argv, start);
        return nivor::RunBatchCommand(names.at(0), names.at(1), start.utf8);
    }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivor"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/nivor.svg")));
    // The main window decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);

    // The engine's working folder is removed when main returns (also after an
    // error).
    nivor::MessageBoxes boxes;
    nivor::SystemContext system(boxes);
    nivor::MainWindow window(system.Context());
    boxes.SetParent(&window);
    QObject::connect(&window, &nivor::MainWindow::Closed, &app, [] { QApplication::exit(0); });
    window.show();
    return QApplication::exec();
}
