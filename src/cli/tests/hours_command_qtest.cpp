// `nivor --hours` as scripts run it: the built program with the bundled
// engine, without a display, against the planetary hours the window makes
// for the same day (made here in the process, with the same engine).
#include "calc/calculation_context.h"
#include "hours/hours_table.h"
#include "hours/planetary_hours.h"
#include "hours/rulers.h"
#include "platform/date_text.h"
#include "platform/datetime.h"
#include "qt/qt_zone_rules.h"
#include "testing/listing_fixture.h"
#include "testing/recording_messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace nivor;

namespace {

// Outcome of one child run: the exit code, or -1 after a timeout or an abnormal exit, and the raw
// bytes of standard output and error.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The DateTime value of the Unix epoch. With DateTime counting days, Unix seconds / 86400 plus
// this constant gives a DateTime, as lines_andJson_areTheTablesHours uses it.
constexpr DateTime kUnixEpoch = 25569.0;

// Unix seconds of an ISO instant carrying its offset or "Z". A missing or unparseable value gives
// -1.
long long Utc(const QJsonValue& iso) {
    const QDateTime at = QDateTime::fromString(iso.toString(), Qt::ISODate);
    return at.isValid() ? at.toSecsSinceEpoch() : -1;
}

} // namespace

class HoursCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lines_andJson_areTheTablesHours_data();
    void lines_andJson_areTheTablesHours();
    void now_marksTheHourInForce();
    void polarDayAndNight_failWithTheWindowsMessage_data();
    void polarDayAndNight_failWithTheWindowsMessage();
    void wrongCommandLines_areMisuse_data();
    void wrongCommandLines_areMisuse();
    void engineFaultsAndUnwritableFiles_failWithOneLine_data();
    void engineFaultsAndUnwritableFiles_failWithOneLine();
    void calendar_readByARealParser_holdsTheTablesHours();
    void calendar_stopsAtPolarDayWithOneNote();
    void calendar_loneDashIsStandardOutput();

private:
    // The folder is relative to the scratch folder. The engine-fault rows pass their own folder,
    // which holds a scripted launcher.
    Run Nivor(const QStringList& arguments, const QString& folder = QStringLiteral("work")) const;
    std::optional<PlanetaryHoursTable> Table(const QString& date, const QString& zone,
                                             const QString& longitude, const QString& latitude);
    // The calendar as the parser read it, or nothing (and the test skipped)
    // without the parser.
    std::optional<QJsonObject> ParsedCalendar(const QString& path);

    // Holds the copied program, its Nivor.ini and the work, home and engine folders for the whole
    // run.
    QTemporaryDir scratch_;
    QString program_;
    // The process's current folder before initTestCase changed it, so that cleanupTestCase can
    // restore it.
    QString oldCurrent_;
    // The zone rules shared by every context Table() makes and by MakePlanetaryHours.
    QtZoneRules zoneRules_;
};

// Skips all tests without a built engine. It lays out app/ (program, engine and Nivor.ini), work/,
// home/ and engine/astrolog/. The in-process engine copy goes in engine/, which becomes this
// process's current folder.
void HoursCommandTest::initTestCase() {
    const QString bin = qEnvironmentVariable("NIVOR_BIN_DIR");
    if (!QFile::exists(bin + QStringLiteral("/astrolog.exe"))) {
        QSKIP("bin/astrolog.exe is not built");
    }
    QVERIFY(scratch_.isValid());
    const QDir root(scratch_.path());
    for (const char* folder : {"app", "work", "home", "engine/astrolog"}) {
        QVERIFY(root.mkpath(QLatin1String(folder)));
    }
    for (const char* name : {"nivor", "astrolog.exe"}) {
        QVERIFY(QFile::copy(bin + QLatin1Char('/') + QLatin1String(name),
                            root.filePath(QStringLiteral("app/")) + QLatin1String(name)));
    }
    program_ = root.filePath(QStringLiteral("app/nivor"));
    QFile ini(root.filePath(QStringLiteral("app/Nivor.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Only place and zone are set. The hour tests pass --zone, --longitude and --latitude where
    // they need another place, and the polar rows override only the latitude.
    ini.write("[nivor]\r\nLongitude=93W21\r\nLatitude=45N05\r\nTime Zone=6\r\n");
    ini.close();
    // The in-process engine runs from the current folder, as the launcher
    // name the program looks for there first.
    const QString engine = root.filePath(QStringLiteral("engine/astrolog.exe.pif"));
    QVERIFY(QFile::copy(bin + QStringLiteral("/astrolog.exe"), engine));
    // The copied engine must be executable by its owner to be launched as astrolog.exe.pif.
    QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Saved before the change. A QSKIP earlier in initTestCase leaves it empty, which
    // cleanupTestCase checks.
    oldCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("engine"))));
}

