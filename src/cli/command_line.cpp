#include "cli/command_line.h"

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
    const QCommandLineOption date(
        QStringLiteral("date"),
        QStringLiteral("Print the Thelemic date of WHEN (now without it)."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print it as JSON."));
    const QCommandLineOption symbols(QStringLiteral("symbols"),
                                     QStringLiteral("Write Sol, Luna and the signs as symbols."));
    const QCommandLineOption zone(QStringLiteral("zone"), QStringLiteral("The time zone."),
                                  QStringLiteral("ZONE"));
    const QCommandLineOption longitude(QStringLiteral("longitude"),
                                       QStringLiteral("The longitude."), QStringLiteral("LONG"));
    const QCommandLineOption latitude(QStringLiteral("latitude"), QStringLiteral("The latitude."),
                                      QStringLiteral("LAT"));
    const QCommandLineOption hours(
        QStringLiteral("hours"),
        QStringLiteral("Print the planetary hours of WHEN's day (now without it)."));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("How many planetary days the calendar holds."),
                                  QStringLiteral("N"));
    const QCommandLineOption ics(QStringLiteral("ics"),
                                 QStringLiteral("Write the hours as an iCalendar file."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption utf8(QStringLiteral("utf8"),
                                  QStringLiteral("Write the converted file in UTF-8."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QCommandLineOption* option :
         {&date, &hours, &days, &ics, &json, &symbols, &zone, &longitude, &latitude, &utf8}) {
        parser.addOption(*option);
    }

    // "--date=WHEN" as "--date WHEN": the option itself takes no value, since
    // WHEN may be left out.
    QStringList words{QStringLiteral("nivor")};
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--date="))) {
            words << QStringLiteral("--date") << argument.mid(7);
        } else if (argument.startsWith(QLatin1String("--hours="))) {
            words << QStringLiteral("--hours") << argument.mid(8);
        } else {
            words << argument;
        }
    }

    StartRequest request;
    if (!parser.parse(words)) {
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
    const bool dateOptions = parser.isSet(json) || parser.isSet(symbols) || parser.isSet(zone) ||
                             parser.isSet(longitude) || parser.isSet(latitude);
    if (parser.isSet(hours)) {
        const bool calendar = parser.isSet(ics);
        bool number = false;
        const int dayCount = parser.isSet(days) ? parser.value(days).toInt(&number) : 1;
        request.kind = StartRequest::Kind::Misuse;
        if (parser.isSet(date)) {
            request.problem = QStringLiteral("--date and --hours are two commands");
        } else if (files.size() > 1) {
            request.problem = QStringLiteral("--hours takes one date and time");
        } else if (parser.isSet(utf8)) {
            request.problem = QStringLiteral("--utf8 belongs to a conversion");
        } else if (parser.isSet(symbols)) {
            request.problem = QStringLiteral("--symbols belongs to --date");
        } else if (parser.isSet(days) && !calendar) {
            request.problem = QStringLiteral("--days belongs to --ics");
        } else if (calendar && parser.isSet(json)) {
            request.problem = QStringLiteral("--json and --ics are two outputs");
        } else if (calendar && parser.value(ics).isEmpty()) {
            request.problem = QStringLiteral("--ics needs a file name");
        } else if (parser.isSet(days) && (!number || dayCount < 1 || dayCount > kMaxCalendarDays)) {
            request.problem = QStringLiteral("--days takes a number from 1 to %1, not '%2'")
                                  .arg(kMaxCalendarDays)
                                  .arg(parser.value(days));
        } else {
            request.kind = StartRequest::Kind::Hours;
            request.when = files.value(0);
            request.json = parser.isSet(json);
            request.days = dayCount;
            if (calendar) {
                request.ics = parser.value(ics);
            }
            if (parser.isSet(zone)) {
                request.zone = parser.value(zone);
            }
            if (parser.isSet(longitude)) {
                request.longitude = parser.value(longitude);
            }
            if (parser.isSet(latitude)) {
                request.latitude = parser.value(latitude);
            }
        }
        return request;
    }
    if (parser.isSet(days) || parser.isSet(ics)) {
        request.kind = StartRequest::Kind::Misuse;
        request.problem = QStringLiteral("--days and --ics belong to --hours");
        return request;
    }
    if (parser.isSet(date)) {
        if (files.size() > 1) {
            request.kind = StartRequest::Kind::Misuse;
            request.problem = QStringLiteral("--date takes one date and time");
        } else if (parser.isSet(utf8)) {
            request.kind = StartRequest::Kind::Misuse;
            request.problem = QStringLiteral("--utf8 belongs to a conversion");
        } else {
            request.kind = StartRequest::Kind::Date;
            request.when = files.value(0);
            request.json = parser.isSet(json);
            request.symbols = parser.isSet(symbols);
            if (parser.isSet(zone)) {
                request.zone = parser.value(zone);
            }
            if (parser.isSet(longitude)) {
                request.longitude = parser.value(longitude);
            }
            if (parser.isSet(latitude)) {
                request.latitude = parser.value(latitude);
            }
        }
        return request;
    }
    if (dateOptions) {
        request.kind = StartRequest::Kind::Misuse;
        request.problem = QStringLiteral("--json, --symbols, --zone, --longitude and --latitude "
                                         "belong to --date");
        return request;
    }
    if (parser.isSet(utf8) && files.size() != 2) {
        request.kind = StartRequest::Kind::Misuse;
        request.problem = QStringLiteral("--utf8 belongs to a conversion");
        return request;
    }
    request.utf8 = parser.isSet(utf8);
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
        "       nivor IN.csv OUT.csv [--utf8]\n"
        "       nivor --date [WHEN] [--json] [--symbols] [--zone ZONE] [--longitude LONG]\n"
        "             [--latitude LAT]\n"
        "       nivor --hours [WHEN] [--json] [--zone ZONE] [--longitude LONG]\n"
        "             [--latitude LAT] [--days N --ics FILE]\n"
        "       nivor --help | --version\n"
        "\n"
        "States civil moments as Thelemic dates.\n"
        "\n"
        "  nivor                 start the desktop program\n"
        "  nivor IN.csv OUT.csv  convert the moments in IN.csv into OUT.csv\n"
        "                        (works without a display)\n"
        "  --utf8                write OUT.csv in UTF-8 instead of Windows-1252\n"
        "  --date [WHEN]         print the Thelemic date of WHEN and end (no display\n"
        "                        needed); WHEN is 2024-03-20, 2024-03-20T22:06,\n"
        "                        2024-03-20T22:06:30, or any of the timed forms with Z\n"
        "                        or an offset (+01:00); without WHEN, now\n"
        "  --json                print the date as one JSON object\n"
        "  --symbols             write Sol, Luna and the signs as symbols\n"
        "  --zone ZONE           the time zone for this run (hours west, or a name\n"
        "                        such as Europe/Berlin); not saved\n"
        "  --longitude LONG      the longitude for this run (93W21); not saved\n"
        "  --latitude LAT        the latitude for this run (45N05); not saved\n"
        "  --hours [WHEN]        print the planetary hours of the day that holds WHEN\n"
        "                        (a date alone: the hours from its sunrise; without\n"
        "                        WHEN, the hours in force now); --json, --zone,\n"
        "                        --longitude and --latitude as for --date\n"
        "  --ics FILE            with --hours: write the hours into an iCalendar file\n"
        "                        (- for standard output)\n"
        "  --days N              with --ics: that many planetary days (1 to 366)\n"
        "  -h, --help            show this help and end\n"
        "  -v, --version         show the version and end\n"
        "\n"
        "A file whose name starts with \"-\" is given as ./-name.\n"
        "Exit status: 0 done, 1 the conversion, the date or the hours failed, 2 a\n"
        "wrong command line or no display.\n");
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
