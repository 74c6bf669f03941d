#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>

namespace nivor {

StartRequest ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);

    StartRequest request;
    if (!parser.parse(QStringList{QStringLiteral("nivor")} + arguments)) {
        request.kind = StartRequest::Kind::Misuse;
        request.problem = parser.errorText();
        return request;
    }
    if (parser.isSet(help)) {
        request.kind = StartRequest::Kind::Help;
        return request;
    }
    if (parser.isSet(version)) {
        request.kind = StartRequest::Kind::Version;
        return request;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        request.kind = StartRequest::Kind::Desktop;
    } else if (files.size() == 2) {
        request.kind = StartRequest::Kind::Batch;
        request.input = files.at(0);
        request.output = files.at(1);
    } else {
        request.kind = StartRequest::Kind::Misuse;
        request.problem = files.size() == 1
                              ? QStringLiteral("a conversion needs an input and an output file")
                              : QStringLiteral("too many arguments");
    }
    return request;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: nivor\n"
        "       nivor IN.csv OUT.csv\n"
        "       nivor --help | --version\n"
        "\n"
        "States civil moments as Thelemic dates.\n"
        "\n"
        "  nivor                 start the desktop program\n"
        "  nivor IN.csv OUT.csv  convert the moments in IN.csv into OUT.csv\n"
        "                        (works without a display)\n"
        "  -h, --help            show this help and end\n"
        "  -v, --version         show the version and end\n"
        "\n"
        "A file whose name starts with \"-\" is given as ./-name.\n"
        "Exit status: 0 done, 1 the conversion stopped on an error, 2 a wrong command\n"
        "line or no display.\n");
}

bool DisplayAvailable() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return true;
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return !platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
           !platform.startsWith(QLatin1String("wayland"));
}

} // namespace nivor
