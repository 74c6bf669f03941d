// `nivor --find` as scripts run it: the built program with the bundled
// engine, from an empty folder, without a display, its settings in a portable
// Nivor.ini beside a copy of the program.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one child run: the exit code, or -1 when the child timed out or did not exit
// normally, and the raw bytes of both streams, which the tests compare byte for byte.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class FindCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void find_printsEachIntervalAndAgreesWithDate();
    void find_saysWhyNothingMatches();
    void json_givesTheIntervalsAndTheYearRule();
    void errors_areOneLineOnStandardError_data();
    void errors_areOneLineOnStandardError();

private:
    Run Nivor(const QStringList& arguments) const;
    void WriteSettings(const QByteArray& extra) const;

    QTemporaryDir scratch_;
    QString program_;
};

// Skips every test when NIVOR_BIN_DIR holds no built engine. Otherwise it copies nivor and
// astrolog.exe into the scratch app/ folder, so the Nivor.ini that WriteSettings puts in app/ sits
// beside the program these tests run. It also makes the empty work/ and home/ folders that Nivor()
// points the child at.
void FindCommandTest::initTestCase() {
    const QString bin = qEnvironmentVariable("NIVOR_BIN_DIR");
    if (!QFile::exists(bin + QStringLiteral("/astrolog.exe"))) {
        QSKIP("bin/astrolog.exe is not built");
    }
    QVERIFY(scratch_.isValid());
    const QDir root(scratch_.path());
    QVERIFY(root.mkpath(QStringLiteral("app")) && root.mkpath(QStringLiteral("work")) &&
            root.mkpath(QStringLiteral("home")));
    // QFile::copy does not overwrite, so a leftover file of the same name in app/ would fail this
    // check.
    for (const char* name : {"nivor", "astrolog.exe"}) {
        QVERIFY(QFile::copy(bin + QLatin1Char('/') + QLatin1String(name),
                            root.filePath(QStringLiteral("app/")) + QLatin1String(name)));
    }
    program_ = root.filePath(QStringLiteral("app/nivor"));
    // Baseline settings before any test runs. A test that adds a line calls WriteSettings again
    // with nothing extra to restore this baseline.
    WriteSettings(QByteArray());
}

