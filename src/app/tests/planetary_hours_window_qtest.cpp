/*
 * Qt Test suite for PlanetaryHoursWindow, which shows the Sun and Moon events, a 24-row table of
 * planetary hours and a status line with the hours of light and darkness. init() makes a temporary
 * folder with an "astrolog" subfolder and makes it the current directory. Run deletes the two
 * listings and, through a JobRunner, writes whatever listings_ holds for each name, then calls
 * ShowPlanetaryHours or RefreshPlanetaryHours. Tests change listings_ before Run to feed in
 * missing or bad data, and messages_ records what the command reports. The later tests go through
 * RunForFriday with a ProgramContext, and the bundled-engine tests run a built astrolog.exe,
 * skipping when it is absent.
 */
#include "app/planetary_hours_window.h"

#include "cli/program_context.h"
#include "calc/thelemic_date.h"
#include "testing/listing_fixture.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "qt/qt_datetime.h"
#include "qt/qt_zone_rules.h"
#include "testing/recording_messages.h"
#include "testing/window_fixture.h"

#include <QFontMetrics>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimeEdit>
#include <QtTest>

#include <filesystem>

#include <map>
#include <optional>

namespace nivor {
namespace {

using test::ListingLine;
using Lines = std::vector<std::string>;

using nivor::testing::RecordingMessages;

// Both listings are built once at start and copied into listings_ by each init().
const Lines kFridayListing = test::FridayListing();
const Lines kSaturdayListing = test::SaturdayListing();

// The expected Sun/Moon text: the event names are right-aligned into one column, and a line
// holding a single space separates the Sun from the Moon.
const char* const kFridaySunMoonList = "Sun   Nadir 12:14 AM\n"
                                       "Sun    Rise 4:26 AM\n"
                                       "Sun  Zenith 12:14 PM\n"
                                       "Sun     Set 8:03 PM\n"
                                       " \n"
                                       "Moon  Nadir 11:02 AM\n"
                                       "Moon   Rise 9:40 PM\n"
                                       "Moon Zenith 11:41 PM\n"
                                       "Moon    Set 4:09 AM";

} // namespace

// The hours list of Friday 21 June 2024 as copying the whole table gives it.
const char* const kFridayHoursText = "Sunrise \n"
                                     "4:26 AM Venus\n5:44 AM Mercury\n7:02 AM Moon\n"
                                     "8:20 AM Saturn\n9:38 AM Jupiter\n10:56 AM Mars\n"
                                     "12:14 PM Sun\n1:32 PM Venus\n2:50 PM Mercury\n"
                                     "4:08 PM Moon\n5:26 PM Saturn\n6:44 PM Jupiter\n"
                                     " \n"
                                     "Sunset \n"
                                     "8:03 PM Mars\n8:45 PM Sun\n9:27 PM Venus\n"
                                     "10:09 PM Mercury\n10:51 PM Moon\n11:33 PM Saturn\n"
                                     "12:15 AM Jupiter\n12:57 AM Mars\n1:39 AM Sun\n"
                                     "2:21 AM Venus\n3:03 AM Mercury\n3:45 AM Moon";

// Qt Test runs init() before and cleanup() after each private slot; the private members are
// per-test state that init() resets.
class PlanetaryHoursWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsHiddenWithItsControls();
    void showsTheTableAfterTheCommand();
    void selectAllAndCopy_givesTheListAsText();
    void endedCommandHidesTheWindowAndLeavesItUnchanged_data();
    void endedCommandHidesTheWindowAndLeavesItUnchanged();
    void refresh_keepsTheWindowOpenWithTheNewDay();
    void command_showsTheWindowWithTheEngineListings();
    void bundledEngine_polarDayGivesTheMessage();
    void bundledEngine_reykjavikHoursRunForwardFromSunrise();
    void hourInForce_isMarkedAndNamed_data();
    void hourInForce_isMarkedAndNamed();
    void hourInForce_markMovesWithTheClock();
    void escapeClosesTheWindow();

private:
    // The marked rows of the hours table: "now" in the first cell, bold, in
    // the highlight colour and described as the hour in force; a row marked
    // only in part counts as -1 - row.
    static QList<int> MarkedRows(const PlanetaryHoursWindow& window);
    // Returns the texts of one table row, with an empty string for each cell that has no item.
    static QStringList Row(const PlanetaryHoursWindow& window, int row);

