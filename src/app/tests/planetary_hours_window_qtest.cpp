#include "app/planetary_hours_window.h"

#include "testing/recording_messages.h"
#include "app/program_context.h"
#include "testing/window_fixture.h"
#include "calc/thelemic_date.h"
#include "hours/tests/listing_fixture.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "qt/qt_datetime.h"

#include <QFontMetrics>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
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

const Lines kFridayListing = test::FridayListing();
const Lines kSaturdayListing = test::SaturdayListing();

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

class PlanetaryHoursWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsHiddenWithItsControls();
    void showsTheTableAfterTheCommand();
    void endedCommandLeavesTheWindowHiddenAndUnchanged_data();
    void endedCommandLeavesTheWindowHiddenAndUnchanged();
    void command_showsTheWindowWithTheEngineListings();
    void bundledEngine_polarDayGivesTheMessage();
    void hourInForce_isMarkedAndNamed_data();
    void hourInForce_isMarkedAndNamed();
    void hourInForce_markMovesWithTheClock();
    void escapeClosesTheWindow();

private:
    // The marked lines of the hours list: bold and in the highlight colour.
    static QList<int> MarkedLines(const PlanetaryHoursWindow& window);

    // Runs the command for Friday 21 June 2024 with the stand-in engine.
    void Run(PlanetaryHoursWindow& window,
             const QString& caption = QStringLiteral("6/21/2024 e.v. 12:00 PM"));

    std::optional<QTemporaryDir> folder_;
    QString previous_;
    std::map<std::string, std::optional<Lines>> listings_;
    RecordingMessages messages_;
    CalculationState state_;
};

void PlanetaryHoursWindowTest::init() {
    folder_.emplace();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("astrolog")));
    previous_ = QDir::currentPath();
    QDir::setCurrent(folder_->path());
    listings_ = {{kDayListingName, kFridayListing}, {kNextDayListingName, kSaturdayListing}};
    messages_ = RecordingMessages{};
    state_.CurrentMoment = {2024, 6, 21, 12, 0, "PM", "6", "93W21", "45N05"};
    state_.NextDay = {2024, 6, 22};
}

void PlanetaryHoursWindowTest::cleanup() {
    QDir::setCurrent(previous_);
    folder_.reset();
}

void PlanetaryHoursWindowTest::Run(PlanetaryHoursWindow& window, const QString& caption) {
    // As a calculation does, start without listings.
    DeleteFileIfExists(kDayListingPath);
    DeleteFileIfExists(kNextDayListingPath);
    const JobRunner runJob = [this](AstrologJob, const ChartMoment&, const std::string& name) {
        if (const auto& lines = listings_[name])
            WriteTextLines(std::string("astrolog/") + name, *lines);
    };
    DateTime friday = 0;
    TryEncodeDate(2024, 6, 21, friday);
    window.ShowPlanetaryHours({state_, test::UsLocale(), friday, runJob, messages_}, caption);
}

void PlanetaryHoursWindowTest::startsHiddenWithItsControls() {
    PlanetaryHoursWindow window;
    QVERIFY(window.isHidden());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours"));
    // Sized from its contents, within the screen.
    QVERIFY(window.width() <= window.screen()->availableGeometry().width());
    QVERIFY(window.height() <= window.screen()->availableGeometry().height());
    QCOMPARE(window.SunMoonList()->toPlainText(), QStringLiteral("SunMoonList"));
    QCOMPARE(window.HoursList()->toPlainText(), QStringLiteral("HoursList"));
    QVERIFY(window.SunMoonList()->isReadOnly());
    QVERIFY(window.HoursList()->isReadOnly());
    QCOMPARE(window.Splitter()->handleWidth(), 3);
    // Monospaced by measure (Qt calls some monospaced fonts not fixed-pitch).
    {
        const QFontMetrics metrics(window.HoursList()->font());
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
                 metrics.horizontalAdvance(QLatin1Char('W')));
    }
    QCOMPARE(window.Grid()[0][0], std::string("Sunrise"));
    QCOMPARE(window.Grid()[2][0], std::string("Sunset"));
}

