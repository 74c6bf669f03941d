// `nivor --date` as scripts run it: the built program with the bundled engine,
// from an empty folder, without a display, its settings in a portable
// Nivor.ini beside a copy of the program.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <utility>

namespace {

// Outcome of one run of the program. status stays -1 when the run timed out or did not exit
// normally, and out and err stay empty on a timeout, so any comparison against an expected status
// or output then fails.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Each slot runs the copied program as a child process and checks what it prints. initTestCase
// must succeed first, since every run uses program_ and the scratch folders it creates.
class DateCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void json_givesEveryField_data();
    void json_givesEveryField();
    void engineZones_giveAstrologsOffsets_data();
    void engineZones_giveAstrologsOffsets();
    void symbols_areTextPresentationCharacters();
    void errors_areOneLineOnStandardError_data();
    void errors_areOneLineOnStandardError();
    void civilText_isUtf8FromTheLocalesNames_data();
    void civilText_isUtf8FromTheLocalesNames();
    void engineFaults_areFailures_data();
    void engineFaults_areFailures();
    void engineWithoutAListing_failsWithStatusOne_data();
    void engineWithoutAListing_failsWithStatusOne();

private:
    // Runs the copy in app/ with the given arguments, LC_ALL locale and working folder, which is
    // taken relative to scratch_. It returns the status and both captured streams.
    Run Nivor(const QStringList& arguments, const QString& locale = QStringLiteral("C"),
              const QString& folder = QStringLiteral("work")) const;

    // Scratch root holding app/, work/, home/ and the per-row faults-* folders. QTemporaryDir
    // removes it when the test object goes away.
    QTemporaryDir scratch_;
    // Path of the copied program, set once by initTestCase and used by every run.
    QString program_;
};

