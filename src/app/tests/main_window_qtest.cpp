#include "app/main_window.h"
#include "app/about.h"
#include "app/message_boxes.h"
#include "app/batch_dialogs.h"
#include "bridge/work_folder.h"
#include "testing/window_fixture.h"
#include "testing/find_control.h"
#include "testing/fake_zone_rules.h"
#include "app/planetary_hours_window.h"
#include "hours/rulers.h"
#include "testing/listing_fixture.h"
#include "platform/text_file.h"
#include "platform/date_format.h"
#include "options/ini_file.h"
#include "app/options_window.h"
#include "views/engine_output_window.h"
#include "qt/qt_zone_rules.h"
#include "views/radio_group.h"
#include "qt/win1252.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QRegularExpression>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTimeZone>

#include <filesystem>
#include <memory>

using namespace nivor;
using nivor::testing::ScopedEnv;
using nivor::testing::WindowFixture;

namespace {

// QString::split keeps empty parts, so an empty result field gives a list of one empty string, not
// an empty list.
QStringList Lines(const MainWindow& window) {
    return window.ResultField()->toPlainText().split(QLatin1Char('\n'));
}

// Subtracts the menu bar's hinted height, so the value is the client area alone; on a fresh start
// it must equal the ClientHeight of 150 written back to the settings file.
int ClientHeight(MainWindow& window) {
    return window.height() - window.menuBar()->sizeHint().height();
}

// Finds an action by its object name and returns nullptr when none has it; most callers use the
// result at once.
QAction* Action(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

using nivor::testing::Control;

// Whether the widget shows `hint` when the pointer rests on it.
bool ShowsHint(QWidget* widget, const QString& hint) {
    // The centre of the widget in its own coordinates; the help event also carries it mapped to
    // the screen, as a real pointer rest would.
    const QPoint pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    // The widget handles the tooltip event synchronously, so right after sendEvent the tooltip is
    // either up with the widget's text or not shown at all.
    QApplication::sendEvent(widget, &event);
    // True only when a tooltip is visible and its text equals the hint exactly; with hints off the
    // widget is expected to show none.
    return QToolTip::isVisible() && QToolTip::text() == hint;
}

// A batch file chooser that notes each question and cancels it.
class CancellingChooser : public BatchFileChooser {
public:
    // The list is not owned and must outlive every question the window asks through this chooser.
    explicit CancellingChooser(QStringList* asked) : asked_(asked) {}
    // An empty answer is taken as a cancel; with Ctrl+B the test sees exactly one entry, so the
    // window asks for the input file first and stops at its empty answer.
    QString ChooseInput(QWidget*, const QString&) override {
        *asked_ << QStringLiteral("input");
        return QString();
    }
    // The bool out-parameter is left as it came in.
    QString ChooseOutput(QWidget*, const QString&, bool&) override {
        *asked_ << QStringLiteral("output");
        return QString();
    }

private:
    // Borrowed from the test's own QStringList.
    QStringList* asked_;
};

} // namespace

// QTest runs init before and cleanup after every private slot, so each test starts with its own
// work folder, settings path and message log.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A new fixture per test, so no settings file, listing or recorded message carries over from
    // the test before.
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    // The windows are locals of each test function and are gone before this runs, so the fixture
    // is always torn down last.
    void cleanup() { fx_.reset(); }