void PlanetaryHoursWindowTest::showsTheTableAfterTheCommand() {
    PlanetaryHoursWindow window;
    Run(window);

    QVERIFY(window.isVisible());
    QVERIFY(messages_.messages.empty());
    QCOMPARE(window.windowTitle(), QStringLiteral("Planetary Hours 6/21/2024 e.v. 12:00 PM"));
    QCOMPARE(window.SunMoonList()->toPlainText(), QString::fromLatin1(kFridaySunMoonList));
    const QStringList hours = window.HoursList()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(hours.size(), 27);
    QCOMPARE(hours.value(0), QStringLiteral("Sunrise "));
    QCOMPARE(hours.value(1), QStringLiteral("4:26 AM Venus"));
    QCOMPARE(hours.value(13), QStringLiteral(" "));
    QCOMPARE(hours.value(14), QStringLiteral("Sunset "));
    QCOMPARE(hours.value(26), QStringLiteral("3:45 AM Moon"));
    QCOMPARE(window.StatusText(), QStringLiteral("Hours of Light 15:37  Hours of Darkness 8:24"));
    QCOMPARE(window.Grid()[1][1], std::string("Venus"));

    // The widest line of each list fits without scrolling sideways.
    for (const QPlainTextEdit* list : {window.SunMoonList(), window.HoursList()})
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);

    // Centred the first time, and never above or left of the screen.
    const QRect screen = window.screen()->geometry();
    QVERIFY(window.frameGeometry().left() >= screen.left());
    QVERIFY(window.frameGeometry().top() >= screen.top());
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1 ||
            window.frameGeometry().left() == screen.left());

    // Afterwards it keeps the place the user gave it.
    window.hide();
    window.move(screen.left() + 5, screen.top() + 7);
    const QPoint moved = window.pos();
    Run(window);
    QCOMPARE(window.pos(), moved);
}

void PlanetaryHoursWindowTest::endedCommandLeavesTheWindowHiddenAndUnchanged_data() {
    QTest::addColumn<bool>("dayListing");
    QTest::addColumn<bool>("badNextDay");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    QTest::newRow("no sunrise or sunset")
        << false << false << QString::fromLatin1(kNoSunriseMessage) << QString();
    QTest::newRow("next day does not convert")
        << true << true << QString()
        << QStringLiteral("'06/32/2024 4:27am' is not a valid date and time");
}

void PlanetaryHoursWindowTest::endedCommandLeavesTheWindowHiddenAndUnchanged() {
    QFETCH(bool, dayListing);
    QFETCH(bool, badNextDay);
    QFETCH(QString, message);
    QFETCH(QString, error);

    PlanetaryHoursWindow window;
    Run(window);
    const QString sunMoon = window.SunMoonList()->toPlainText();
    const QString hours = window.HoursList()->toPlainText();
    const QString status = window.StatusText();
    const QString title = window.windowTitle();
    window.hide(); // as the calculation before the command does

    if (!dayListing)
        listings_[kDayListingName] = Lines{ListingLine("6/21/2024", "9:40pm", "Moon", "rises")};
    if (badNextDay)
        listings_[kNextDayListingName] =
            Lines{ListingLine("06/32/2024", "4:27am", " Sun", "rises")};
    QString raised;
    try {
        Run(window, QStringLiteral("another caption"));
    } catch (const Error& e) {
        raised = QString::fromLatin1(e.what());
    }

    QCOMPARE(raised, error);
    QCOMPARE(messages_.messages.empty() ? QString()
                                        : QString::fromLatin1(messages_.messages.front()),
             message);
    QVERIFY(window.isHidden());
    QCOMPARE(window.SunMoonList()->toPlainText(), sunMoon);
    QCOMPARE(window.HoursList()->toPlainText(), hours);
    QCOMPARE(window.StatusText(), status);
    QCOMPARE(window.windowTitle(), title);
}

// The planetary hours command for Friday 21 June 2024, 12:00: the
// calculation that precedes it, then the command with the context's values.
void RunForFriday(ProgramContext& context, PlanetaryHoursWindow& window) {
    const DateTime friday = ToDateTime(QDate(2024, 6, 21));
    CalculateThelemicDate(friday, 0.5, context.Options(), context.Format(), context.Jobs(),
                          context.State());
    RunPlanetaryHours(context, window, friday, QStringLiteral("Friday"));
}