void HoursCommandTest::cleanupTestCase() {
    // Empty when initTestCase skipped or failed before changing folder; then there is nothing to
    // restore.
    if (!oldCurrent_.isEmpty()) {
        QDir::setCurrent(oldCurrent_);
    }
}

Run HoursCommandTest::Nivor(const QStringList& arguments, const QString& folder) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("HOME"), scratch_.filePath(QStringLiteral("home")));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch_.filePath(folder));
    process.start(program_, arguments);
    Run run;
    // Waits up to 120 s, which also covers runs that export several days to a calendar. A timeout
    // kills the child and returns status -1 with no output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The window's hours of the day that begins at the date's sunrise.
std::optional<PlanetaryHoursTable> HoursCommandTest::Table(const QString& date, const QString& zone,
                                                           const QString& longitude,
                                                           const QString& latitude) {
    // Builds the table the window would show for the given date and place. CurrentMoment is 11:59
    // PM of that date in the given zone, NextDay is the following date, and "picked" is the date
    // as a DateTime.
    const QDate day = QDate::fromString(date, Qt::ISODate);
    testing::RecordingMessages messages;
    CalculationContext context(FormatSettings{}, messages);
    context.SetZoneRules(&zoneRules_);
    CalculationState& state = context.State();
    state.CurrentMoment = {static_cast<std::uint16_t>(day.year()),
                           static_cast<std::uint16_t>(day.month()),
                           static_cast<std::uint16_t>(day.day()),
                           11,
                           59,
                           "PM",
                           zone.toStdString(),
                           longitude.toStdString(),
                           latitude.toStdString()};
    const QDate next = day.addDays(1);
    state.NextDay = {static_cast<std::uint16_t>(next.year()),
                     static_cast<std::uint16_t>(next.month()),
                     static_cast<std::uint16_t>(next.day())};
    // Starts at 0; TryEncodeDate fills it from the date's year, month and day.
    DateTime picked = 0;
    TryEncodeDate(day.year(), day.month(), day.day(), picked);
    return MakePlanetaryHours({state, test::UsLocale(), picked, context.Jobs(), messages,
                               context.WorkingFolder(), &zoneRules_});
}

// Each row is one day and place. The zone is either an hour count, as in Nivor.ini, or a zone
// name. The rows cover a plain day, both clock changes falling in the night, and a day whose light
// ends after midnight.
void HoursCommandTest::lines_andJson_areTheTablesHours_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("latitude");
    QTest::newRow("Minneapolis, hours west") << "2024-03-20"
                                             << "6"
                                             << "93W21"
                                             << "45N05";
    QTest::newRow("Chicago, clocks go forward in the night") << "2024-03-09"
                                                             << "America/Chicago"
                                                             << "87W39"
                                                             << "41N51";
    QTest::newRow("Chicago, clocks go back in the night") << "2024-11-02"
                                                          << "America/Chicago"
                                                          << "87W39"
                                                          << "41N51";
    QTest::newRow("Reykjavik, the light ends after midnight") << "2024-06-21"
                                                              << "Atlantic/Reykjavik"
                                                              << "21W56"
                                                              << "64N09";
}