    // Runs the command for Friday 21 June 2024 with the stand-in engine.
    void Run(PlanetaryHoursWindow& window,
             const QString& caption = QStringLiteral("6/21/2024 e.v. 12:00 PM"),
             bool refresh = false);

    // Optional so that each init() can make a new QTemporaryDir, and cleanup() can remove it with
    // its contents by destroying it.
    std::optional<QTemporaryDir> folder_;
    // The current directory from before the test, restored by cleanup().
    QString previous_;
    // Maps a listing name to its lines; a name that maps to nullopt gets no file, as if the engine
    // had written none.
    std::map<std::string, std::optional<Lines>> listings_;
    // Records the messages the command reports, so the tests can check them.
    RecordingMessages messages_;
    // The calculation state the command reads; init() resets the moment to Friday noon and the
    // next day to Saturday.
    CalculationState state_;
};

void PlanetaryHoursWindowTest::init() {
    folder_.emplace();
    QVERIFY(folder_->isValid());
    // The job runner writes under "astrolog/", so that folder must exist.
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("astrolog")));
    previous_ = QDir::currentPath();
    // Relative listing paths now resolve inside the temporary folder.
    QDir::setCurrent(folder_->path());
    // Each test starts from the normal Friday and Saturday listings.
    listings_ = {{kDayListingName, kFridayListing}, {kNextDayListingName, kSaturdayListing}};
    messages_ = RecordingMessages{};
    state_.CurrentMoment = {2024, 6, 21, 12, 0, "PM", "6", "93W21", "45N05"};
    state_.NextDay = {2024, 6, 22};
}

void PlanetaryHoursWindowTest::cleanup() {
    // The old directory is made current again first, so that the folder being removed is no longer
    // the current one.
    QDir::setCurrent(previous_);
    folder_.reset();
}

void PlanetaryHoursWindowTest::Run(PlanetaryHoursWindow& window, const QString& caption,
                                   bool refresh) {
    // As a calculation does, start without listings.
    DeleteFileIfExists(kDayListingPath);
    // With both files gone, a listing that listings_ does not provide is truly absent, not left
    // over from an earlier Run.
    DeleteFileIfExists(kNextDayListingPath);
    // The job and moment are ignored; only the listing name matters. listings_[name] inserts
    // nullopt for an unknown name, so such a job writes nothing.
    const JobRunner runJob = [this](AstrologJob, const ChartMoment&, const std::string& name) {
        if (const auto& lines = listings_[name])
            WriteTextLines(std::string("astrolog/") + name, *lines);
    };
    DateTime friday = 0;
    // Encodes Friday 21 June 2024 into the DateTime the input carries.
    TryEncodeDate(2024, 6, 21, friday);
    const PlanetaryHoursInput input{state_, test::UsLocale(), friday, runJob, messages_};
    // refresh picks the refresh entry point, whose handling of a hidden window differs.
    if (refresh)
        window.RefreshPlanetaryHours(input, caption);
    else
        window.ShowPlanetaryHours(input, caption);
}

QStringList PlanetaryHoursWindowTest::Row(const PlanetaryHoursWindow& window, int row) {
    QStringList cells;
    for (int column = 0; column < window.HoursList()->columnCount(); ++column) {
        const QTableWidgetItem* item = window.HoursList()->item(row, column);
        // A cell without an item counts as empty, which is why rows compare with QString() in the
        // first column.
        cells << (item ? item->text() : QString());
    }
    return cells;
}

