// Zone names through the system's tz database: offsets against the zone
// rules, the skipped and doubled times, the Options window's Time Zone field
// and a fresh start's defaults.
#include "qt/qt_zone_rules.h"

#include "app/options_window.h"
#include "app/planetary_hours_window.h"
#include "calc/time_zone.h"
#include "options/ini_file.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "qt/qt_datetime.h"
#include "testing/listing_fixture.h"
#include "testing/window_fixture.h"
#include "views/radio_group.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace nivor;
using nivor::testing::WindowFixture;

// Registers LocalTimeKind with the meta-type system so it can serve as a QTest data column and be
// read with QFETCH.
Q_DECLARE_METATYPE(nivor::LocalTimeKind)

namespace {

// Sets an environment variable for one scope.
class ScopedTz {
public:
    // qgetenv gives the same result for an unset variable as for an empty one, so had_ records
    // which case to restore.
    explicit ScopedTz(const char* value)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", value);
    }
    ~ScopedTz() {
        // Restores the earlier TZ, or removes it when none was set, so no test leaves its zone for
        // the next.
        if (had_) {
            qputenv("TZ", old_);
        } else {
            qunsetenv("TZ");
        }
    }

private:
    QByteArray old_;
    bool had_;
};

} // namespace

// Tests zone rules, the job runner and the Options window against the system's tz data; every test
// works on a fresh WindowFixture held in fx_.
class ZoneRulesTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after each test function, so each one builds its context
    // on a new fixture.
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    // Offsets worked out from the zone rules (hours west as the switch file
    // states them).
    void offsetAtLocal_followsTheHistoricRules_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("west");
        QTest::addColumn<nivor::LocalTimeKind>("kind");
        const auto row = [](const char* name, const char* zone, QDate date, QTime time,
                            const char* west, LocalTimeKind kind = LocalTimeKind::Unique) {
            // Qt::UTC only carries the wall-clock fields; the test reads the date and time back
            // out and passes them as a local clock.
            QTest::newRow(name) << QString::fromLatin1(zone) << QDateTime(date, time, Qt::UTC)
                                << QString::fromLatin1(west) << kind;
        };
        // The US rule change: from 2007 daylight time starts three weeks
        // earlier (second Sunday of March) and ends a week later (first
        // Sunday of November).
        row("Chicago 2006 March", "America/Chicago", {2006, 3, 20}, {12, 0}, "6");
        // On 20 March daylight time had not begun in 2006 but had in 2007, so the offset changes
        // from 6 to 5 hours west.
        row("Chicago 2007 March", "America/Chicago", {2007, 3, 20}, {12, 0}, "5");
        row("Chicago 2006 October", "America/Chicago", {2006, 10, 31}, {12, 0}, "6");
        row("Chicago 2007 October", "America/Chicago", {2007, 10, 31}, {12, 0}, "5");
        // British Standard Time: one hour ahead all year until 31 October 1971.
        row("London 1971 January", "Europe/London", {1971, 1, 15}, {12, 0}, "-1");
        row("London 1971 December", "Europe/London", {1971, 12, 15}, {12, 0}, "0");
        row("London 2024 January", "Europe/London", {2024, 1, 15}, {12, 0}, "0");
        row("London 2024 July", "Europe/London", {2024, 7, 15}, {12, 0}, "-1");
        // Half-hour offsets are written as "-5:30"; Kolkata has the same offset in January and
        // July.
        row("Kolkata 2024 January", "Asia/Kolkata", {2024, 1, 15}, {12, 0}, "-5:30");
        row("Kolkata 2024 July", "Asia/Kolkata", {2024, 7, 15}, {12, 0}, "-5:30");
        // Lord Howe's summer shift is half an hour, from 10:30 to 11 hours east; Chatham's is a
        // full hour, from 12:45 to 13:45.
        row("Lord Howe 2024 January", "Australia/Lord_Howe", {2024, 1, 15}, {12, 0}, "-11");
        row("Lord Howe 2024 July", "Australia/Lord_Howe", {2024, 7, 15}, {12, 0}, "-10:30");
        row("Chatham 2024 July", "Pacific/Chatham", {2024, 7, 15}, {12, 0}, "-12:45");
        row("Chatham 2024 January", "Pacific/Chatham", {2024, 1, 15}, {12, 0}, "-13:45");
        // 2:30 on 10 March 2024 is skipped in Chicago; the row expects Gap with the daylight
        // offset, 5.
        row("Chicago gap", "America/Chicago", {2024, 3, 10}, {2, 30}, "5", LocalTimeKind::Gap);
        // 1:30 on 3 November occurs twice; Overlap is reported with the earlier, daylight reading
        // of 5, while 2:00 is unique at 6.
        row("Chicago overlap", "America/Chicago", {2024, 11, 3}, {1, 30}, "5",
            LocalTimeKind::Overlap);
        row("Chicago after overlap", "America/Chicago", {2024, 11, 3}, {2, 0}, "6");
        // The Berlin pair mirrors Chicago east of Greenwich: the gap and the overlap both report
        // the summer "-2", and 3:00 after the overlap reports "-1".
        row("Berlin gap", "Europe/Berlin", {2024, 3, 31}, {2, 30}, "-2", LocalTimeKind::Gap);
        row("Berlin overlap", "Europe/Berlin", {2024, 10, 27}, {2, 30}, "-2",
            LocalTimeKind::Overlap);
        row("Berlin after overlap", "Europe/Berlin", {2024, 10, 27}, {3, 0}, "-1");
    }
    void offsetAtLocal_followsTheHistoricRules() {
        QFETCH(QString, zone);
        QFETCH(QDateTime, local);
        QFETCH(QString, west);
        QFETCH(nivor::LocalTimeKind, kind);
        const QtZoneRules rules;
        const LocalClock clock{local.date().year(), local.date().month(), local.date().day(),
                               local.time().hour(), local.time().minute()};
        const LocalOffset offset = rules.OffsetAtLocal(zone.toStdString(), clock);
        // OffsetSwitchText turns seconds east into hours-west text: 19800 seconds east (Kolkata)
        // must give "-5:30".
        QCOMPARE(QString::fromStdString(OffsetSwitchText(offset.SecondsEast)), west);
        QCOMPARE(offset.Kind, kind);
    }

    void canonicalName_ignoresCaseAndRefusesUnknownNames() {
        const QtZoneRules rules;
        // Lookup ignores case but returns the tz spelling; the alias "us/central" stays
        // "US/Central" rather than becoming America/Chicago.
        QCOMPARE(rules.CanonicalName("europe/BERLIN").value_or(""), std::string("Europe/Berlin"));
        QCOMPARE(rules.CanonicalName("America/Chicago").value_or(""),
                 std::string("America/Chicago"));
        QCOMPARE(rules.CanonicalName("us/central").value_or(""), std::string("US/Central"));
        QCOMPARE(rules.CanonicalName("etc/utc").value_or(""), std::string("Etc/UTC"));
        QVERIFY(!rules.CanonicalName("Mars/Olympus"));
        for (const char* unknown : {"America", "Chicago", "Foo"}) {
            // Since QTimeZone takes these as UTC, CanonicalName must refuse them itself.
            QVERIFY2(!rules.CanonicalName(unknown), unknown); // QTimeZone takes them as UTC
        }
        // A name made of path steps is refused as well.
        QVERIFY(!rules.CanonicalName("../../etc/passwd"));
        QVERIFY(!rules.Names().empty());
    }

    // The context's job runner writes the offset and "ST" whatever the
    // Daylight Time option says, and refuses a skipped time.
    void jobs_writeThePlainOffset() {
        const QtZoneRules rules;
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        // The zone is given in lower case, while the error checked below names "America/Chicago".
        context.Options().Zone = "america/chicago";
        // The option asks for daylight time, yet the written line must still carry "ST" with the
        // zone's own offset.
        context.Options().DaylightTime = DaylightTime::Daylight;
        ChartMoment moment;
        moment.Year = 2007;
        moment.Month = 3;
        moment.Day = 20;
        moment.Hour = 12;
        moment.Meridiem = "PM";
        moment.Zone = "america/chicago";
        moment.Longitude = "87W39";
        moment.Latitude = "41N51";
        context.State().CurrentMoment = moment;
        context.Jobs()(AstrologJob::Chart, moment, {});
        // Noon on 20 March 2007 in Chicago is daylight time, so the line has 5 hours west, not the
        // standard 6.
        QVERIFY(testing::ReadFileBytes("astrolog/input.txt")
                    .find("/qb 3 20 2007 12:00PM ST 5 87W39 41N51\r\n") != std::string::npos);

        // The moment moves to 2:30 AM on 10 March 2024, the hour skipped in Chicago.
        moment.Year = 2024;
        moment.Day = 10;
        moment.Hour = 2;
        moment.Minute = 30;
        moment.Meridiem = "AM";
        context.State().CurrentMoment = moment;
        try {
            // A Chart job for a skipped time must throw Error rather than write a line, with a
            // message naming the time, zone, date and direction.
            context.Jobs()(AstrologJob::Chart, moment, {});
            QFAIL("a skipped time went to the engine");
        } catch (const Error& error) {
            QCOMPARE(QString::fromLatin1(error.what()),
                     QStringLiteral("2:30 AM does not exist in America/Chicago on 3/10/2024 (the "
                                    "clocks go forward)"));
        }

        // The next day's rise and set run, at the same clock time, has the
        // next day's own offset, even where that clock time was skipped.
        context.State().CurrentMoment.Day = 9;
        context.Jobs()(AstrologJob::RiseSet, moment, "risesetn.txt");
        QVERIFY(testing::ReadFileBytes("astrolog/input.txt")
                    .find("/qb 3 10 2024 2:30AM ST 5 87W39 41N51\r\n") != std::string::npos);
    }

    void freshStart_takesTheSystemZoneAndItsPlace() {
        // TZ is set for this test only; the zone rules and place defaults are read while it holds.
        const ScopedTz tz("Europe/Berlin");
        const QtZoneRules rules;
        // A new, empty folder means the settings file does not yet exist, so the context starts
        // fresh.
        const std::string folder = fx_->work.File("empty");
        std::filesystem::create_directory(folder);
        ProgramContext& context = fx_->NewContext(folder + "/Nivor.ini");
        context.SetZoneRules(&rules);
        context.SetPlaceDefaults(SystemPlaceDefaults(rules));
        OptionsWindow window(context);
        QCOMPARE(window.findChild<QLineEdit*>("Zone")->text(), QStringLiteral("Europe/Berlin"));
        // Berlin as the system zone gives the place 13E22 52N30.
        QCOMPARE(window.findChild<QLineEdit*>("Longitude")->text(), QStringLiteral("13E22"));
        QCOMPARE(window.findChild<QLineEdit*>("Latitude")->text(), QStringLiteral("52N30"));
        // With a zone name in the field the DaylightTime group is disabled; the unknown-name test
        // below shows a number enabling it.
        QVERIFY(!window.findChild<RadioGroup*>("DaylightTime")->isEnabled());
    }

    // A UTC computer (or one whose zone has no city) starts at Greenwich,
    // not at 93W21 45N05 with a UTC clock.
    void freshStartInAZoneWithoutACity_isAtGreenwich_data() {
        QTest::addColumn<QString>("tz");
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("Etc/UTC") << "Etc/UTC";
        // A POSIX rule string rather than a zone name: the zone has no city, so the place must
        // fall back.
        QTest::newRow("a rule text") << "CET-1CEST";
    }
    void freshStartInAZoneWithoutACity_isAtGreenwich() {
        QFETCH(QString, tz);
        const ScopedTz scoped(tz.toStdString().c_str());
        const QtZoneRules rules;
        const std::string folder = fx_->work.File("empty");
        std::filesystem::create_directory(folder);
        ProgramContext& context = fx_->NewContext(folder + "/Nivor.ini");
        context.SetZoneRules(&rules);
        context.SetPlaceDefaults(SystemPlaceDefaults(rules));
        OptionsWindow window(context);
        // The fallback place is Greenwich, 0W00 51N29.
        QCOMPARE(window.findChild<QLineEdit*>("Longitude")->text(), QStringLiteral("0W00"));
        QCOMPARE(window.findChild<QLineEdit*>("Latitude")->text(), QStringLiteral("51N29"));
    }

    void systemZoneText_takesTzOrTheCurrentOffset() {
        const QtZoneRules rules;
        {
            // A leading colon and lower case still resolve to the canonical "Asia/Kolkata".
            const ScopedTz tz(":asia/kolkata");
            QCOMPARE(SystemZoneText(rules), std::string("Asia/Kolkata"));
        }
        {
            const ScopedTz tz("Etc/UTC");
            QCOMPARE(SystemZoneText(rules), std::string("Etc/UTC"));
        }
        // A rule text, or a word that names no zone file, is no zone name.
        // "CET" and "EST" are the engine's own fixed zones, not names: a
        // computer set to them starts with its current offset.
        for (const char* text : {"CET-1CEST", "Chicago", "CET", "EST"}) {
            const ScopedTz tz(text);
            QVERIFY2(!IsZoneName(SystemZoneText(rules)), text);
        }
    }

    // An unknown name is refused by each command that takes the field's value;
    // the field keeps the focus. A number or a known name is taken.
    void unknownName_isRefusedAndKeepsTheFocus() {
        const QtZoneRules rules;
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        OptionsWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* zone = window.findChild<QLineEdit*>("Zone");
        auto* daylight = window.findChild<RadioGroup*>("DaylightTime");
        QVERIFY(zone->completer() != nullptr);
        // The completer must hold more than 400 zone names once the window has been shown.
        QVERIFY(zone->completer()->model()->rowCount() > 400); // filled when first shown
        zone->setFocus();
        zone->selectAll();
        QTest::keyClicks(zone, QStringLiteral("Mars/Olympus"));
        // An unknown name disables the daylight choice and says so in its tooltip.
        QVERIFY(!daylight->isEnabled());
        QVERIFY(daylight->toolTip().contains(QStringLiteral("no effect")));
        auto* pages = window.findChild<QTabWidget*>("pages");
        for (const char* button : {"tryButton", "savePlaceButton"}) {
            // Each button starts from page 0; the click must bring astrologicalPage forward,
            // report the error, return the focus to the zone field and keep the window open.
            pages->setCurrentIndex(0);
            window.findChild<QPushButton*>(button)->click();
            QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("astrologicalPage"));
            QCOMPARE(fx_->messages.errors.back(), std::string("Unknown time zone: 'Mars/Olympus'"));
            QCOMPARE(QApplication::focusWidget(), zone);
            QVERIFY(window.isVisible());
        }
        // One error for each of the two buttons.
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});

        // Close saves the options and hides whatever the zone field holds;
        // the unknown zone is told once, in the status bar.
        QSignalSpy notes(&window, &OptionsWindow::StatusNote);
        // Picking the first Lines button gives the close something to save: Lines must read "0"
        // from the INI file afterwards.
        window.findChild<RadioGroup*>("Lines")->findChildren<QAbstractButton*>().at(0)->click();
        window.findChild<QPushButton*>("closeButton")->click();
        QVERIFY(!window.isVisible());
        // Closing with the unknown name adds no error; it emits StatusNote once instead.
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "Lines", "?"), std::string("0"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("Unknown time zone: 'Mars/Olympus'"));
        // A second close with the same name emits no further note.
        window.show();
        QVERIFY(window.close());
        QCOMPARE(notes.size(), 1);

        window.show();
        zone->selectAll();
        // A plain offset such as "-5:30" enables the daylight choice again.
        QTest::keyClicks(zone, QStringLiteral("-5:30"));
        QVERIFY(daylight->isEnabled());
        zone->selectAll();
        QTest::keyClicks(zone, QStringLiteral("asia/kolkata"));
        // A known name closes with no new error or note, and is stored as typed, in lower case.
        window.findChild<QPushButton*>("closeButton")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});
        QCOMPARE(notes.size(), 1);
        QCOMPARE(context.Options().Zone, std::string("asia/kolkata"));
    }

    // The planetary hours command on the nights the clocks change in Chicago,
    // through the context's job runner and the system's rules: the day run
    // has the picked date's offset, the next-day run the next date's, and the
    // status bar's darkness is the real time from sunset to sunrise, an hour
    // less (spring) or more (autumn) than the clock difference.
    void planetaryHours_onChangeNights_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("rise");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("nextRise");
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ninthNightHour");
        // Spring: light is 17:54 minus 6:14 = 11:40; clock darkness from 5:54pm to 7:06am is
        // 13:12, one hour less in real time, 12:12. Night hours are 61 min, so the ninth starts
        // 8×61 min after 17:54, at 2:02 standard, shown as 3:02 AM.
        QTest::newRow("spring forward") << QDate(2024, 3, 9) << "6:14am"
                                        << "5:54pm"
                                        << "7:06am"
                                        << "ST 6|ST 5"
                                        << "Hours of Light 11:40  Hours of Darkness 12:12"
                                        << "3:02 AM";
        // Autumn: the clock gap from 5:42pm to 6:18am is 12:36, plus the repeated hour gives
        // 13:36. Night hours are 68 min; 8×68 min after 17:42 daylight is 1:46 AM standard time.
        QTest::newRow("fall back") << QDate(2024, 11, 2) << "7:20am"
                                   << "5:42pm"
                                   << "6:18am"
                                   << "ST 5|ST 6"
                                   << "Hours of Light 10:22  Hours of Darkness 13:36"
                                   << "1:46 AM";
    }
    void planetaryHours_onChangeNights() {
        QFETCH(QDate, date);
        QFETCH(QString, rise);
        QFETCH(QString, set);
        QFETCH(QString, nextRise);
        QFETCH(QString, runs);
        QFETCH(QString, status);
        QFETCH(QString, ninthNightHour);
        const auto us = [](QDate d) {
            return d.toString(QStringLiteral("M/d/yyyy")).toStdString();
        };
        const std::string listings = fx_->work.File("listings");
        std::filesystem::create_directory(listings);
        // Listing files for the picked day and the next; the ScopedEnv lines below point
        // NIVOR_FAKE_DIR at them and NIVOR_FAKE_LOG at a log the test reads afterwards.
        WriteTextLines(listings + "/riseset.txt",
                       {test::ListingLine(us(date), rise.toStdString(), " Sun", "rises"),
                        test::ListingLine(us(date), set.toStdString(), " Sun", "sets")});
        WriteTextLines(
            listings + "/risesetn.txt",
            {test::ListingLine(us(date.addDays(1)), nextRise.toStdString(), " Sun", "rises")});
        const testing::ScopedEnv fakeDir("NIVOR_FAKE_DIR", listings);
        const testing::ScopedEnv log("NIVOR_FAKE_LOG", fx_->work.File("engine.log"));

        const QtZoneRules rules;
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        context.Options().Zone = "America/Chicago";
        PlanetaryHoursWindow window;
        // Run first with the picked date, so the context's state holds it when RunPlanetaryHours
        // follows.
        CalculateThelemicDate(ToDateTime(date), 0.5, context.Options(), context.Format(),
                              context.Jobs(), context.State());
        RunPlanetaryHours(context, window, ToDateTime(date), QStringLiteral("Saturday"));
        QVERIFY(fx_->messages.errors.empty());
        QCOMPARE(window.StatusText(), status);
        const QStringList hours = window.HoursListText().split(QLatin1Char('\n'));
        QVERIFY2(hours.size() == 27 && hours[14 + 9].startsWith(ninthNightHour),
                 qPrintable(hours.join(QLatin1Char('|'))));

        const std::string engineLog = testing::ReadFileBytes("engine.log");
        const QStringList offsets = runs.split(QLatin1Char('|'));
        // Builds the start of a noon "/qb" line, e.g. "/qb 3 9 2024 12:00PM ST 6 ", and both the
        // day's and the next day's must appear in the log.
        const auto run = [](QDate d, const QString& offset) {
            return "/qb " + std::to_string(d.month()) + " " + std::to_string(d.day()) +
                   " 2024 12:00PM " + offset.toStdString() + " ";
        };
        const std::string day = run(date, offsets[0]);
        const std::string nextDay = run(date.addDays(1), offsets[1]);
        QVERIFY2(engineLog.find(day) != std::string::npos, engineLog.c_str());
        QVERIFY2(engineLog.find(nextDay) != std::string::npos, engineLog.c_str());
    }

private:
    // Recreated by init and released by cleanup around every test function.
    std::unique_ptr<WindowFixture> fx_;
};

QTEST_MAIN(ZoneRulesTest)
#include "zone_rules_qtest.moc"