// Every line's start, end and ruler are the bytes the window's table shows
// for the same day, and the JSON gives the same instants with their offsets.
void HoursCommandTest::lines_andJson_areTheTablesHours() {
    QFETCH(QString, date);
    QFETCH(QString, zone);
    QFETCH(QString, longitude);
    QFETCH(QString, latitude);
    const std::optional<PlanetaryHoursTable> table = Table(date, zone, longitude, latitude);
    QVERIFY(table.has_value());
    // The comparisons below index 24 hours, so a table of any other size stops the row here.
    QCOMPARE(table->Hours.size(), std::size_t{24});
    const QStringList place{QStringLiteral("--zone"),      zone,
                            QStringLiteral("--longitude"), longitude,
                            QStringLiteral("--latitude"),  latitude};

    const Run text = Nivor(QStringList{QStringLiteral("--hours"), date} + place);
    QCOMPARE(text.err, QByteArray());
    QCOMPARE(text.status, 0);
    const QList<QByteArray> lines = text.out.split('\n');
    QVERIFY(lines.size() > 27);
    QCOMPARE(lines.at(0),
             QByteArray::fromStdString(HoursDayHeading(table->DayDate, FormatSettings{})));
    QCOMPARE(lines.at(1), QByteArray::fromStdString(table->StatusText));
    for (std::size_t i = 0; i < 24; ++i) {
        const PlanetaryHour& hour = table->Hours[i];
        // simplified() collapses the padding between columns to single spaces, so each word lands
        // at a fixed index: start as two words, the dash, end as two words, ruler, part.
        const QList<QByteArray> words =
            lines.at(static_cast<qsizetype>(3 + i)).simplified().split(' ');
        // "6:15 AM – 7:16 AM Mercury day"
        QCOMPARE(words.size(), 7);
        QCOMPARE(words.at(0) + ' ' + words.at(1),
                 QByteArray::fromStdString(ShortTimeText(hour.Start, FormatSettings{})));
        QCOMPARE(words.at(3) + ' ' + words.at(4),
                 QByteArray::fromStdString(ShortTimeText(hour.End, FormatSettings{})));
        QCOMPARE(words.at(5), QByteArray::fromStdString(RulerName(hour.Ruler)));
        QCOMPARE(words.at(6), QByteArray(hour.Night ? "night" : "day"));
    }

    const Run json =
        Nivor(QStringList{QStringLiteral("--hours"), date, QStringLiteral("--json")} + place);
    QCOMPARE(json.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    const QJsonArray hours = object.value(QStringLiteral("hours")).toArray();
    QCOMPARE(hours.size(), 24);
    QCOMPARE(object.value(QStringLiteral("day")).toString(), date);
    for (qsizetype i = 0; i < 24; ++i) {
        const QJsonObject hour = hours.at(i).toObject();
        const PlanetaryHour& expected = table->Hours[static_cast<std::size_t>(i)];
        const QDateTime start =
            QDateTime::fromString(hour.value(QStringLiteral("start")).toString(), Qt::ISODate);
        // "+01:00", or "Z" where the zone's offset is zero.
        QVERIFY2(start.isValid() && start.timeSpec() != Qt::LocalTime,
                 qPrintable(hour.value(QStringLiteral("start")).toString()));
        // The offset is the zone's at that instant: the wall clock it gives is
        // the table's.
        const DateTime wall =
            (static_cast<double>(start.toSecsSinceEpoch()) + start.offsetFromUtc()) / 86400.0 +
            kUnixEpoch;
        QVERIFY2(std::fabs(wall - expected.Start) < 1.0 / 86400.0,
                 qPrintable(hour.value(QStringLiteral("start")).toString()));
        QCOMPARE(hour.value(QStringLiteral("ruler")).toString().toStdString(),
                 RulerName(expected.Ruler));
        QCOMPARE(hour.value(QStringLiteral("part")).toString(),
                 QString::fromLatin1(expected.Night ? "night" : "day"));
        // Each hour starts at the instant the previous one ends, in UTC seconds, so the hours
        // leave no gap or overlap even across a clock change.
        if (i > 0) {
            QCOMPARE(Utc(hours.at(i - 1).toObject().value(QStringLiteral("end"))),
                     start.toSecsSinceEpoch());
        }
        // Elapsed time runs forwards, whatever the clocks do.
        QVERIFY(Utc(hour.value(QStringLiteral("end"))) > start.toSecsSinceEpoch());
    }
    // Checked only when the table filled its UTC bounds. Bound 12 is the start of the thirteenth
    // hour and bound 24 the end of the last, so at least 25 bounds are expected.
    if (!table->UtcBounds.empty()) {
        QCOMPARE(Utc(hours.at(12).toObject().value(QStringLiteral("start"))),
                 table->UtcBounds.at(12));
        QCOMPARE(Utc(hours.at(23).toObject().value(QStringLiteral("end"))),
                 table->UtcBounds.at(24));
    }
    // The reported sunrise is the same instant as the start of the first hour.
    QCOMPARE(
        Utc(object.value(QStringLiteral("events")).toObject().value(QStringLiteral("sunRise"))),
        Utc(hours.at(0).toObject().value(QStringLiteral("start"))));
}

// Without WHEN the day in force now, and exactly one hour marked: the one
// that holds the present moment.
void HoursCommandTest::now_marksTheHourInForce() {
    // Both runs fall between "before" and "after". The marked hour only has to overlap that
    // window, so an hour boundary passing during the runs cannot fail the test.
    const long long before = QDateTime::currentSecsSinceEpoch();
    const Run json = Nivor({QStringLiteral("--hours"), QStringLiteral("--json")});
    const Run text = Nivor({QStringLiteral("--hours")});
    const long long after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(json.status, 0);
    QCOMPARE(text.status, 0);
    const QJsonArray hours =
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("hours")).toArray();
    QCOMPARE(hours.size(), 24);
    int marked = 0;
    for (const QJsonValue& value : hours) {
        const QJsonObject hour = value.toObject();
        if (hour.value(QStringLiteral("now")).toBool()) {
            ++marked;
            QVERIFY(Utc(hour.value(QStringLiteral("start"))) <= after);
            QVERIFY(before < Utc(hour.value(QStringLiteral("end"))));
        }
    }
    QCOMPARE(marked, 1);
    // The text output marks the same single hour with a trailing "  <- now".
    QCOMPARE(text.out.count("  <- now\n"), 1);
}