void PlanetaryHoursWindowTest::startsHiddenWithItsControls() {
    PlanetaryHoursWindow window;
    QVERIFY(window.isHidden());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours"));
    // Sized from its contents, within the screen.
    QVERIFY(window.width() <= window.screen()->availableGeometry().width());
    QVERIFY(window.height() <= window.screen()->availableGeometry().height());
    // Before any command the Sun/Moon list holds the text "SunMoonList".
    QCOMPARE(window.SunMoonList()->toPlainText(), QStringLiteral("SunMoonList"));
    QVERIFY(window.SunMoonList()->isReadOnly());
    QCOMPARE(window.HoursList()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(window.Splitter()->handleWidth(), 3);
    // The desktop's fixed-pitch font (whether the font machinery calls it
    // fixed-pitch depends on the fonts installed).
    QCOMPARE(window.SunMoonList()->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Reads the header text of every column, the first of which is empty.
    QStringList headings;
    for (int column = 0; column < window.HoursList()->columnCount(); ++column)
        headings << window.HoursList()->horizontalHeaderItem(column)->text();
    QCOMPARE(headings, (QStringList{QString(), QStringLiteral("Start"), QStringLiteral("End"),
                                    QStringLiteral("Ruler"), QStringLiteral("Day or night")}));
    // Both lists are named for assistive technology.
    QCOMPARE(window.SunMoonList()->accessibleName(), QStringLiteral("Sun and Moon events"));
    QCOMPARE(window.HoursList()->accessibleName(), QStringLiteral("Planetary hours"));
    // No day heading until a command has run.
    QCOMPARE(window.DayHeading(), QString());
}

void PlanetaryHoursWindowTest::showsTheTableAfterTheCommand() {
    PlanetaryHoursWindow window;
    Run(window);

    QVERIFY(window.isVisible());
    QVERIFY(messages_.messages.empty());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours 6/21/2024 e.v. 12:00 PM"));
    QCOMPARE(window.DayHeading(), QStringLiteral("Hours from sunrise on Friday, June 21, 2024"));
    QCOMPARE(window.SunMoonList()->toPlainText(), QString::fromLatin1(kFridaySunMoonList));
    // 24 rows: 12 day hours followed by 12 night hours.
    QCOMPARE(window.HoursList()->rowCount(), 24);
    // Day hours split sunrise to sunset into twelve: 4:26 AM to 8:03 PM is 937 minutes, about 78
    // each, so the first hour ends at 5:44 AM.
    QCOMPARE(Row(window, 0), (QStringList{QString(), "4:26 AM", "5:44 AM", "Venus", "Day"}));
    QCOMPARE(Row(window, 11), (QStringList{QString(), "6:44 PM", "8:03 PM", "Jupiter", "Day"}));
    // Night hours split 8:03 PM to the next sunrise: 504 minutes, 42 each, so 8:03 PM to 8:45 PM.
    QCOMPARE(Row(window, 12), (QStringList{QString(), "8:03 PM", "8:45 PM", "Mars", "Night"}));
    // The last hour ends at 4:27 AM, the next day's sunrise from the second listing, not Friday's
    // 4:26.
    QCOMPARE(Row(window, 23), (QStringList{QString(), "3:45 AM", "4:27 AM", "Moon", "Night"}));
    QCOMPARE(window.HoursListText(), QString::fromLatin1(kFridayHoursText));
    // 15:37 runs from 4:26 AM to 8:03 PM; 8:24 runs from 8:03 PM to the next sunrise at 4:27 AM.
    QCOMPARE(window.StatusText(), QStringLiteral("Hours of Light 15:37  Hours of Darkness 8:24"));

    // The widest line of each list fits without scrolling sideways.
    QCOMPARE(window.SunMoonList()->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(window.HoursList()->horizontalScrollBar()->maximum(), 0);

    // Centred the first time, and never above or left of the screen.
    const QRect screen = window.screen()->geometry();
    QVERIFY(window.frameGeometry().left() >= screen.left());
    QVERIFY(window.frameGeometry().top() >= screen.top());
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1 ||
            window.frameGeometry().left() == screen.left());

    // Afterwards it keeps the place the user gave it.
    window.hide();
    // Once hidden, the window is moved by hand, and the next Run must not centre it again.
    window.move(screen.left() + 5, screen.top() + 7);
    const QPoint moved = window.pos();
    Run(window);
    QCOMPARE(window.pos(), moved);
}

// Select all and copy give the hours as the list always copied: one "start
// ruler" line each under "Sunrise " and "Sunset ", byte for byte.
void PlanetaryHoursWindowTest::selectAllAndCopy_givesTheListAsText() {
    PlanetaryHoursWindow window;
    Run(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.HoursList()->setFocus();
    // Emptied first, so that earlier clipboard text cannot make the comparison pass.
    QGuiApplication::clipboard()->clear();
    // The key sequences go through the table's own shortcuts, as the user's keys would.
    QTest::keySequence(window.HoursList(), QKeySequence::SelectAll);
    QTest::keySequence(window.HoursList(), QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(kFridayHoursText));

    // Some rows copy as their own lines.
    window.HoursList()->clearSelection();
    // With one row selected, CopyHours gives just that row's line, without a "Sunrise" or "Sunset"
    // heading.
    window.HoursList()->selectRow(12);
    window.CopyHours();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("8:03 PM Mars"));
}

void PlanetaryHoursWindowTest::endedCommandHidesTheWindowAndLeavesItUnchanged_data() {
    // When dayListing is false, Friday's listing holds only a Moon event, so there is neither
    // sunrise nor sunset. When badNextDay is true, the next day's listing holds an invalid date.
    // refresh runs the second command as a refresh.
    QTest::addColumn<bool>("dayListing");
    QTest::addColumn<bool>("badNextDay");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("message");
    // message is the first recorded message and error is the text of the thrown Error; for each
    // row one of the two is empty.
    QTest::addColumn<QString>("error");

    QTest::newRow("no sunrise or sunset")
        << false << false << false << QString::fromLatin1(kNoSunriseMessage) << QString();
    QTest::newRow("next day does not convert")
        << true << true << false << QString()
        << QStringLiteral("'06/32/2024 4:27am' is not a valid date and time");
    QTest::newRow("refreshed, no sunrise or sunset")
        << false << false << true << QString::fromLatin1(kNoSunriseMessage) << QString();
    QTest::newRow("refreshed, next day does not convert")
        << true << true << true << QString()
        << QStringLiteral("'06/32/2024 4:27am' is not a valid date and time");
}

// An open window never goes on showing another day's hours: a command that
// ends with a message or an error hides it, its contents unchanged.
void PlanetaryHoursWindowTest::endedCommandHidesTheWindowAndLeavesItUnchanged() {
    QFETCH(bool, dayListing);
    QFETCH(bool, badNextDay);
    QFETCH(bool, refresh);
    QFETCH(QString, message);
    QFETCH(QString, error);

    PlanetaryHoursWindow window;
    // The first Run succeeds and fills the window; its contents are captured to compare after the
    // failing command.
    Run(window);
    QVERIFY(window.isVisible());
    const QString sunMoon = window.SunMoonList()->toPlainText();
    const QString hours = window.HoursListText();
    const QString status = window.StatusText();
    const QString title = window.windowTitle();

    // The replacement listing has a Moon line but no Sun line.
    if (!dayListing)
        listings_[kDayListingName] = Lines{ListingLine("6/21/2024", "9:40pm", "Moon", "rises")};
    if (badNextDay)
        listings_[kNextDayListingName] =
            Lines{ListingLine("06/32/2024", "4:27am", " Sun", "rises")};
    QString raised;
    // The Error propagates out of Run; any other exception type would fail the test.
    try {
        Run(window, QStringLiteral("another caption"), refresh);
    } catch (const Error& e) {
        raised = QString::fromLatin1(e.what());
    }

    QCOMPARE(raised, error);
    QCOMPARE(messages_.messages.empty() ? QString()
                                        : QString::fromLatin1(messages_.messages.front()),
             message);
    // Hidden whether the failing command was a show or a refresh, with the earlier contents left
    // as they were.
    QVERIFY(window.isHidden());
    QCOMPARE(window.SunMoonList()->toPlainText(), sunMoon);
    QCOMPARE(window.HoursListText(), hours);
    QCOMPARE(window.StatusText(), status);
    QCOMPARE(window.windowTitle(), title);
}

// A refresh fills the open window with the new day without hiding it.
void PlanetaryHoursWindowTest::refresh_keepsTheWindowOpenWithTheNewDay() {
    PlanetaryHoursWindow window;
    Run(window);
    QVERIFY(window.isVisible());
    // A new sunrise and sunset: 5:00 AM to 7:00 PM is 840 minutes, 70 each, so the first hour ends
    // at 6:10 AM.
    listings_[kDayListingName] = Lines{ListingLine("6/21/2024", "5:00am", " Sun", "rises"),
                                       ListingLine("6/21/2024", "7:00pm", " Sun", "sets")};
    Run(window, QStringLiteral("later"), true);
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours later"));
    QCOMPARE(Row(window, 0), (QStringList{QString(), "5:00 AM", "6:10 AM", "Venus", "Day"}));

    // A hidden window stays hidden on a refresh.
    window.hide();
    // A refresh fills a hidden window without showing it.
    Run(window, QStringLiteral("hidden"), true);
    QVERIFY(window.isHidden());
}

// The planetary hours command for Friday 21 June 2024, 12:00: the
// calculation that precedes it, then the command with the context's values.
void RunForFriday(ProgramContext& context, PlanetaryHoursWindow& window) {
    const DateTime friday = ToDateTime(QDate(2024, 6, 21));
    // Fills the context's state and listings, as the calculation that precedes the command does.
    CalculateThelemicDate(friday, 0.5, context.Options(), context.Format(), context.Jobs(),
                          context.State());
    RunPlanetaryHours(context, window, friday, QStringLiteral("Friday"));
}

void PlanetaryHoursWindowTest::command_showsTheWindowWithTheEngineListings() {
    testing::WindowFixture fx;
    // The listing files are written under their engine names into a folder of the fixture's work
    // area.
    const std::string listings = fx.work.File("listings");
    std::filesystem::create_directory(listings);
    WriteTextLines(listings + "/riseset.txt", kFridayListing);
    WriteTextLines(listings + "/risesetn.txt", kSaturdayListing);
    // NIVOR_FAKE_DIR points at that folder while fakeDir lives. The window then shows the same
    // Sun/Moon text as Run gives, so those files reach the command.
    const testing::ScopedEnv fakeDir("NIVOR_FAKE_DIR", listings);

    ProgramContext& context = fx.NewContext();
    PlanetaryHoursWindow window;
    QVERIFY(window.isHidden());
    RunForFriday(context, window);
    QVERIFY(fx.messages.errors.empty());
    QVERIFY(fx.messages.messages.empty());
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours Friday"));
    QCOMPARE(window.SunMoonList()->toPlainText(), QString::fromLatin1(kFridaySunMoonList));
}

void PlanetaryHoursWindowTest::bundledEngine_polarDayGivesTheMessage() {
    // The engine is looked for in the folder that NIVOR_BIN_DIR names; without it the test is
    // skipped, not failed.
    const QString engine = qEnvironmentVariable("NIVOR_BIN_DIR") + QStringLiteral("/astrolog.exe");
    if (!QFile::exists(engine))
        QSKIP("bin/astrolog.exe is not built");
    testing::WindowFixture fx;
    testing::InstallEngineCopy(engine.toStdString(), "astrolog.exe.pif");

    ProgramContext& context = fx.NewContext();
    // At 70°N in late June the Sun never sets, so the listing has no sunrise or sunset.
    context.Options().Latitude = "70N00";
    PlanetaryHoursWindow window;
    RunForFriday(context, window);

    QVERIFY(fx.messages.errors.empty());
    // A polar day ends with one message and no error, and the window is never shown.
    QCOMPARE(fx.messages.messages, std::vector<std::string>{kNoSunriseMessage});
    QVERIFY(window.isHidden());
}

// Reykjavik on 21 June 2024 with the bundled engine: the day listing's only
// sunset is the evening before's, just after midnight. The hours read
// forward from that day's sunrise, the day hours running to the sunset just
// after the next midnight.
void PlanetaryHoursWindowTest::bundledEngine_reykjavikHoursRunForwardFromSunrise() {
    const QString engine = qEnvironmentVariable("NIVOR_BIN_DIR") + QStringLiteral("/astrolog.exe");
    if (!QFile::exists(engine))
        QSKIP("bin/astrolog.exe is not built");
    testing::WindowFixture fx;
    std::filesystem::copy_file(engine.toStdString(), "astrolog.exe.pif"); // a link is not run

    ProgramContext& context = fx.NewContext();
    // Declared before the window, so the zone rules outlive it; Reykjavik's offset comes from
    // them.
    const QtZoneRules rules;
    context.SetZoneRules(&rules);
    context.Options().Zone = "Atlantic/Reykjavik";
    context.Options().Longitude = "21W56";
    context.Options().Latitude = "64N09";
    PlanetaryHoursWindow window;
    RunForFriday(context, window);

    QVERIFY(fx.messages.errors.empty());
    QVERIFY(fx.messages.messages.empty());
    QVERIFY(window.isVisible());
    QCOMPARE(window.DayHeading(), QStringLiteral("Hours from sunrise on Friday, June 21, 2024"));
    const QStringList sunMoon = window.SunMoonList()->toPlainText().split(QLatin1Char('\n'));
    // mid(12) drops the fixed-width prefix "Sun    Rise " (3 letters, 4 spaces, "Rise" and a
    // space), leaving only the time.
    const QString sunRise = sunMoon.value(1).mid(12); // "2:55 AM"
    // Only "2:5" is fixed, so a small change in the engine's minute still passes.
    QVERIFY2(sunRise.startsWith(QStringLiteral("2:5")), qPrintable(sunRise));
    // The first hour starts at that day's sunrise and is Friday's, Venus.
    QCOMPARE(Row(window, 0).value(1), sunRise);
    QCOMPARE(Row(window, 0).value(3), QStringLiteral("Venus"));
    // Forward: each hour ends where the next starts, every start after the
    // one before (the night's across midnight aside).
    const std::vector<PlanetaryHour>& hours = window.Hours();
    QCOMPARE(hours.size(), std::size_t{24});
    for (std::size_t k = 0; k < hours.size(); ++k) {
        // The index k goes into the failure message, to show which hour broke.
        QVERIFY2(hours[k].Start < hours[k].End, qPrintable(QString::number(k)));
        if (k + 1 < hours.size())
            QCOMPARE(hours[k].End, hours[k + 1].Start);
    }
    // About 21 hours of light, 3 of darkness; the night from just after
    // midnight.
    QVERIFY2(window.StatusText().startsWith(QStringLiteral("Hours of Light 21:")),
             qPrintable(window.StatusText()));
    // Row 12, the first night hour, starts just after midnight.
    QVERIFY2(Row(window, 12).value(1).startsWith(QStringLiteral("12:0")),
             qPrintable(Row(window, 12).value(1)));
    QCOMPARE(Row(window, 12).value(4), QStringLiteral("Night"));
}

QList<int> PlanetaryHoursWindowTest::MarkedRows(const PlanetaryHoursWindow& window) {
    // The mark needs all of bold text, the palette's highlight colour and the accessible
    // description; all three are checked.
    QList<int> marked;
    const QColor highlight = window.palette().color(QPalette::Highlight);
    const QTableWidget* table = window.HoursList();
    for (int row = 0; row < table->rowCount(); ++row) {
        // Counts the cells of this row that carry all three signs.
        int signs = 0;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            if (item == nullptr)
                continue;
            if (item->font().bold() && item->foreground().color() == highlight &&
                item->data(Qt::AccessibleDescriptionRole).toString() ==
                    QStringLiteral("the hour in force"))
                ++signs;
        }
        const bool now = table->item(row, 0) != nullptr &&
                         table->item(row, 0)->text().contains(QStringLiteral("now"));
        // A full mark puts the row itself in the list. A partial one puts -1 - row, so a
        // half-marked row 4 gives -5 and row 0 gives -1, never clashing with a real row.
        if (signs == table->columnCount() && now)
            marked << row;
        else if (signs > 0 || now)
            marked << -1 - row;
    }
    return marked;
}

void PlanetaryHoursWindowTest::hourInForce_isMarkedAndNamed_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("text");
    const QDate friday(2024, 6, 21);
    // At 3:00 AM sunrise has not come, so no row of this day is marked, and the text names the
    // previous night's hour.
    QTest::newRow("before sunrise")
        << QDateTime(friday, QTime(3, 0)) << QList<int>{}
        << "Now: the night hours of the day before, the hour of Jupiter, until 3:02 AM";
    // 10:00 AM falls in row 4, from 9:38 to 10:56 AM.
    QTest::newRow("during the day") << QDateTime(friday, QTime(10, 0)) << QList<int>{4}
                                    << "Now: the hour of Jupiter, until 10:56 AM";
    // 9:00 PM falls in row 13, from 8:45 to 9:27 PM.
    QTest::newRow("after sunset") << QDateTime(friday, QTime(21, 0)) << QList<int>{13}
                                  << "Now: the hour of Sun, until 9:27 PM";
    // A week later lies outside this table: no mark and no text.
    QTest::newRow("a week later") << QDateTime(friday.addDays(7), QTime(12, 0)) << QList<int>{}
                                  << QString();
}