void DateCommandTest::initTestCase() {
    const QString bin = qEnvironmentVariable("NIVOR_BIN_DIR");
    // Without the engine beside the built program, the whole case is skipped rather than failed.
    if (!QFile::exists(bin + QStringLiteral("/astrolog.exe"))) {
        QSKIP("bin/astrolog.exe is not built");
    }
    QVERIFY(scratch_.isValid());
    const QDir root(scratch_.path());
    // work is the default working folder for runs. home stands in for HOME, so per-user lookups
    // land in an empty folder.
    QVERIFY(root.mkpath(QStringLiteral("app")) && root.mkpath(QStringLiteral("work")) &&
            root.mkpath(QStringLiteral("home")));
    // The program and engine are copied into app/ so the settings file written next to them stays
    // out of the build folder. QFile::copy fails when the target exists, which this setup avoids
    // because it runs once per case.
    for (const char* name : {"nivor", "astrolog.exe"}) {
        QVERIFY(QFile::copy(bin + QLatin1Char('/') + QLatin1String(name),
                            root.filePath(QStringLiteral("app/")) + QLatin1String(name)));
    }
    program_ = root.filePath(QStringLiteral("app/nivor"));
    // The year numeral as "IVv", signs with degrees, Minneapolis in US Central
    // Standard Time.
    QFile ini(root.filePath(QStringLiteral("app/Nivor.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The lines use CRLF endings. These values reappear in the first JSON row as latitude 45N05,
    // longitude 93W21, zone "6" and offsetMinutes -360, since that row passes no place or zone
    // options.
    ini.write("[nivor]\r\nFormat=0\r\nAspect=1\r\nLongitude=93W21\r\nLatitude=45N05\r\n"
              "Time Zone=6\r\n");
}

Run DateCommandTest::Nivor(const QStringList& arguments, const QString& locale,
                           const QString& folder) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Display variables are dropped so the program runs without a display, as a script would. LANG
    // and LANGUAGE are dropped so LC_ALL alone picks the locale.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("LC_ALL"), locale);
    // With TZ=UTC the machine's own zone cannot shift results, so offsets come only from the
    // settings or --zone.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.insert(QStringLiteral("HOME"), scratch_.filePath(QStringLiteral("home")));
    // With HOME pointing into scratch and XDG_CONFIG_HOME unset, per-user config paths resolve
    // inside the empty home folder.
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(scratch_.filePath(folder));
    process.start(program_, arguments);
    Run run;
    // Waits up to 60 s. On a timeout the child is killed and reaped, and the default Run (status
    // -1, no output) is returned.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash reports -1 instead of whatever exit code Qt holds for it.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Each expected value is the whole JSON object except "engine", which json_givesEveryField checks
// separately. Worked numbers: 22:06 at 6 hours west gives offsetMinutes -360, and the moment is
// 22:06 + 6 h, which is 04:06Z on the next day.
void DateCommandTest::json_givesEveryField_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    // Numbers as the bundled engine lists them; the engine's own accuracy is
    // tested with the engine.
    QTest::newRow("IVv with degrees, hours west")
        << QStringList{QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06"),
                       QStringLiteral("--json")}
        << QByteArray(
               R"({"anno":"Vx","civil":"Wednesday, March 20, 2024 e.v. 10:06 PM",)"
               R"("cycle":5,"dies":"Mercurii","latitude":"45N05","longitude":"93W21",)"
               R"("luna":{"degree":16,"minute":19,"sign":"Leo"},)"
               R"("moment":"2024-03-21T04:06:00Z","offsetMinutes":-360,)"
               R"("sol":{"degree":1,"minute":2,"sign":"Aries"},)"
               R"("text":"An Vx Sol 1° Aries, Luna 16° Leo Dies Mercurii\nWednesday, March 20, 2024 e.v. 10:06 PM",)"
               R"("year":120,"yearInCycle":10,"zone":"6"})");
    // The zone is given in lower case and echoed back unchanged. In July, Chicago is 5 hours
    // behind UTC, so offsetMinutes is -300 and 21:00 local becomes 02:00Z on 5 July.
    QTest::newRow("zone name on a daylight time date")
        << QStringList{QStringLiteral("--date=2024-07-04 21:00"),
                       QStringLiteral("--zone"),
                       QStringLiteral("america/chicago"),
                       QStringLiteral("--longitude"),
                       QStringLiteral("87W39"),
                       QStringLiteral("--latitude"),
                       QStringLiteral("41N51"),
                       QStringLiteral("--json")}
        << QByteArray(
               R"({"anno":"Vx","civil":"Thursday, July 4, 2024 e.v. 9:00 PM",)"
               R"("cycle":5,"dies":"Jovis","latitude":"41N51","longitude":"87W39",)"
               R"("luna":{"degree":2,"minute":51,"sign":"Cancer"},)"
               R"("moment":"2024-07-05T02:00:00Z","offsetMinutes":-300,)"
               R"("sol":{"degree":13,"minute":33,"sign":"Cancer"},)"
               R"("text":"An Vx Sol 13° Cancer, Luna 2° Cancer Dies Jovis\nThursday, July 4, 2024 e.v. 9:00 PM",)"
               R"("year":120,"yearInCycle":10,"zone":"america/chicago"})");
}

// Astrolog's zone names and number forms go to the bundled engine as they
// stand, each as Astrolog's own table gives it in hours west (a daylight name
// holds its summer hour), with the Daylight Time option; the JSON gives the
// moment and the offset, which Nivor knows for each of them.
void DateCommandTest::engineZones_giveAstrologsOffsets_data() {
    // Each zone string is also its row tag, so tags must stay unique; "CET" and "cet" are distinct
    // rows.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<double>("hoursWest");
    // Pairs of hours west and zone text. The last six rows use number forms; for example "5E30"
    // expects -5.5 hours west, which is 330 minutes east.
    const std::pair<double, const char*> rows[] = {
        {10, "HST"},  {10, "AHS"}, {9, "HDT"},     {9, "Y"},      {8, "PST"},     {8, "YDT"},
        {7, "MST"},   {7, "PDT"},  {6, "CST"},     {6, "MWT"},    {5, "EST"},     {5, "CDT"},
        {4, "EDT"},   {4, "AST"},  {3, "BST"},     {3, "ADT"},    {2, "BDT"},     {1, "WAT"},
        {0, "GMT"},   {0, "WET"},  {0, "UT"},      {-1, "CET"},   {-1, "cet"},    {-2, "EET"},
        {-4, "UZ3"},  {-5, "UZ4"}, {-5.5, "IST"},  {-6, "UZ5"},   {-6.5, "NST"},  {-7, "SST"},
        {-8, "CCT"},  {-9, "JST"}, {-9.5, "SAS"},  {-10, "GST"},  {-11, "UZ1"},   {-12, "NZT"},
        {-12, "IDL"}, {6, "6"},    {-5.5, "-5.5"}, {5.5, "5:30"}, {-5.5, "5E30"}, {5, "H5W"},
    };
    for (const auto& [hoursWest, zone] : rows) {
        QTest::newRow(zone) << QString::fromLatin1(zone) << hoursWest;
    }
}

void DateCommandTest::engineZones_giveAstrologsOffsets() {
    QFETCH(QString, zone);
    QFETCH(double, hoursWest);
    // Every row uses the same local moment, 2024-07-20 12:00, so only the offset varies.
    const Run run = Nivor({QStringLiteral("--date"), QStringLiteral("2024-07-20T12:00"),
                           QStringLiteral("--zone"), zone, QStringLiteral("--json")});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.out).object();
    // East minutes are negated west hours times 60. IST at -5.5 gives 330 and NST at -6.5 gives
    // 390. Every listed value times 60 is whole, so the cast loses nothing.
    const int minutesEast = static_cast<int>(-hoursWest * 60);
    QCOMPARE(object.value(QStringLiteral("offsetMinutes")).toInt(-9999), minutesEast);
    // The UTC moment is local noon minus the east offset. For CST (360 minutes west), that is
    // 18:00Z; for IST it is 06:30Z.
    QCOMPARE(object.value(QStringLiteral("moment")).toString(),
             QDateTime(QDate(2024, 7, 20), QTime(12, 0), Qt::UTC)
                 .addSecs(-minutesEast * 60LL)
                 .toString(Qt::ISODate));
    // The engine's heading states the offset it computed with.
    const QString offset = QStringLiteral(" ST UTC%1%2:%3 ")
                               .arg(minutesEast < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                               .arg(std::abs(minutesEast) / 60)
                               .arg(std::abs(minutesEast) % 60, 2, 10, QLatin1Char('0'));
    // The piece built above reads " ST UTC-6:00 " for CST and " ST UTC+5:30 " for IST. A missing
    // "engine" field gives an empty string, so the check fails and prints what was found.
    const QString engine = object.value(QStringLiteral("engine")).toString();
    QVERIFY2(engine.contains(offset), qPrintable(engine + QStringLiteral(" lacks") + offset));
}

void DateCommandTest::json_givesEveryField() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    const Run run = Nivor(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    // The parse error is checked so malformed output fails on its own, instead of as a mismatch
    // against an empty object.
    QJsonParseError error;
    QJsonObject object = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The engine's heading names the engine and the moment it computed.
    const QString engine = object.take(QStringLiteral("engine")).toString();
    QVERIFY2(engine.contains(QStringLiteral(" chart for ")), qPrintable(engine));
    // QJsonObject equality ignores key order, so only the set of keys and their values must match.
    QCOMPARE(object, QJsonDocument::fromJson(expected).object());
}

void DateCommandTest::symbols_areTextPresentationCharacters() {
    // The output is compared byte for byte, trailing newline included. The second line must be the
    // same civil text that the plain run prints.
    const Run run = Nivor({QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06"),
                           QStringLiteral("--symbols")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out,
             QByteArray("An Vx \xE2\x98\x89\xEF\xB8\x8E 1\xC2\xB0 \xE2\x99\x88\xEF\xB8\x8E, "
                        "\xE2\x98\xBD\xEF\xB8\x8E 16\xC2\xB0 \xE2\x99\x8C\xEF\xB8\x8E "
                        "Dies Mercurii\n"
                        "Wednesday, March 20, 2024 e.v. 10:06 PM\n"));
}

// The civil text comes from the locale's own names in UTF-8 whatever the
// locale, never squeezed through Windows-1252 into question marks; the
// Thelemic line keeps its degree signs.
void DateCommandTest::civilText_isUtf8FromTheLocalesNames_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("civilPart");
    // Each row pairs a UTF-8 locale with a fragment expected in the civil text for 2024-03-20
    // under that locale.
    QTest::newRow("ja_JP") << QStringLiteral("ja_JP.UTF-8")
                           << QString::fromUtf8("2024\u5e743\u670820\u65e5");
    QTest::newRow("pl_PL") << QStringLiteral("pl_PL.UTF-8") << QString::fromUtf8("\u015broda");
    QTest::newRow("de_DE") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("M\u00e4rz");
}

void DateCommandTest::civilText_isUtf8FromTheLocalesNames() {
    QFETCH(QString, locale);
    QFETCH(QString, civilPart);
    // Plain-text run first, in the row's locale, with the default working folder.
    const Run text = Nivor({QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06")}, locale);
    QCOMPARE(text.status, 0);
    const QString out = QString::fromUtf8(text.out);
    QVERIFY2(out.contains(civilPart), qPrintable(out));
    // A '?' anywhere would mean some character was replaced on output.
    QVERIFY2(!out.contains(QLatin1Char('?')), qPrintable(out));
    // The first line stays in the same wording whatever the locale.
    QVERIFY2(out.startsWith(QString::fromUtf8("An Vx Sol 1\u00b0 Aries")), qPrintable(out));

    // A second run with --json must carry the same localized civil text.
    const Run json = Nivor(
        {QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06"), QStringLiteral("--json")},
        locale);
    QCOMPARE(json.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    const QString civil = object.value(QStringLiteral("civil")).toString();
    QVERIFY2(civil.contains(civilPart), qPrintable(civil));
    QVERIFY(object.value(QStringLiteral("text")).toString().endsWith(civil));
    // trimmed() drops the final newline so the split's last element is the civil line. The check
    // ties the plain output to the JSON "civil" value.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last(), civil);
}

void DateCommandTest::errors_areOneLineOnStandardError_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("start");
    const QString date = QStringLiteral("--date");
    // Rows give the expected status and only the start of stderr. Text after that start may vary.
    QTest::newRow("bad WHEN") << QStringList{date, QStringLiteral("3/20/2024")} << 1
                              << QByteArray("nivor: Invalid date and time: '3/20/2024'");
    QTest::newRow("before 1904") << QStringList{date, QStringLiteral("1900-01-01")} << 1
                                 << QByteArray("nivor: Dates before 20 March 1904");
    QTest::newRow("after 2999") << QStringList{date, QStringLiteral("3003-01-01")} << 1
                                << QByteArray("nivor: Dates after 2999");
    QTest::newRow("unknown zone") << QStringList{date, QStringLiteral("--zone"),
                                                 QStringLiteral("Mars/Olympus")}
                                  << 1 << QByteArray("nivor: Unknown time zone: 'Mars/Olympus'");
    QTest::newRow("skipped time") << QStringList{date, QStringLiteral("2024-03-10T02:30"),
                                                 QStringLiteral("--zone"),
                                                 QStringLiteral("America/Chicago")}
                                  << 1
                                  << QByteArray("nivor: 2:30 AM does not exist in America/Chicago");
    QTest::newRow("place with a blank")
        << QStringList{date, QStringLiteral("--latitude"), QStringLiteral("45 N")} << 1
        << QByteArray("nivor: Invalid latitude: '45 N'");
    // The engine itself rejects "93X21", and the program reports the engine's return code.
    QTest::newRow("engine refuses the place")
        << QStringList{date, QStringLiteral("--longitude"), QStringLiteral("93X21")} << 1
        << QByteArray("nivor: Astrolog return code 1");
    // Control characters in what is echoed are shown, never sent to the
    // terminal.
    QTest::newRow("escape sequence in the zone")
        << QStringList{date, QStringLiteral("--zone"), QStringLiteral("\x1b[31mRed")} << 1
        << QByteArray("nivor: Invalid time zone: '\\x1b[31mRed'");
    QTest::newRow("escape sequence in the date")
        << QStringList{date, QStringLiteral("\x1b]0;title\x07")} << 1
        << QByteArray("nivor: Invalid date and time: '\\x1b]0;title\\x07'");
    // A zone in the engine's own forms goes to the engine as it stands; the
    // bundled engine says which it does not compute.
    QTest::newRow("local mean time") << QStringList{date, QStringLiteral("2024-03-20T22:06"),
                                                    QStringLiteral("--zone"), QStringLiteral("LMT")}
                                     << 1
                                     << QByteArray("nivor: Astrolog return code 1: astrolog.exe: "
                                                   "time zone 'LMT' is local time");
    QTest::newRow("no zone form") << QStringList{date, QStringLiteral("2024-03-20T22:06"),
                                                 QStringLiteral("--zone"), QStringLiteral("CEST")}
                                  << 1
                                  << QByteArray("nivor: Astrolog return code 1: astrolog.exe: "
                                                "bad time zone 'CEST'");
    // A usage error gives status 2. Only status-1 rows are held to a single line below.
    QTest::newRow("two moments") << QStringList{date, QStringLiteral("2024-01-01"),
                                                QStringLiteral("2024-01-02")}
                                 << 2 << QByteArray("nivor: --date takes one date and time");
}

void DateCommandTest::errors_areOneLineOnStandardError() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, start);
    const Run run = Nivor(arguments);
    QCOMPARE(run.status, status);
    // No error row may write anything to standard output.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.startsWith(start), run.err.constData());
    if (status == 1) {
        // Exactly one newline, and it ends the text, so the message is a single line.
        QVERIFY2(run.err.count('\n') == 1 && run.err.endsWith('\n'), run.err.constData());
    }
}

void DateCommandTest::engineFaults_areFailures_data() {
    QTest::addColumn<QByteArray>("launcher");
    QTest::addColumn<QByteArray>("lockFile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // Path of the real copied engine, so a launcher can exec it and pass on every argument with
    // "$@".
    const QByteArray engine = scratch_.filePath(QStringLiteral("app/astrolog.exe")).toUtf8();
    // The launcher exits 0 without writing any listing.
    QTest::newRow("no chart listing")
        << QByteArray("exit 0\n") << QByteArray() << 1 << QByteArray()
        << QByteArray("nivor: The engine wrote no chart listing.\n");
    // A FIFO where the listing should be must be refused as not a regular file.
    QTest::newRow("a FIFO for a listing")
        << QByteArray("mkfifo astrolog/chart.txt\n") << QByteArray() << 1 << QByteArray()
        << QByteArray("nivor: astrolog/chart.txt is not a regular file\n");
    // truncate makes a 17M file, above the 16 MiB bound that the expected message names.
    QTest::newRow("a listing past 16 MiB")
        << QByteArray("truncate -s 17M astrolog/chart.txt\n") << QByteArray() << 1 << QByteArray()
        << QByteArray("nivor: The engine's listing astrolog/chart.txt is too large\n");
    // What the engine prints is its own: never part of the result.
    QTest::newRow("an engine that talks")
        << QByteArray("echo hello\nexec '" + engine + "' \"$@\"\n") << QByteArray() << 0
        << QByteArray("An Vx Sol 1\xC2\xB0 Aries, Luna 16\xC2\xB0 Leo Dies Mercurii\n"
                      "Wednesday, March 20, 2024 e.v. 10:06 PM\n")
        << QByteArray();
    // --date holds the folder's lock like every face, and one that cannot be
    // taken is an error.
    QTest::newRow("a lock that cannot be taken")
        << QByteArray("exec '" + engine + "' \"$@\"\n") << QByteArray("folder") << 1
        << QByteArray() << QByteArray("nivor: Cannot lock astrolog: Is a directory\n");
}

// A start folder with astrolog/ and a launcher, as a hand-made set-up has.
void DateCommandTest::engineFaults_areFailures() {
    QFETCH(QByteArray, launcher);
    QFETCH(QByteArray, lockFile);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // Each row gets its own folder named from its data tag, so rows never share astrolog/ or a
    // lock.
    const QString folder = QStringLiteral("faults-") + QString::fromLatin1(QTest::currentDataTag());
    QDir root(scratch_.path());
    QVERIFY(root.mkpath(folder + QStringLiteral("/astrolog")));
    // Only the lock row turns the lock path into a directory before the run.
    if (lockFile == "folder") {
        QVERIFY(root.mkpath(folder + QStringLiteral("/astrolog/nivor.lock")));
    }
    // The launcher sits in the working folder beside astrolog/.
    QFile pif(root.filePath(folder + QStringLiteral("/astrolog.exe.pif")));
    QVERIFY(pif.open(QIODevice::WriteOnly));
    // The shebang is prepended so each row's launcher text runs under /bin/sh.
    pif.write("#!/bin/sh\n" + launcher);
    pif.close();
    // Permissions are set after close so the launcher is executable when the program starts it.
    QVERIFY(pif.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                               QFileDevice::ExeOther));
    // Runs in the C locale, with the row's folder as the working folder.
    const Run run = Nivor({QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06")},
                          QStringLiteral("C"), folder);
    // stderr is compared first, so a failure shows the program's message before the status.
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
}

void DateCommandTest::engineWithoutAListing_failsWithStatusOne_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QByteArray>("message");
    // An empty file, text with no chart lines, and a Moon line without a Sun line each fail in
    // their own way.
    QTest::newRow("nothing") << QByteArray() << QByteArray("The engine wrote no chart listing.");
    QTest::newRow("garbage") << QByteArray("hello\r\n")
                             << QByteArray("The engine wrote no chart listing.");
    QTest::newRow("no Sun") << QByteArray("Moon: 17Tau22\r\n")
                            << QByteArray("The engine's chart listing has no Sun line.");
}

// An engine that ends with success but leaves no usable chart listing fails
// the date with one line and status 1.
void DateCommandTest::engineWithoutAListing_failsWithStatusOne() {
    QFETCH(QByteArray, listing);
    QFETCH(QByteArray, message);
    // work/ is shared with other slots, so the fixture and launcher must not outlive this row.
    const QDir work(scratch_.filePath(QStringLiteral("work")));
    QFile fixture(work.filePath(QStringLiteral("fixture.txt")));
    QVERIFY(fixture.open(QIODevice::WriteOnly));
    fixture.write(listing);
    fixture.close();
    QFile launcher(work.filePath(QStringLiteral("astrolog.exe.pif")));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    // The launcher runs above the engine's working folder, wherever that is.
    launcher.write("#!/bin/sh\ncat '" + fixture.fileName().toUtf8() + "' > astrolog/chart.txt\n");
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther));
    const Run run = Nivor({QStringLiteral("--date"), QStringLiteral("2024-03-20T22:06")});
    // Both files are removed before the comparisons, because a failed QCOMPARE returns at once and
    // would otherwise leave them in work/ for later runs.
    QFile::remove(launcher.fileName());
    QFile::remove(fixture.fileName());
    // Success from the launcher still has to become status 1 with one line naming the listing
    // fault.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "nivor: " + message + "\n");
}

// Builds a main with QCoreApplication, as no GUI is needed to start processes.
QTEST_GUILESS_MAIN(DateCommandTest)
#include "date_command_qtest.moc"