// At 70N these dates have no sunrise or no sunset. Longitude and zone come from Nivor.ini. The
// calendar row also shows that no file is written when the first day already fails.
void HoursCommandTest::polarDayAndNight_failWithTheWindowsMessage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("midnight sun") << QStringList{"--hours", "2024-06-21", "--latitude", "70N00"};
    QTest::newRow("polar night, as JSON")
        << QStringList{"--hours", "2024-12-21", "--latitude", "70N00", "--json"};
    QTest::newRow("midnight sun, into a calendar")
        << QStringList{"--hours", "2024-06-21", "--latitude", "70N00", "--ics", "polar.ics"};
}

void HoursCommandTest::polarDayAndNight_failWithTheWindowsMessage() {
    QFETCH(QStringList, arguments);
    const Run run = Nivor(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    // Exactly one line on standard error, the program name and the shared no-sunrise message, with
    // nothing on standard output.
    QCOMPARE(run.err, QByteArray("nivor: ") + kNoSunriseMessage + '\n');
    QVERIFY(!QFile::exists(scratch_.filePath(QStringLiteral("work/polar.ics"))));
}

// Rows of command lines that must exit 2. --days accepts 1 to 366, written either as a separate
// argument or after "=", and the rejected text is quoted back unchanged.
void HoursCommandTest::wrongCommandLines_areMisuse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("days without a calendar")
        << QStringList{"--hours", "--days", "3"} << QByteArray("--days belongs to --ics");
    QTest::newRow("no days") << QStringList{"--hours", "--days", "0", "--ics", "x.ics"}
                             << QByteArray("--days takes a number from 1 to 366, not '0'");
    QTest::newRow("too many days") << QStringList{"--hours", "--days=367", "--ics", "x.ics"}
                                   << QByteArray("--days takes a number from 1 to 366, not '367'");
    QTest::newRow("days not a number")
        << QStringList{"--hours", "--days", "7d", "--ics", "x.ics"}
        << QByteArray("--days takes a number from 1 to 366, not '7d'");
    QTest::newRow("two outputs") << QStringList{"--hours", "--json", "--ics", "x.ics"}
                                 << QByteArray("--json and --ics are two outputs");
    QTest::newRow("a calendar without hours") << QStringList{"--date", "--ics", "x.ics"}
                                              << QByteArray("--days and --ics belong to --hours");
    QTest::newRow("two commands") << QStringList{"--hours", "--date"}
                                  << QByteArray("--date and --hours are two commands");
    QTest::newRow("two moments") << QStringList{"--hours", "2024-01-01", "2024-01-02"}
                                 << QByteArray("--hours takes one date and time");
}