void PlanetaryHoursWindowTest::hourInForce_isMarkedAndNamed() {
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, marked);
    QFETCH(QString, text);
    PlanetaryHoursWindow window;
    // The clock returns the fixed moment from the data row in place of the real time.
    window.SetClock([now] { return now; });
    Run(window);
    QCOMPARE(window.HourInForceText(), text);
    // The table's accessible description carries the same text, so assistive technology hears the
    // hour in force.
    QCOMPARE(window.HoursList()->accessibleDescription(), text);
    QCOMPARE(MarkedRows(window), marked);
    QCOMPARE(window.StatusText(), QStringLiteral("Hours of Light 15:37  Hours of Darkness 8:24"));
    // The mark is not part of the text a copy gives.
    QCOMPARE(window.HoursListText(), QString::fromLatin1(kFridayHoursText));
}

// The clock passes the start of the sixth day hour (10:56:25) while the
// window is open: the mark moves from the fifth to the sixth.
void PlanetaryHoursWindowTest::hourInForce_markMovesWithTheClock() {
    // 10:56 falls before the sixth hour begins at 10:56:25, so row 4 is marked at first.
    QDateTime now(QDate(2024, 6, 21), QTime(10, 56));
    PlanetaryHoursWindow window;
    // Captured by reference, so advancing now moves the window's clock.
    window.SetClock([&now] { return now; });
    Run(window);
    QCOMPARE(MarkedRows(window), QList<int>{4});
    now = now.addSecs(60);
    // Nothing else is called, so the window has to move the mark on its own; QTRY polls for up to
    // 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(MarkedRows(window), QList<int>{5}, 3000);
    QCOMPARE(window.HourInForceText(), QStringLiteral("Now: the hour of Mars, until 12:14 PM"));
    // MarkedRow reports the same row as the formatting shows.
    QCOMPARE(window.MarkedRow(), std::optional<int>(5));
}

void PlanetaryHoursWindowTest::escapeClosesTheWindow() {
    PlanetaryHoursWindow window;
    Run(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Escape pressed in the table closes the whole window.
    QTest::keyClick(window.HoursList(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

} // namespace nivor

// The tests expect the US formats of the C locale, whatever the machine's.
int main(int argc, char** argv) {
    // Set before the QApplication exists, so the application picks up the C locale.
    qputenv("LC_ALL", "C");
    QApplication app(argc, argv);
    // A hand-written main in place of QTEST_MAIN, because the environment must be set before the
    // application object is built.
    nivor::PlanetaryHoursWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "planetary_hours_window_qtest.moc"