void PlanetaryHoursWindowTest::command_showsTheWindowWithTheEngineListings() {
    testing::WindowFixture fx;
    const std::string listings = fx.work.File("listings");
    std::filesystem::create_directory(listings);
    WriteTextLines(listings + "/riseset.txt", kFridayListing);
    WriteTextLines(listings + "/risesetn.txt", kSaturdayListing);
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
    const QString engine = qEnvironmentVariable("NIVOR_BIN_DIR") + QStringLiteral("/astrolog.exe");
    if (!QFile::exists(engine))
        QSKIP("bin/astrolog.exe is not built");
    testing::WindowFixture fx;
    testing::InstallEngineCopy(engine.toStdString(), "astrolog.exe.pif");

    ProgramContext& context = fx.NewContext();
    context.Options().Lat = "70N00";
    PlanetaryHoursWindow window;
    RunForFriday(context, window);

    QVERIFY(fx.messages.errors.empty());
    QCOMPARE(fx.messages.messages, std::vector<std::string>{kNoSunriseMessage});
    QVERIFY(window.isHidden());
}

QList<int> PlanetaryHoursWindowTest::MarkedLines(const PlanetaryHoursWindow& window) {
    QList<int> marked;
    const QColor highlight = window.palette().color(QPalette::Highlight);
    for (QTextBlock block = window.HoursList()->document()->begin(); block.isValid();
         block = block.next()) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::NextCharacter); // the format of the first character
        const QTextCharFormat format = cursor.charFormat();
        const bool bold = format.fontWeight() == QFont::Bold;
        if (bold && format.foreground().color() == highlight)
            marked << block.blockNumber();
        else if (bold || format.foreground().style() != Qt::NoBrush)
            marked << -1 - block.blockNumber(); // half marked
    }
    return marked;
}

void PlanetaryHoursWindowTest::hourInForce_isMarkedAndNamed_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<QString>("text");
    const QDate friday(2024, 6, 21);
    QTest::newRow("before sunrise")
        << QDateTime(friday, QTime(3, 0)) << QList<int>{}
        << "Now: the night hours of the day before, the hour of Jupiter, until 3:02 AM";
    QTest::newRow("during the day") << QDateTime(friday, QTime(10, 0)) << QList<int>{5}
                                    << "Now: the hour of Jupiter, until 10:56 AM";
    QTest::newRow("after sunset") << QDateTime(friday, QTime(21, 0)) << QList<int>{16}
                                  << "Now: the hour of Sun, until 9:27 PM";
    QTest::newRow("a week later") << QDateTime(friday.addDays(7), QTime(12, 0)) << QList<int>{}
                                  << QString();
}

void PlanetaryHoursWindowTest::hourInForce_isMarkedAndNamed() {
    QFETCH(QDateTime, now);
    QFETCH(QList<int>, marked);
    QFETCH(QString, text);
    PlanetaryHoursWindow window;
    window.SetClock([now] { return now; });
    Run(window);
    QCOMPARE(window.HourInForceText(), text);
    QCOMPARE(MarkedLines(window), marked);
    QCOMPARE(window.StatusText(), QStringLiteral("Hours of Light 15:37  Hours of Darkness 8:24"));
}

// The clock passes the start of the sixth day hour (10:56:25) while the
// window is open: the mark moves from the fifth to the sixth.
void PlanetaryHoursWindowTest::hourInForce_markMovesWithTheClock() {
    QDateTime now(QDate(2024, 6, 21), QTime(10, 56));
    PlanetaryHoursWindow window;
    window.SetClock([&now] { return now; });
    Run(window);
    QCOMPARE(MarkedLines(window), QList<int>{5});
    now = now.addSecs(60);
    QTRY_COMPARE_WITH_TIMEOUT(MarkedLines(window), QList<int>{6}, 3000);
    QCOMPARE(window.HourInForceText(), QStringLiteral("Now: the hour of Mars, until 12:14 PM"));
    QCOMPARE(window.MarkedLine(), std::optional<int>(6));
}

void PlanetaryHoursWindowTest::escapeClosesTheWindow() {
    PlanetaryHoursWindow window;
    Run(window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.HoursList(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

} // namespace nivor

// The tests expect the US formats of the C locale, whatever the machine's.
int main(int argc, char** argv) {
    qputenv("LC_ALL", "C");
    QApplication app(argc, argv);
    nivor::PlanetaryHoursWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "planetary_hours_window_qtest.moc"