void HoursCommandTest::wrongCommandLines_areMisuse() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, problem);
    const Run run = Nivor(arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    // Only the first line of standard error is compared; any lines after it are not checked.
    QCOMPARE(run.err.left(run.err.indexOf('\n')), QByteArray("nivor: ") + problem);
    // A rejected command line must not leave the calendar file behind.
    QVERIFY(!QFile::exists(scratch_.filePath(QStringLiteral("work/x.ics"))));
}

// launcher is the body of a shell script that stands in for the engine. An empty value runs in
// work/ with the bundled engine. The scripted rows exit without a listing, exit with code 3, or
// write unreadable riseset.txt and risesetn.txt into astrolog/.
void HoursCommandTest::engineFaultsAndUnwritableFiles_failWithOneLine_data() {
    QTest::addColumn<QByteArray>("launcher"); // empty: the bundled engine
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    const QStringList day{QStringLiteral("--hours"), QStringLiteral("2024-03-20")};
    QTest::newRow("no listing") << QByteArray("exit 0\n") << day
                                << QByteArray("nivor: Astrolog wrote no rise and set listing, so "
                                              "there are no planetary hours.\n");
    QTest::newRow("the engine fails")
        << QByteArray("exit 3\n") << day << QByteArray("nivor: Astrolog return code 3\n");
    QTest::newRow("listings in no known layout")
        << QByteArray("echo hello > astrolog/riseset.txt; echo hello > astrolog/risesetn.txt\n")
        << day
        << QByteArray("nivor: The rise and set listing is not in a layout Nivor can read. If the engine is Astrolog, a line in its settings file astrolog.as may be the cause.\n");
    // The path is relative to work/, where no "no" folder exists, so the file cannot be created.
    QTest::newRow("a calendar into a missing folder")
        << QByteArray() << day + QStringList{QStringLiteral("--ics"), QStringLiteral("no/x.ics")}
        << QByteArray("nivor: Cannot create file no/x.ics: No such file or directory\n");
    QTest::newRow("the same errors as --date")
        << QByteArray() << QStringList{QStringLiteral("--hours"), QStringLiteral("1900-01-01")}
        << QByteArray("nivor: Dates before 20 March 1904 have no Thelemic year\n");
}

// A start folder with astrolog/ and a launcher, as a hand-made set-up has.
void HoursCommandTest::engineFaultsAndUnwritableFiles_failWithOneLine() {
    QFETCH(QByteArray, launcher);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    // Each scripted row gets its own folder named after its data tag, so one row's astrolog/
    // output cannot reach another row.
    QString folder = QStringLiteral("work");
    if (!launcher.isEmpty()) {
        folder = QStringLiteral("faults-") + QString::fromLatin1(QTest::currentDataTag());
        QDir root(scratch_.path());
        QVERIFY(root.mkpath(folder + QStringLiteral("/astrolog")));
        QFile pif(root.filePath(folder + QStringLiteral("/astrolog.exe.pif")));
        QVERIFY(pif.open(QIODevice::WriteOnly));
        // The "#!/bin/sh" line lets the program launch the script directly, and the owner execute
        // bit set below is required for that.
        pif.write("#!/bin/sh\n" + launcher);
        pif.close();
        QVERIFY(pif.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner));
    }
    const Run run = Nivor(arguments, folder);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.status, 1);
}