// Minneapolis in US Central Standard Time, signs with degrees, "iv5".
void FindCommandTest::WriteSettings(const QByteArray& extra) const {
    // Truncate replaces the whole file on each call. The extra bytes come after the fixed keys, so
    // a line such as "Year Begins=1" lands in the same [nivor] section.
    QFile ini(QDir(scratch_.path()).filePath(QStringLiteral("app/Nivor.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[nivor]\r\nFormat=1\r\nAspect=1\r\nLongitude=93W21\r\nLatitude=45N05\r\n"
              "Time Zone=6\r\n" +
              extra);
}

// Runs the copied program with the display and language variables removed. LC_ALL=C and TZ=UTC
// keep the output the same on any machine. HOME points into scratch and XDG_CONFIG_HOME is
// removed, so per-user locations resolve inside the scratch folder.
Run FindCommandTest::Nivor(const QStringList& arguments) const {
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
    process.setWorkingDirectory(scratch_.filePath(QStringLiteral("work")));
    process.start(program_, arguments);
    Run run;
    // Waits at most 60 s. On a timeout the child is killed and reaped, and the default Run comes
    // back with status -1 and empty output, so every comparison on it fails.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash also gives -1, so it can never match the expected 0, 1 or 2.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The interval's first and last minute read as written under --date, the
// minutes just outside do not.
void FindCommandTest::find_printsEachIntervalAndAgreesWithDate() {
    const Run found =
        Nivor({QStringLiteral("--find"),
               QStringLiteral("An v6 Sol 6° Taurus, Luna 16° Gemini Dies Solis")});
    QCOMPARE(found.err, QByteArray());
    QCOMPARE(found.status, 0);
    // Exactly one line per matching interval, with an en dash (UTF-8 E2 80 93) between the first
    // and last minute. Only one line is expected here.
    QCOMPARE(found.out, QByteArray("Sunday, April 26, 2020 e.v. 8:36 AM \xE2\x80\x93 10:31 AM\n"));
    // The same date as --date prints it, with the degree sign as UTF-8 C2 B0. startsWith is used
    // because --date prints more after this first line.
    const QByteArray written = "An v6 Sol 6\xC2\xB0 Taurus, Luna 16\xC2\xB0 Gemini Dies Solis\n";
    for (const char* inside : {"2020-04-26T08:36", "2020-04-26T10:31"}) {
        QVERIFY(Nivor({QStringLiteral("--date"), QLatin1String(inside)}).out.startsWith(written));
    }
    // One minute either side of the interval must give a different date, which shows the found
    // bounds are tight.
    for (const char* outside : {"2020-04-26T08:35", "2020-04-26T10:32"}) {
        QVERIFY(!Nivor({QStringLiteral("--date"), QLatin1String(outside)}).out.startsWith(written));
    }
}

// A search with no match is not an error: it exits 1, leaves standard error empty and prints the
// reason on standard output.
void FindCommandTest::find_saysWhyNothingMatches() {
    const Run run = Nivor({QStringLiteral("--find"),
                           QStringLiteral("An Vx Sol 6° Taurus, Luna 17° Taurus Dies Solis")});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray("No moment of Anno v10 matches: the Moon is never at 17\xC2\xB0 "
                                 "Taurus on a Sunday while the Sun is at 6\xC2\xB0 Taurus\n"));
}

// Under the equinox rule the year v6 begins at the engine's equinox, 19 March
// 2020 at 9:50 PM in US Central Standard Time, not on 20 March.
void FindCommandTest::json_givesTheIntervalsAndTheYearRule() {
    // Settings are reset before any QCOMPARE. A failing comparison returns from the test, and
    // without the reset the equinox rule would stay in force for later tests.
    WriteSettings("Year Begins=1\r\n");
    const Run run = Nivor({QStringLiteral("--find"), QStringLiteral("An v6 Sol 0° Aries"),
                           QStringLiteral("--json")});
    WriteSettings(QByteArray());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(object.value(QStringLiteral("yearBegins")).toString(), QStringLiteral("equinox"));
    QCOMPARE(object.value(QStringLiteral("year")).toInt(), 116);
    const QJsonArray intervals = object.value(QStringLiteral("intervals")).toArray();
    QCOMPARE(intervals.size(), 1);
    const QJsonObject first = intervals.at(0).toObject();
    // "first" is a minute-precision ISO string, so its first ten characters are the calendar date.
    const QString start = first.value(QStringLiteral("first")).toString();
    QCOMPARE(start.left(10), QStringLiteral("2020-03-19"));
    // --date under the same rule: the minute before is still the year v5.
    WriteSettings("Year Begins=1\r\n");
    // The ":00Z" makes Qt treat the string as UTC, so subtracting 60 s and formatting back gives
    // just the previous wall-clock minute. For example, 21:50 becomes 21:49, and no local zone on
    // the test machine can shift it.
    const QDateTime at = QDateTime::fromString(start + QStringLiteral(":00Z"), Qt::ISODate);
    const Run before = Nivor({QStringLiteral("--date"),
                              at.addSecs(-60).toString(QStringLiteral("yyyy-MM-ddTHH:mm")),
                              QStringLiteral("--json")});
    // The interval's own first minute must already be in year v6 under the same rule.
    const Run after = Nivor({QStringLiteral("--date"), start, QStringLiteral("--json")});
    WriteSettings(QByteArray());
    QCOMPARE(QJsonDocument::fromJson(before.out).object().value(QStringLiteral("anno")).toString(),
             QStringLiteral("v5"));
    QCOMPARE(QJsonDocument::fromJson(after.out).object().value(QStringLiteral("anno")).toString(),
             QStringLiteral("v6"));
    QCOMPARE(QJsonDocument::fromJson(after.out).object().value(QStringLiteral("yearBegins")).toString(),
             QStringLiteral("equinox"));
}

// Each row gives the arguments, the exit code (1 for a bad date text or a year out of range, 2 for
// a wrong command line) and the message that must follow "nivor: ".
void FindCommandTest::errors_areOneLineOnStandardError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("degree") << QStringList{QStringLiteral("--find"),
                                           QStringLiteral("Anno Vx Sol 31° Aries")}
                            << 1 << QByteArray("'Sol 31\xC2\xB0 Aries': a degree is 0\xE2\x80\x93" "29");
    QTest::newRow("unknown part") << QStringList{QStringLiteral("--find"),
                                                 QStringLiteral("Anno Vx Sool 6 Taurus")}
                                  << 1
                                  << QByteArray("'Sool 6 Taurus': not part of a Thelemic date (the "
                                                "year, Sol, Luna, the weekday, then the civil "
                                                "date with e.v.)");
    QTest::newRow("beyond the engine") << QStringList{QStringLiteral("--find"),
                                                      QStringLiteral("Anno L Sol in Aries")}
                                       << 1
                                       << QByteArray("Anno 1100 lies beyond 2999, the last year "
                                                     "the engine can compute");
    QTest::newRow("with --date") << QStringList{QStringLiteral("--find"), QStringLiteral("An Vx"),
                                                QStringLiteral("--date")}
                                 << 2 << QByteArray("--find, --date and --hours exclude each other");
}

void FindCommandTest::errors_areOneLineOnStandardError() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    const Run run = Nivor(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QByteArray());
    // Only the start of standard error is fixed: "nivor: ", the message and a newline. QVERIFY2
    // prints the actual bytes when the check fails.
    QVERIFY2(run.err.startsWith("nivor: " + message + "\n"), run.err.constData());
}

// A QCoreApplication main, so the test itself needs no display either.
QTEST_GUILESS_MAIN(FindCommandTest)
#include "find_command_qtest.moc"