    // With no settings file the window opens 400 by 150 at (10, 10) with both bars shown; nothing
    // is calculated until the window is shown, so the result field is still empty.
    void firstStartWithoutSettings_usesDefaultsAndSavesThemBack() {
        MainWindow window(fx_->NewContext());
        QCOMPARE(window.width(), 400);
        QCOMPARE(ClientHeight(window), 150);
        QCOMPARE(window.pos(), QPoint(10, 10));
        QVERIFY(!window.findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden());
        QVERIFY(!window.statusBar()->isHidden());
        QVERIFY(Action(window, "toolbarAction")->isChecked());
        QVERIFY(Action(window, "statusBarAction")->isChecked());
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
        QVERIFY(window.ResultField()->toPlainText().isEmpty());

        // Saving happens on close, so the file is read only after close() has been accepted.
        QVERIFY(window.close());
        const IniFile ini(fx_->settingsPath);
        // Flags are stored as the strings "1" and "0", read back through ReadString with "?" as
        // the value for a missing key.
        QCOMPARE(ini.ReadString("nivor", "Tool Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadString("nivor", "Status Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadInteger("nivor", "ClientHeight", 0), 150);
        QCOMPARE(ini.ReadInteger("nivor", "ClientWidth", 0), 400);
        QCOMPARE(ini.ReadInteger("nivor", "Top", 0), 10);
        QCOMPARE(ini.ReadInteger("nivor", "Left", 0), 10);
    }

    void storedWindowSettings_areApplied() {
        // The section and key are written in capitals ("[NIVOR]", "TOOL BAR") yet read back as
        // "nivor" and "Tool Bar", so name lookups ignore case; the missing Status Bar key leaves
        // the default of shown.
        testing::WriteFileBytes(fx_->settingsPath, "[NIVOR]\r\nTOOL BAR=0\r\nClientWidth=520\r\n"
                                                   "ClientHeight=200\r\nTop=40\r\nLeft=30\r\n");
        MainWindow window(fx_->NewContext());
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden());
        QVERIFY(!Action(window, "toolbarAction")->isChecked());
        QVERIFY(Action(window, "statusBarAction")->isChecked());
        QCOMPARE(window.width(), 520);
        QCOMPARE(ClientHeight(window), 200);
        // Left is the x coordinate and Top the y, so Left=30 and Top=40 give QPoint(30, 40).
        QCOMPARE(window.pos(), QPoint(30, 40));

        QVERIFY(window.close());
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "Tool Bar", "?"), std::string("0"));
    }

    // Hand-edited places far off every screen are brought back on one.
    void storedWindowSettings_areKeptOnScreen() {
        // Top is far below any screen and ClientHeight is INT_MAX; the checks require the window
        // to land inside the available area with a positive height, and the values saved back to
        // be positive and above the screen's bottom.
        testing::WriteFileBytes(fx_->settingsPath,
                                "[nivor]\r\nTop=999999999\r\nClientHeight=2147483647\r\n");
        MainWindow window(fx_->NewContext());
        const QRect area = window.screen()->availableGeometry();
        QVERIFY(area.contains(window.geometry()));
        QVERIFY(window.height() > 0);
        QVERIFY(window.close());
        IniFile saved(fx_->settingsPath);
        QVERIFY(saved.ReadInteger("nivor", "ClientHeight", -1) > 0);
        QVERIFY(saved.ReadInteger("nivor", "Top", -1) < area.bottom());
    }

    // The focus column names the control to type into: empty means the result field, "window"
    // means the main window itself, anything else is a child's object name.
    void keys_runTheirCommands_data() {
        QTest::addColumn<QString>("focus"); // the control holding the focus
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("command");
        const QString none;
        QTest::newRow("F5") << none << QKeySequence(Qt::Key_F5) << "calculate";
        QTest::newRow("Return in the date picker")
            << "datePicker" << QKeySequence(Qt::Key_Return) << "calculate";
        QTest::newRow("Enter in the time picker")
            << "timePicker" << QKeySequence(Qt::Key_Enter) << "calculate";
        QTest::newRow("Ctrl+T") << none << QKeySequence(Qt::CTRL | Qt::Key_T) << "now";
        QTest::newRow("Ctrl+Shift+C")
            << none << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) << "copy";
        // Ctrl+C copies the result only when no text field holds the focus, so this row aims the
        // key at the window itself.
        QTest::newRow("Ctrl+C outside a text field")
            << "window" << QKeySequence(Qt::CTRL | Qt::Key_C) << "copy";
        QTest::newRow("Ctrl+Q") << none << QKeySequence(Qt::CTRL | Qt::Key_Q) << "quit";
        QTest::newRow("Ctrl+B") << none << QKeySequence(Qt::CTRL | Qt::Key_B) << "batch";
        QTest::newRow("Ctrl+H") << none << QKeySequence(Qt::CTRL | Qt::Key_H) << "hours";
        QTest::newRow("Ctrl+L") << none << QKeySequence(Qt::CTRL | Qt::Key_L) << "output";
        // The Options and Quit rows carry an empty sequence; the test replaces it with the
        // action's own shortcut, which depends on the platform.
        QTest::newRow("Options") << none << QKeySequence() << "options";
        QTest::newRow("Quit") << none << QKeySequence() << "quit";
    }
    void keys_runTheirCommands() {
        QFETCH(QString, focus);
        QFETCH(QKeySequence, key);
        QFETCH(QString, command);
        MainWindow window(fx_->NewContext());
        // The platform's standard keys where it has them: as the items show them.
        if (command == "options" || command == "quit")
            key = Action(window, command == "quit" ? "quitAction" : "optionsAction")->shortcut();
        QVERIFY(!key.isEmpty());
        // 4:30 on the clock of the fresh start's zone 6.
        const QDateTime fixed(QDate(2024, 3, 19), QTime(10, 30), Qt::UTC);
        window.SetClock([fixed] { return fixed; });
        QStringList chosen;
        // The window takes ownership of the chooser; the chooser only appends to `chosen`.
        window.SetBatchFileChooser(std::make_unique<CancellingChooser>(&chosen));
        // Counts the Closed signal, which only the quit command should emit.
        QSignalSpy closed(&window, &MainWindow::Closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Waits for the start-up calculation so that it cannot overwrite the Calculate prompt set
        // on the next line.
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        window.DatePicker()->setDate(QDate(2024, 3, 20)); // shows the Calculate prompt
        // Picks the focus target from the data row; findChild returns the child whose object name
        // matches.
        QWidget* target = focus.isEmpty()    ? window.ResultField()
                          : focus == "window" ? static_cast<QWidget*>(&window)
                                              : window.findChild<QWidget*>(focus);
        target->setFocus();
        // An empty clipboard before the key means any text afterwards can only have come from the
        // copy command.
        QGuiApplication::clipboard()->clear();

        QTest::keySequence(target, key);

        // The date change left the Calculate prompt, so a result starting "An " means this key ran
        // a calculation; Ctrl+H counts, since the planetary hours calculate too.
        const bool calculated =
            window.ResultField()->toPlainText().startsWith(QStringLiteral("An "));
        QCOMPARE(calculated, command == "calculate" || command == "now" || command == "hours");
        QCOMPARE(window.DatePicker()->date(),
                 command == "now" ? QDate(2024, 3, 19) : QDate(2024, 3, 20));
        QCOMPARE(QGuiApplication::clipboard()->text().isEmpty(), command != "copy");
        // The batch command asks once, for the input file, and stops at the cancelled answer.
        QCOMPARE(chosen.size(), command == "batch" ? 1 : 0);
        QCOMPARE(window.EngineOutputView()->isVisible(), command == "output");
        QCOMPARE(window.OptionsView()->isVisible(), command == "options");
        QCOMPARE(closed.count(), command == "quit" ? 1 : 0);
        // No rise and set listings are set up here, so the hours command may end in a message or
        // an error instead of the window; any of the three is accepted.
        if (command == "hours")
            QVERIFY(window.PlanetaryHoursView()->isVisible() || !fx_->messages.errors.empty() ||
                    !fx_->messages.messages.empty());
    }

    // The keys stand beside their items in the menus.
    void keys_areShownInTheMenus() {
        MainWindow window(fx_->NewContext());
        // Only Options is left to the platform; the other shortcuts are fixed and must show beside
        // their menu items.
        QCOMPARE(Action(window, "calculateAction")->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(Action(window, "copyResultAction")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        QCOMPARE(Action(window, "quitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(!Action(window, "optionsAction")->shortcut().isEmpty());
    }

    // Each action flips its bar; ToggleToolbar called twice shows the toolbar and hides it again,
    // so both flags end at "0" in the saved file.
    void viewItems_flipBarsAndTheirStoredValues() {
        MainWindow window(fx_->NewContext());
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("Toolbar"));
        Action(window, "toolbarAction")->trigger();
        QVERIFY(toolbar->isHidden());
        Action(window, "statusBarAction")->trigger();
        QVERIFY(window.statusBar()->isHidden());
        window.ToggleToolbar();
        QVERIFY(!toolbar->isHidden());
        window.ToggleToolbar();

        QVERIFY(window.close());
        const IniFile ini(fx_->settingsPath);
        QCOMPARE(ini.ReadString("nivor", "Tool Bar", "?"), std::string("0"));
        QCOMPARE(ini.ReadString("nivor", "Status Bar", "?"), std::string("0"));
    }

    // A settings file that cannot be written never keeps the program from
    // ending: the error is shown, then the window closes, by File > Exit as by
    // the close box.
    void unwritableSettingsFile_showsTheErrorAndEnds_data() {
        // True closes through the Quit action, false through close() as the close box does.
        QTest::addColumn<bool>("byExit");
        QTest::newRow("File > Exit") << true;
        QTest::newRow("close box") << false;
    }
    void unwritableSettingsFile_showsTheErrorAndEnds() {
        QFETCH(bool, byExit);
        // The folder in this path does not exist, so writing the settings at close fails with the
        // system's "No such file or directory" text.
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        MainWindow window(fx_->NewContext(path));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &MainWindow::Closed);
        if (byExit) {
            Action(window, "quitAction")->trigger();
        } else {
            QVERIFY(window.close());
        }
        // The failure does not stop the close: the window is hidden, Closed fires once and exactly
        // one error is recorded.
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        // The error is "Unable to write to", the path, then the system's reason after a colon.
        QCOMPARE(fx_->messages.errors[0],
                 "Unable to write to " + path + ": No such file or directory");
    }

    // The pickers are set before show, and the first calculation runs once the window is shown,
    // which is why QTRY waits for it.
    void startup_calculatesOnceShown() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20)); // a Wednesday, year count 120
        window.TimePicker()->setTime(QTime(13, 5, 42));
        window.show();
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        // The fresh-start options: "An", "iv5", degrees, two lines.
        const QStringList lines = Lines(window);
        QCOMPARE(lines.size(), 2);
        // 20 March 2024 is a Wednesday, hence "Dies Mercurii".
        QCOMPARE(lines[0],
                 QString::fromUtf8("An v10 Sol 6° Taurus, Luna 17° Taurus Dies Mercurii"));
        const ThelemicDate& parts = window.State().LastThelemicDate;
        // The second line is the civil date kept in the window's state as Windows-1252 bytes,
        // converted to QString before comparing.
        QCOMPARE(lines[1], FromWin1252(parts.Civil));
        QVERIFY(lines[1].contains(QStringLiteral(" e.v. ")));
        // The caption is the civil date, an em dash and the program name; when there is no date
        // text it is the name alone.
        QCOMPARE(window.Caption(), FromWin1252(parts.Civil) + QString::fromUtf8(" \u2014 Nivor"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Nivor")); // the message boxes' title
        QCOMPARE(window.ResultField()->textCursor().position(), 0);
        // 13:05:42 is kept on a 12-hour clock: hour 1 with meridiem "PM".
        QCOMPARE(window.State().CurrentMoment.Hour, 1);
        QCOMPARE(window.State().CurrentMoment.Meridiem, std::string("PM"));
        QVERIFY(fx_->messages.errors.empty());
    }

    // The picker's range runs from 1 January 1904 to 31 December 2999; a date outside it is
    // clamped to the nearer end, so 3003 gives the upper and 1800 the lower bound.
    void datePicker_holdsTheYearsTheEngineComputes() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(3003, 3, 20));
        QCOMPARE(window.DatePicker()->date(), QDate(2999, 12, 31));
        window.DatePicker()->setDate(QDate(1800, 6, 1));
        QCOMPARE(window.DatePicker()->date(), QDate(1904, 1, 1));
    }

    // Options are changed in place and take effect at the next Calculate, with no Options window
    // involved.
    void calculate_laysOutTheOptionsAsTheyStand() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 19)); // a Tuesday, year count 119
        window.Options().Lines = LineCount::Three;
        window.Options().YearFormat = YearFormat::AllRoman;
        window.Options().YearWord = YearWord::Anno;
        window.Options().SignDegrees = SignDegrees::Simple;
        window.Options().TimeFormat = TimeFormat::None;
        window.Options().DateFormat = DateFormat::None;
        window.Calculate();
        // Three lines are asked for: the date line, the weekday ("Dies Martis" for Tuesday 19
        // March) and a third holding one space because both time and date formats are None.
        QCOMPARE(Lines(window),
                 (QStringList{QStringLiteral("Anno Vix Sol in Taurus, Luna in Taurus"),
                              QStringLiteral("Dies Martis"), QStringLiteral(" ")}));
        // With DateFormat None the civil text is blank, so the caption carries the name alone.
        QCOMPARE(window.Caption(), QStringLiteral("Nivor")); // the date text is blank
    }

    // Without astrolog/ below the current folder the program works in its
    // private folder: the engine writes there, and the calculation and the
    // output window read from there; nothing lands in the current folder.
    void privateWorkingFolder_isWhereEveryCommandReads() {
        // Removing astrolog/ from the work folder is what makes Choose pick a private folder.
        std::filesystem::remove_all(fx_->work.Path() / "astrolog");
        const std::string runtime = fx_->work.File("runtime");
        std::filesystem::create_directory(runtime);
        // Choose reads the environment, so XDG_RUNTIME_DIR must point at the test's runtime folder
        // before it runs; the private folder is then made inside it.
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
        WorkFolder folder = WorkFolder::Choose();
        QVERIFY(folder.IsPrivate());
        ProgramContext& context = fx_->NewContext();
        // The engine's place comes from the chosen folder, not from the current folder.
        context.SetEnginePlace({folder.WorkingFolder(), folder.EngineCurrentFolder()});
        MainWindow window(context);
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        // RunCommand returns whether the command succeeded; the failure tests below expect false.
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(Lines(window).at(0),
                 FromWin1252("An v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus Dies Mercurii"));
        QVERIFY(window.RunCommand([&] { window.ShowEngineOutput(); }));
        auto* output = window.findChild<EngineOutputWindow*>();
        QVERIFY(output != nullptr);
        // The output window shows the engine's Sun line, which it could only have read from the
        // private folder.
        QVERIFY(output->ListingText()->toPlainText().contains(QStringLiteral("Sun :  6Tau03")));
        QVERIFY(!std::filesystem::exists(fx_->work.Path() / "astrolog"));
        QVERIFY(fx_->messages.messages.empty());
        folder.Remove();
        // Remove leaves the runtime folder empty, so the private folder kept nothing behind.
        QVERIFY(std::filesystem::is_empty(runtime));
    }

    void engineExitCode_isToldWithTheEnginesReason() {
        // The chart switch is set with no value and the exit code to 3, so the run fails by its
        // exit code alone.
        fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
        fx_->exitCode.emplace("NIVOR_FAKE_EXIT", "3");
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        // With no error text from the engine the message is the bare return code.
        QCOMPARE(fx_->messages.errors, std::vector<std::string>{"Astrolog return code 3"});
        // The engine's own reason follows the code.
        testing::ScopedEnv reason("NIVOR_FAKE_STDERR", "bad longitude '93X16'");
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.errors.back(),
                 std::string("Astrolog return code 3: bad longitude '93X16'"));
        QCOMPARE(Lines(window).at(0),
                 QStringLiteral("No result: Astrolog return code 3: bad longitude '93X16'."));
    }

    // A launcher others may write is ignored; the status bar says why.
    void untrustedLauncher_isIgnoredAndTheStatusBarSaysWhy() {
        std::filesystem::copy_file(testing::FakeEngineScript(), "astrolog.exe.pif");
        std::filesystem::permissions("astrolog.exe.pif", std::filesystem::perms(0777));
        MainWindow window(fx_->NewContext());
        // The calculation still succeeds with the engine it would otherwise use; only the status
        // bar mentions the launcher.
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("astrolog.exe.pif is ignored: others may write to it"));
        QVERIFY(Lines(window).at(0).contains(QStringLiteral("Taurus")));
    }

    void failingCalculate_statesTheFailureAndShowsNoDate() {
        MainWindow window(fx_->NewContext());
        // A plain file named astrolog in place of the folder makes the lock fail with "Not a
        // directory".
        std::filesystem::remove_all("astrolog");
        testing::WriteFileBytes("astrolog", "not a folder"); // nothing can be locked or written
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0], std::string("Cannot lock astrolog: Not a directory"));
        // A failed calculation writes two lines, the reason and the instruction to mend it, and
        // the caption drops its date.
        QVERIFY(Lines(window).at(0).startsWith(QStringLiteral("No result: Cannot lock astrolog")));
        QCOMPARE(Lines(window).at(1), QStringLiteral("Mend this and Calculate again."));
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
    }

    // Never a half result: whatever the engine fails at, the result field
    // states it instead of a date without Sol or Luna, the caption has no
    // date, Copy result copies nothing, and the command says it once.
    void failedEngine_leavesNoHalfResultAndSaysItOnce_data() {
        // fault picks how the engine is broken; said is the text each recorded error and the
        // result field must contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("no engine") << "missing" << "No engine program was found";
        QTest::newRow("exit code") << "exit" << "Astrolog return code 3: bad longitude";
        QTest::newRow("no listing") << "nolisting" << "The engine wrote no chart listing";
        QTest::newRow("no Moon") << "nomoon"
                                 << "The engine's chart listing has no Moon line.";
    }
    void failedEngine_leavesNoHalfResultAndSaysItOnce() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        // A whole result first, so the test proves the failure removes it: the caption had a date
        // before.
        QVERIFY(window.RunCommand([&] { window.Calculate(); })); // a whole result first
        QVERIFY(window.Caption().contains(QStringLiteral("e.v.")));
        // The engine's error text is set for every row, but only the exit-code row reports it.
        testing::ScopedEnv reason("NIVOR_FAKE_STDERR", "bad longitude '93X16'");
        // Held in an optional so the exit code is set only for the exit row and stays set until
        // the test ends.
        std::optional<testing::ScopedEnv> exitCode;
        if (fault == "missing") {
            // With the engine program removed from the current folder, no engine is found.
            std::filesystem::remove("astrolog.exe");
        } else if (fault == "exit") {
            fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
            exitCode.emplace("NIVOR_FAKE_EXIT", "3");
        } else if (fault == "nolisting") {
            fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
        } else {
            const std::string sunOnly = fx_->work.File("sun-only.txt");
            // A chart listing with a Sun line and no Moon line, handed to the engine through the
            // chart switch.
            testing::WriteFileBytes(sunOnly, "Astrolog 7.70 chart\r\n"
                                             "Sun :  6Tau03   + 0:00' (-) [ 8th house] [X] +0.966\r\n");
            fx_->chart.emplace("NIVOR_FAKE_CHART", sunOnly);
        }
        // Text on the clipboard beforehand shows that Copy result clears it, rather than leaving
        // old text behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("An earlier date"));

        // Twice: each command says it, once.
        for (std::size_t command = 1; command <= 2; ++command) {
            QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
            QCOMPARE(fx_->messages.errors.size(), command);
            QVERIFY2(QString::fromStdString(fx_->messages.errors.back()).contains(said),
                     fx_->messages.errors.back().c_str());
            QVERIFY(fx_->messages.messages.empty());
        }
        const QString text = window.ResultField()->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("No result: ") + said), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Dies")));
        QVERIFY(!text.contains(QStringLiteral("An ")));
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
        Action(window, "copyResultAction")->trigger();
        // After a failure Copy result leaves the clipboard empty; the earlier text is gone.
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        // One Ctrl+H: one message, no rise and set runs after the failure.
        fx_->messages.errors.clear();
        // After the failed calculation the hours command fails too, with one error and no further
        // message.
        QVERIFY(!window.RunCommand([&] { window.ShowPlanetaryHours(); }));
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QVERIFY(fx_->messages.messages.empty());
    }

    void pickerChange_asksForCalculateAndCopyResultCopiesIt() {
        MainWindow window(fx_->NewContext());
        // Both picker changes below need a result first, so that the prompt visibly replaces it.
        window.Calculate();
        const QString prompt = QStringLiteral("- Click Calculate Button to Compute -");
        // A one-minute change of time alone already brings back the prompt.
        window.TimePicker()->setTime(window.TimePicker()->time().addSecs(60));
        QCOMPARE(window.ResultField()->toPlainText(), prompt);
        window.Calculate();
        window.DatePicker()->setDate(window.DatePicker()->date().addDays(1));
        QCOMPARE(window.ResultField()->toPlainText(), prompt);
        Action(window, "copyResultAction")->trigger();
        // While the prompt stands, Copy result copies the prompt text itself.
        QCOMPARE(QGuiApplication::clipboard()->text(), prompt);
    }

    void resultRewrites_dropTheSelectionAndKeepNoUndoHistory() {
        MainWindow window(fx_->NewContext());
        window.Calculate();
        // A full selection before the rewrite shows that rewriting drops it and puts the cursor
        // back at position 0.
        window.SelectAll();
        window.Calculate();
        QVERIFY(!window.ResultField()->textCursor().hasSelection());
        QCOMPARE(window.ResultField()->textCursor().position(), 0);
        // A batch rewrites the field twice per record: no history may build up.
        QVERIFY(!window.ResultField()->document()->isUndoAvailable());
    }

    // Copy result takes the whole field, two lines on a fresh start, whatever is selected.
    void copyResult_putsEveryLineOnTheClipboard() {
        MainWindow window(fx_->NewContext());
        window.Calculate();
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        window.findChild<QToolButton*>(QStringLiteral("copyResultButton"))->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, window.ResultField()->toPlainText());
        QCOMPARE(copied.split(QLatin1Char('\n')).size(), 2);

        window.SelectAll();
        // Selecting everything and copying gives the same text as the copy button.
        window.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void now_setsBothPickersFromOneClockReading() {
        MainWindow window(fx_->NewContext());
        // Each reading is later than the one before, across midnight on the
        // clock of zone 6.
        std::vector<QDateTime> readings{
            QDateTime(QDate(2024, 3, 20), QTime(5, 59, 59, 999), Qt::UTC),
            QDateTime(QDate(2024, 3, 20), QTime(6, 0, 0, 1), Qt::UTC)};
        std::size_t next = 0;
        // Each call hands out the next reading; the index is clamped so later calls keep returning
        // the last one.
        window.SetClock([&] { return readings[std::min(next++, readings.size() - 1)]; });
        window.findChild<QToolButton*>(QStringLiteral("calculateNowButton"))->click();
        // Only one reading is taken, so date and time come from the same instant: 19 March with
        // 23:59:59, the milliseconds dropped.
        QCOMPARE(next, std::size_t{1});
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 3, 19));
        QCOMPARE(window.TimePicker()->time(), QTime(23, 59, 59));
        QCOMPARE(window.State().CurrentMoment.Day, 19);
        QVERIFY(window.ResultField()->toPlainText().contains(QStringLiteral("Dies Martis")));
    }

    // Midnight is judged on whole seconds: 0:00:00.400 shows the date alone, 0:00:01 shows the
    // time as well.
    void clock_showsDateAndTimeButNoTimeAtMidnight_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("withTime");
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 5, 21), QTime(15, 7, 9)) << true;
        QTest::newRow("midnight") << QDateTime(QDate(2024, 5, 21), QTime(0, 0, 0, 400)) << false;
        QTest::newRow("one second past") << QDateTime(QDate(2024, 5, 21), QTime(0, 0, 1)) << true;
    }
    void clock_showsDateAndTimeButNoTimeAtMidnight() {
        QFETCH(QDateTime, now);
        QFETCH(bool, withTime);
        MainWindow window(fx_->NewContext());
        QVERIFY(window.StatusText()->text().isEmpty());
        // Zone 0 makes the clock of the zone in use read the same as UTC.
        window.Options().Zone = "0"; // `now` on the clock of zone 0
        // The row's wall time is relabelled as UTC, so the status bar shows exactly the row's date
        // and time.
        const QDateTime instant(now.date(), now.time(), Qt::UTC);
        window.SetClock([instant] { return instant; });
        window.UpdateClock();
        const DateTime date = 45433; // 21 May 2024
        // The time is a fraction of a day: 15:07:09 is 54429 seconds, 54429 / 86400 ≈ 0.62997.
        const DateTime time =
            (now.time().hour() * 3600.0 + now.time().minute() * 60.0 + now.time().second()) /
            86400.0;
        // The expected text uses the window's own format settings with the "ddddd" date and "tt"
        // time patterns, converted from Windows-1252.
        QString expected = QStringLiteral("Current Date/Time ") +
                           FromWin1252(FormatDateTime("ddddd", date, window.Format()));
        if (withTime) {
            expected +=
                QLatin1Char(' ') + FromWin1252(FormatDateTime("tt", date + time, window.Format()));
        }
        // The zone is named only when it differs from the machine's: on a machine whose offset at
        // that instant is 0, zone 0 adds no suffix.
        if (instant.toLocalTime().offsetFromUtc() != 0)
            expected += QStringLiteral(" (zone 0)");
        QCOMPARE(window.StatusText()->text(), expected);
    }

    // "Now" is the current instant on the clock of the zone in use: on a UTC
    // computer with the zone America/New_York, 18:45 UTC is 1:45 PM, at
    // start-up, by Now and on the status bar's clock, which names the zone.
    void now_isTheInstantOnTheClockOfTheZoneInUse() {
        testing::FakeZoneRules rules;
        rules.Add("America/New_York", -5 * 3600);
        testing::WriteFileBytes(fx_->settingsPath,
                                "[nivor]\r\nTime Zone=America/New_York\r\n");
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        // New York's wall clock now, written as if it were UTC.
        const QDateTime utcNow = QDateTime::currentDateTimeUtc().addSecs(-5 * 3600);
        const QDateTime before(utcNow.date(), utcNow.time(), Qt::UTC);
        MainWindow window(context);
        const QDateTime started(window.DatePicker()->date(), window.TimePicker()->time(),
                                Qt::UTC);
        // The start-up reading must be within a minute of it, which shows start-up uses the real
        // clock in the configured zone.
        QVERIFY2(std::abs(before.secsTo(started)) < 60, qPrintable(started.toString()));

        // 18:45:30 UTC minus 5 hours is 13:45:30 in New York, kept as hour 1 PM.
        const QDateTime evening(QDate(2024, 12, 16), QTime(18, 45, 30), Qt::UTC);
        window.SetClock([evening] { return evening; });
        QVERIFY(window.RunCommand([&] { window.CalculateNow(); }));
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 12, 16));
        QCOMPARE(window.TimePicker()->time(), QTime(13, 45, 30));
        QCOMPARE(window.State().CurrentMoment.Hour, 1);
        QCOMPARE(window.State().CurrentMoment.Meridiem, std::string("PM"));
        window.UpdateClock();
        // UpdateClock refreshes the status bar, which ends with the time and the zone's name.
        QVERIFY2(window.StatusText()->text().endsWith(
                     QStringLiteral("1:45:30 PM (America/New_York)")),
                 qPrintable(window.StatusText()->text()));
    }

    // The place in use is always in sight; a click opens its settings.
    void placeButton_showsThePlaceAndOpensItsSettings() {
        // Real zone rules here, so the button can show the zone's city, Berlin.
        const QtZoneRules rules;
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nTime Zone=Europe/Berlin\r\n"
                                                   "Longitude=13E22\r\nLatitude=52N30\r\n");
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        MainWindow window(context);
        window.show();
        QToolButton* place = window.PlaceButton();
        // The button shows city, longitude and latitude; the tooltip adds the zone name, and the
        // accessible name is the tooltip's text after "Place: ".
        QCOMPARE(place->text(), QString::fromUtf8("Berlin \u00B7 13E22 52N30"));
        QVERIFY(place->toolTip().startsWith(
            QString::fromUtf8("Berlin \u00B7 Europe/Berlin \u00B7 13E22 52N30")));
        QCOMPARE(place->accessibleName(),
                 QString::fromUtf8("Place: Berlin \u00B7 Europe/Berlin \u00B7 13E22 52N30"));
        // A longitude of another continent is shown with a warning.
        window.Options().Longitude = "87W39";
        window.UpdateClock();
        QVERIFY(place->text().endsWith(QString::fromUtf8(" \u26A0")));
        QVERIFY(place->toolTip().contains(QStringLiteral("far from the zone Europe/Berlin")));

        // The click opens the Options window with the focus in its Longitude field.
        place->click();
        QVERIFY(window.OptionsView()->isVisible());
        QCOMPARE(window.OptionsView()->focusWidget(),
                 static_cast<QWidget*>(window.OptionsView()->findChild<QLineEdit*>("Longitude")));
    }

    // F5 and Ctrl+T work while the planetary hours or the output window has
    // the focus, as in the main window: both windows follow the calculation.
    void secondaryWindows_takeF5AndCtrlT_data() {
        // Only the hours window has a Ctrl+T row; the output window is tested with F5 alone.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("F5 in the hours window") << "hours" << QKeySequence(Qt::Key_F5);
        QTest::newRow("Ctrl+T in the hours window") << "hours" << QKeySequence(Qt::CTRL | Qt::Key_T);
        QTest::newRow("F5 in the output window") << "output" << QKeySequence(Qt::Key_F5);
    }
    void secondaryWindows_takeF5AndCtrlT() {
        QFETCH(QString, view);
        QFETCH(QKeySequence, key);
        const std::string listings = fx_->work.File("listings");
        std::filesystem::create_directory(listings);
        WriteTextLines(listings + "/riseset.txt", test::FridayListing());
        WriteTextLines(listings + "/risesetn.txt", test::SaturdayListing());
        const testing::ScopedEnv fakeDir("NIVOR_FAKE_DIR", listings);
        MainWindow window(fx_->NewContext());
        // Friday 21 June 2024, 12:00 on the clock of the fresh start's zone 6.
        const QDateTime noon(QDate(2024, 6, 21), QTime(18, 0), Qt::UTC);
        window.SetClock([noon] { return noon; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        window.DatePicker()->setDate(QDate(2024, 6, 21));
        window.TimePicker()->setTime(QTime(12, 0));
        QWidget* other = nullptr;
        if (view == "hours") {
            QVERIFY(window.RunCommand([&] { window.ShowPlanetaryHours(); }));
            other = window.PlanetaryHoursView();
        } else {
            QVERIFY(window.RunCommand([&] { window.ShowEngineOutput(); }));
            other = window.EngineOutputView();
        }
        // The Calculate prompt, on the same day: the fake engine's rise and set
        // listings are of 21 and 22 June, and only a listing of the day asked
        // for is read.
        window.TimePicker()->setTime(QTime(12, 30));
        QVERIFY(!window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        // The key must reach the secondary window, so it is activated and waited for before the
        // sequence is sent.
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));

        QTest::keySequence(other, key);

        QVERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        QVERIFY(other->isVisible());
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 6, 21));
        // Ctrl+T resets the time to the clock's 12:00; F5 calculates with the 12:30 left in the
        // picker.
        QCOMPARE(window.TimePicker()->time(),
                 key == QKeySequence(Qt::CTRL | Qt::Key_T) ? QTime(12, 0) : QTime(12, 30));
        QVERIFY(fx_->messages.errors.empty());
    }

    // Closing the Options window after a change of place or zone calculates
    // again, so that the result is of the place the status bar names;
    // closing it without one runs nothing.
    void optionsClosedAfterAPlaceChange_recalculates() {
        const std::string log = fx_->work.File("engine.log");
        testing::ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
        MainWindow window(fx_->NewContext());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        // The fake engine ends each run's entry in the log with "----".
        const auto runs = [&log] {
            const QString text = QString::fromStdString(testing::ReadFileBytes(log));
            return text.count(QStringLiteral("\n----\n"));
        };
        const int before = runs();

        window.ShowOptions();
        QVERIFY(window.OptionsView()->close());
        // Gives any queued recalculation time to run before the count is compared.
        QTest::qWait(50);
        QCOMPARE(runs(), before);

        window.ShowOptions();
        // Changing zone and place while Options is open makes the close recalculate; the log shows
        // a run with the new coordinates.
        window.Options().Zone = "-1";
        window.Options().Longitude = "13E24";
        window.Options().Latitude = "52N31";
        QVERIFY(window.OptionsView()->close());
        QTRY_VERIFY(testing::ReadFileBytes(log).find("13E24 52N31") != std::string::npos);
        QVERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        QVERIFY(fx_->messages.errors.empty());
    }

    // A place typed for this session only is marked as not saved, with the
    // way to keep it; once "Save lat/long" stores it the mark goes.
    void placeButton_saysWhenThePlaceIsNotTheStoredOne() {
        // The stored place shows the city name and has no hint about saving.
        const QtZoneRules rules;
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nTime Zone=Europe/Berlin\r\n"
                                                   "Longitude=13E22\r\nLatitude=52N30\r\n");
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        MainWindow window(context);
        QToolButton* place = window.PlaceButton();
        QCOMPARE(place->text(), QString::fromUtf8("Berlin \u00B7 13E22 52N30"));
        QVERIFY(!place->toolTip().contains(QStringLiteral("Save lat/long")));

        // A longitude differing from the stored one is marked "(not saved)" after UpdateClock, and
        // the button then shows the zone name instead of the city.
        window.Options().Longitude = "13E23";
        window.UpdateClock();
        QCOMPARE(place->text(), QString::fromUtf8("Europe/Berlin \u00B7 13E23 52N30 (not saved)"));
        QVERIFY2(place->toolTip().contains(
                     QString::fromUtf8("Options \u25B8 Save lat/long keeps it for the next start")),
                 qPrintable(place->toolTip()));
        QVERIFY(place->accessibleName().endsWith(QStringLiteral("(not saved)")));

        // SavePlace writes the longitude to the settings file and the mark goes.
        window.OptionsView()->SavePlace();
        QCOMPARE(place->text(), QString::fromUtf8("Europe/Berlin \u00B7 13E23 52N30"));
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "Longitude", "?"),
                 std::string("13E23"));
    }

    // A place the engine could not read is refused in Nivor's words before
    // any engine runs.
    void unreadablePlace_isToldBeforeTheEngineRuns() {
        // If any engine ran, its log file would exist; the check after the refusal requires it not
        // to.
        const std::string log = fx_->work.File("engine.log");
        testing::ScopedEnv logEnv("NIVOR_FAKE_LOG", log);
        MainWindow window(fx_->NewContext());
        // 13X22 has no valid hemisphere letter; the error gives three accepted ways of writing a
        // longitude.
        window.Options().Longitude = "13X22";
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.errors,
                 std::vector<std::string>{
                     "Longitude '13X22' is not a longitude: write 13E22, 13:22E or 13.37E"});
        QVERIFY(!std::filesystem::exists(log));
        QVERIFY(Lines(window).at(0).startsWith(QStringLiteral("No result: Longitude '13X22'")));
    }

    void errorBox_hasStopIconTitleAndFullStop() {
        // The message boxes take their title from the application title, set here to a distinctive
        // value.
        SetApplicationTitle(QStringLiteral("Tuesday e.v."));
        MessageBoxes boxes;
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // A zero-delay timer fires once ShowError's modal box runs its event loop; it records the
        // title, text and icon, then accepts the box so ShowError returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        boxes.ShowError("Cannot create file astrolog/input.txt");
        QCOMPARE(caption, QStringLiteral("Tuesday e.v."));
        // ShowError appends a full stop to the text it is given.
        QCOMPARE(text, QStringLiteral("Cannot create file astrolog/input.txt."));
        QCOMPARE(icon, QMessageBox::Critical);
        // Restores the title that other tests, such as the start-up test, expect.
        SetApplicationTitle(QStringLiteral("Nivor"));
    }

    // A standard About box: icon, name and version, one line, licence, the
    // project's home as a link, OK.
    void about_isAStandardAboutBox() {
        MainWindow window(fx_->NewContext());
        // trigger returns with the box still open, so the About box is shown without a blocking
        // loop and can be found as the active modal widget.
        Action(window, "aboutAction")->trigger();
        QWidget* about = QApplication::activeModalWidget();
        QVERIFY(about != nullptr);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Nivor"));
        // The text starts with the program name and a dotted version number, as the regular
        // expression requires.
        QVERIFY(window.AboutView()->Text().contains(QRegularExpression(QStringLiteral("^Nivor \\d+\\.\\d+"))));
        QVERIFY(window.AboutView()->Text().contains(QStringLiteral("Affero General Public")));
        auto* home = about->findChild<QLabel*>(QStringLiteral("home"));
        // The home link opens in the desktop's browser, not inside the label.
        QVERIFY(home != nullptr && home->openExternalLinks());
        QVERIFY(home->text().contains(QStringLiteral("<a href=")));
        QVERIFY(about->findChild<QLabel*>(QStringLiteral("icon")) != nullptr);
        auto* buttons = about->findChild<QDialogButtonBox*>();
        QVERIFY(buttons != nullptr && buttons->button(QDialogButtonBox::Ok) != nullptr);
        // OK closes the box.
        buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!about->isVisible());
    }

    // The menu texts as desktop programs have them, spelt right.
    void menus_useTheDesktopsWordsAndKeys() {
        MainWindow window(fx_->NewContext());
        QCOMPARE(Action(window, "quitAction")->text(), QStringLiteral("&Quit"));
        QCOMPARE(Action(window, "convertFileAction")->text(), QString::fromUtf8("&Batch\u2026"));
        QCOMPARE(Action(window, "copyResultAction")->text(), QStringLiteral("&Copy to clipboard"));
        QVERIFY(Action(window, "manualAction") != nullptr);
        QVERIFY(Action(window, "aboutAction") != nullptr);
        // A screen reader names every control of the toolbar and both pickers.
        for (QWidget* control : window.findChild<QToolBar*>(QStringLiteral("Toolbar"))
                                    ->findChildren<QWidget*>()) {
            // Hidden buttons and Qt's own children, whose object names start with "qt_", are
            // skipped; the toolbar's extension button is checked by name below.
            if (qobject_cast<QToolButton*>(control) != nullptr && control->isVisibleTo(&window) &&
                !control->objectName().startsWith(QStringLiteral("qt_")))
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        }
        auto* more = window.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more != nullptr && !more->accessibleName().isEmpty());
        QCOMPARE(window.DatePicker()->accessibleName(), QStringLiteral("Date"));
        QCOMPARE(window.TimePicker()->accessibleName(), QStringLiteral("Time of day"));
    }

    // New windows open beside the main window, not over its result, and on
    // the screen.
    void secondaryWindows_openBesideTheMainWindow() {
        MainWindow window(fx_->NewContext());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ShowOptions();
        window.ShowEngineOutput();
        const QRect area = window.screen()->availableGeometry();
        // Both windows must lie fully inside the available screen area without overlapping the
        // main window's frame.
        for (QWidget* other : {static_cast<QWidget*>(window.OptionsView()),
                               static_cast<QWidget*>(window.EngineOutputView())}) {
            QVERIFY(other->isVisible());
            QVERIFY2(!other->frameGeometry().intersects(window.frameGeometry()),
                     qPrintable(other->objectName()));
            QVERIFY2(area.contains(other->frameGeometry()), qPrintable(other->objectName()));
        }
    }

    // A second Nivor over the same settings opens offset from the first; the
    // first one's place is free again once it has closed.
    void secondInstance_opensOffsetFromTheFirst() {
        // The first window keeps the fixture's context alive; the second gets its own context over
        // the same settings file.
        ProgramContext& context = fx_->NewContext();
        auto first = std::make_unique<MainWindow>(context);
        QCOMPARE(first->pos(), QPoint(10, 10));
        {
            MainWindow second(fx_->NewContext());
            // A second window over the same settings opens 32 pixels right and down, at (42, 42).
            QCOMPARE(second.pos(), QPoint(42, 42));
        }
        first.reset();
        // After both windows are gone the first position is free again, at (10, 10).
        MainWindow again(fx_->NewContext());
        QCOMPARE(again.pos(), QPoint(10, 10));
    }

    // Ctrl+W closes a secondary window, as Esc does.
    void ctrlW_closesASecondaryWindow() {
        MainWindow window(fx_->NewContext());
        window.show();
        window.ShowEngineOutput();
        QWidget* output = window.EngineOutputView();
        QVERIFY(output->isVisible());
        // Ctrl+W hides only the window it is sent to; the main window stays visible.
        QTest::keyClick(output, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!output->isVisible());
        QVERIFY(window.isVisible());
    }

    // F5 and Ctrl+T keep an open planetary hours window open and make its
    // hours again for the new day.
    void calculateAndNow_keepThePlanetaryHoursWindowOpenForTheNewDay() {
        const std::string listings = fx_->work.File("listings");
        std::filesystem::create_directory(listings);
        const ScopedEnv fakeDir("NIVOR_FAKE_DIR", listings);
        // Writes the listing for the given day of June 2024 and a sunrise for the next day, month
        // first as m/d/yyyy.
        const auto engineGives = [&](int day) { // 21 June 2024 and the day after
            const std::string date = "6/" + std::to_string(day) + "/2024";
            const std::string next = "6/" + std::to_string(day + 1) + "/2024";
            WriteTextLines(listings + "/riseset.txt",
                           {test::ListingLine(date, "4:26am", " Sun", "rises"),
                            test::ListingLine(date, "8:03pm", " Sun", "sets")});
            WriteTextLines(listings + "/risesetn.txt",
                           {test::ListingLine(next, "4:27am", " Sun", "rises")});
        };
        MainWindow window(fx_->NewContext());
        PlanetaryHoursWindow* hours = window.PlanetaryHoursView();
        window.DatePicker()->setDate(QDate(2024, 6, 21));
        window.TimePicker()->setTime(QTime(12, 0));
        engineGives(21);
        Action(window, "planetaryHoursAction")->trigger();
        QVERIFY(hours->isVisible());
        // The heading names the day whose sunrise starts the hours.
        QCOMPARE(hours->DayHeading(),
                 QStringLiteral("Hours from sunrise on Friday, June 21, 2024"));

        window.DatePicker()->setDate(QDate(2024, 6, 22));
        engineGives(22);
        // F5 keeps the hours window open and remakes it for the new date; Saturday's first hour is
        // Saturn's.
        Action(window, "calculateAction")->trigger(); // F5
        QVERIFY(hours->isVisible());
        QCOMPARE(hours->DayHeading(),
                 QStringLiteral("Hours from sunrise on Saturday, June 22, 2024"));
        QCOMPARE(RulerName(hours->Hours().front().Ruler), std::string("Saturn"));

        // 10:00 AM on the clock of the zone in use (6 hours west).
        const QDateTime sunday(QDate(2024, 6, 23), QTime(16, 0), Qt::UTC);
        window.SetClock([sunday] { return sunday; });
        engineGives(23);
        Action(window, "calculateNowAction")->trigger();
        QVERIFY(hours->isVisible());
        QCOMPARE(hours->DayHeading(),
                 QStringLiteral("Hours from sunrise on Sunday, June 23, 2024"));
        // Sunrise 4:26 to sunset 8:03 PM is 937 minutes, or about 78 minutes an hour; hours then
        // start at 4:26, 5:44, 7:02, 8:20 and 9:38, so 10:00 falls in the one ending 10:56, row 4
        // counting from 0.
        QCOMPARE(hours->HourInForceText(),
                 QStringLiteral("Now: the hour of Saturn, until 10:56 AM"));
        QCOMPARE(hours->MarkedRow(), std::optional<int>(4));
        QVERIFY(fx_->messages.errors.empty());
        QVERIFY(fx_->messages.messages.empty());

        // A calculation that fails closes it (its hours are another day's),
        // and a closed window stays closed.
        window.DatePicker()->setDate(QDate(1903, 6, 23));
        Action(window, "calculateAction")->trigger();
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QVERIFY(hours->isHidden());
        window.DatePicker()->setDate(QDate(2024, 6, 23));
        // A later good calculation does not reopen a hidden hours window.
        Action(window, "calculateAction")->trigger();
        QVERIFY(hours->isHidden());
    }

    // The hints switch of the Options window reaches every window's hints.
    void hintsOff_stopsEveryHintUntilReset() {
        MainWindow main(fx_->NewContext());
        main.show();
        main.ShowOptions();
        OptionsWindow* options = main.OptionsView();
        // Pairs a widget with the exact tooltip text it must show while hints are on.
        struct Hinted {
            QWidget* widget;
            QString hint;
        };
        // Covers the main window's toolbar and result field as well as the Options window's
        // button, radio group and checkbox.
        const Hinted hinted[] = {
            {Control<QToolButton>(&main, "calculateButton"),
             QStringLiteral("Calculate using displayed information")},
            {main.ResultField(), QStringLiteral("Thelemic date")},
            {Control<QPushButton>(options, "tryButton"), QStringLiteral("Recalculate")},
            {Control<RadioGroup>(options, "YearWord"),
             QStringLiteral("Include \"Anno\" in Nivor date")},
            {Control<QCheckBox>(options, "Hints"), QStringLiteral("Show hints")},
        };
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }

        // Clicking the Hints checkbox switches the option at once, with no need to close the
        // Options window.
        Control<QCheckBox>(options, "Hints")->click();
        QVERIFY(!main.Options().Hints);
        // A tooltip already up is taken down during event processing, so QTRY waits for it.
        QTRY_VERIFY(!QToolTip::isVisible());
        for (const Hinted& h : hinted) {
            QVERIFY2(!ShowsHint(h.widget, h.hint), qPrintable(h.hint));
            QVERIFY(!QToolTip::isVisible());
        }

        // Reset to defaults turns hints back on, and every widget shows its tooltip again.
        Control<QPushButton>(options, "resetButton")->click(); // Reset to defaults
        QVERIFY(Control<QCheckBox>(options, "Hints")->isChecked());
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }
    }

private:
    // Made by init and destroyed by cleanup around every test.
    std::unique_ptr<WindowFixture> fx_;
};

// QTEST_MAIN makes the QApplication and runs each private slot; the moc include builds the
// meta-object of a Q_OBJECT class defined in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_qtest.moc"