// Tries /usr/bin/python3 first, then python3 on PATH. Exit 0 means the script's JSON on standard
// output is returned. Exit 3, a timeout or a crash moves on to the next interpreter. Any other
// code prints the script's errors and returns an empty object, so the caller's comparisons fail
// instead of skipping. std::nullopt is returned only when no interpreter gave an answer.
std::optional<QJsonObject> HoursCommandTest::ParsedCalendar(const QString& path) {
    const QString script = QFINDTESTDATA("tests/read_hours_ics.py");
    // Debian's python3 has Debian's python3-icalendar; a python3 found
    // earlier on PATH may not.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess process;
        process.start(python, {script, path});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
            continue;
        }
        if (process.exitCode() == 0) {
            return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        }
        if (process.exitCode() != 3) {
            qWarning("%s", process.readAllStandardError().constData());
            return QJsonObject{};
        }
    }
    return std::nullopt;
}

// Three days over the change to daylight time: every event as the parser
// reads it is one of the hours `--json` gives for its day, the same instants
// and rulers, with a UID that names the hour and place, so that a second
// export holds the same UIDs.
void HoursCommandTest::calendar_readByARealParser_holdsTheTablesHours() {
    const QStringList place{"--zone", "America/Chicago", "--longitude",
                            "87W39",  "--latitude",      "41N51"};
    // The calendar covers 9 to 11 March 2024 in Chicago, the three days around the change to
    // daylight time.
    const QString file = scratch_.filePath(QStringLiteral("work/hours.ics"));
    const Run run =
        Nivor(QStringList{"--hours", "2024-03-09", "--days", "3", "--ics", file} + place);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    QFile ics(file);
    QVERIFY(ics.open(QIODevice::ReadOnly));
    const QByteArray bytes = ics.readAll();
    // Every line must end in CR LF and be at most 75 octets before the CR, which is the iCalendar
    // line-length rule.
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    for (const QByteArray& line : bytes.split('\n')) {
        QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
    }

    const std::optional<QJsonObject> calendar = ParsedCalendar(file);
    if (!calendar) {
        QSKIP("python3-icalendar is not installed");
    }
    const QJsonArray events = calendar->value(QStringLiteral("events")).toArray();
    // 72 events, 24 for each of the three days.
    QCOMPARE(events.size(), 72);
    // The expected symbol for ruler number n is at index n - 1. The number comes from matching the
    // ruler's name against RulerName(1) to RulerName(7).
    const char* symbols[] = {"\u2609", "\u2640", "\u263F", "\u263D", "\u2644", "\u2643", "\u2642"};
    int at = 0;
    for (const char* date : {"2024-03-09", "2024-03-10", "2024-03-11"}) {
        const Run json = Nivor(QStringList{"--hours", date, "--json"} + place);
        QCOMPARE(json.status, 0);
        const QJsonArray hours =
            QJsonDocument::fromJson(json.out).object().value(QStringLiteral("hours")).toArray();
        QCOMPARE(hours.size(), 24);
        // "at" runs on across the days, so the events must come in day order and, within a day, in
        // hour order.
        for (qsizetype i = 0; i < 24; ++i, ++at) {
            const QJsonObject hour = hours.at(i).toObject();
            const QJsonObject event = events.at(at).toObject();
            QCOMPARE(event.value(QStringLiteral("start")).toInteger(),
                     Utc(hour.value(QStringLiteral("start"))));
            QCOMPARE(event.value(QStringLiteral("end")).toInteger(),
                     Utc(hour.value(QStringLiteral("end"))));
            const QString ruler = hour.value(QStringLiteral("ruler")).toString();
            int number = 1;
            while (number <= 7 && QString::fromStdString(RulerName(number)) != ruler) {
                ++number;
            }
            QCOMPARE(event.value(QStringLiteral("summary")).toString(),
                     QString::fromUtf8(symbols[number - 1]) + QChar(0xFE0E) + QLatin1Char(' ') +
                         ruler);
            const bool night = hour.value(QStringLiteral("part")).toString() == "night";
            QCOMPARE(event.value(QStringLiteral("description")).toString(),
                     QStringLiteral("%1 hour %2 of 12")
                         .arg(night ? "Night" : "Day")
                         .arg(hour.value(QStringLiteral("hour")).toInt()));
            // For example, night hour 3 of 2024-03-10 must have the UID
            // "20240310-n03-87W39-41N51@nivor"; the hour is zero-padded to two digits.
            QCOMPARE(event.value(QStringLiteral("uid")).toString(),
                     QStringLiteral("%1-%2%3-87W39-41N51@nivor")
                         .arg(QString::fromLatin1(date).remove(QLatin1Char('-')))
                         .arg(night ? "n" : "d")
                         .arg(hour.value(QStringLiteral("hour")).toInt(), 2, 10, QChar('0')));
        }
    }

    // The same hours again: the same UIDs, so a calendar updates them.
    const Run again = Nivor(QStringList{"--hours", "2024-03-10", "--ics", file} + place);
    QCOMPARE(again.status, 0);
    const std::optional<QJsonObject> second = ParsedCalendar(file);
    QVERIFY(second.has_value());
    const QJsonArray secondEvents = second->value(QStringLiteral("events")).toArray();
    QCOMPARE(secondEvents.size(), 24);
    for (qsizetype i = 0; i < 24; ++i) {
        QCOMPARE(secondEvents.at(i).toObject().value(QStringLiteral("uid")),
                 events.at(24 + i).toObject().value(QStringLiteral("uid")));
    }
}

// At 70 degrees north the Sun stops setting in May: the calendar holds the
// days before, and says once why the hours stop.
void HoursCommandTest::calendar_stopsAtPolarDayWithOneNote() {
    // Thirty days from 10 May at 70N, zone 0. The export still succeeds with status 0, but it
    // writes one note on standard error that says where the hours stop and ends with the
    // no-sunrise message.
    const QString file = scratch_.filePath(QStringLiteral("work/polar-day.ics"));
    const Run run = Nivor({"--hours", "2024-05-10", "--days", "30", "--ics", file, "--zone", "0",
                           "--longitude", "25E00", "--latitude", "70N00"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.startsWith("nivor: The hours stop before "), run.err.constData());
    QVERIFY(run.err.endsWith(QByteArray(kNoSunriseMessage) + '\n'));
    QFile ics(file);
    QVERIFY(ics.open(QIODevice::ReadOnly));
    const QByteArray bytes = ics.readAll();
    const int events = static_cast<int>(bytes.count("BEGIN:VEVENT"));
    // Only whole days are exported: a positive multiple of 24 events, and fewer than the 720 that
    // 30 full days would give.
    QVERIFY2(events > 0 && events < 30 * 24 && events % 24 == 0, QByteArray::number(events));
    const std::optional<QJsonObject> calendar = ParsedCalendar(file);
    if (!calendar) {
        QSKIP("python3-icalendar is not installed");
    }
    const QString description = calendar->value(QStringLiteral("description")).toString();
    // The calendar's description carries the stop note exactly once, not once per missing day.
    QCOMPARE(description.count(QStringLiteral("does not rise and set")), 1);
    QVERIFY2(description.contains(QStringLiteral("The hours stop before ")),
             qPrintable(description));
    // The parser must read as many events as the raw file has BEGIN:VEVENT lines.
    QCOMPARE(calendar->value(QStringLiteral("events")).toArray().size(), events);
}

// "-" is standard output, as for a conversion's output: no file named "-".
void HoursCommandTest::calendar_loneDashIsStandardOutput() {
    // Without --days the calendar holds the one day's 24 hours, written to standard output.
    const Run run = Nivor({"--hours", "2024-03-20", "--ics", "-"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.startsWith("BEGIN:VCALENDAR\r\n"));
    QCOMPARE(run.out.count("BEGIN:VEVENT\r\n"), 24);
    QVERIFY(!QFile::exists(scratch_.filePath(QStringLiteral("work/-"))));
}

// A QCoreApplication main, so the in-process table and the child runs need no display.
QTEST_GUILESS_MAIN(HoursCommandTest)
#include "hours_command_qtest.moc"
