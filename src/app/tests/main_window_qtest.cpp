#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/batch_dialogs.h"
#include "bridge/work_folder.h"
#include "testing/window_fixture.h"
#include "testing/find_control.h"
#include "app/planetary_hours_window.h"
#include "platform/date_format.h"
#include "options/ini_file.h"
#include "app/options_window.h"
#include "views/engine_output_window.h"
#include "qt/radio_group.h"
#include "qt/win1252.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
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

#include <filesystem>
#include <memory>

using namespace nivor;
using nivor::testing::ScopedEnv;
using nivor::testing::WindowFixture;

namespace {

QStringList Lines(const MainWindow& window) {
    return window.ResultField()->toPlainText().split(QLatin1Char('\n'));
}

int ClientHeight(MainWindow& window) {
    return window.height() - window.menuBar()->sizeHint().height();
}

QAction* Action(MainWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

using nivor::testing::Control;

// Whether the widget shows `hint` when the pointer rests on it.
bool ShowsHint(QWidget* widget, const QString& hint) {
    const QPoint pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() && QToolTip::text() == hint;
}

// A batch file chooser that notes each question and cancels it.
class CancellingChooser : public BatchFileChooser {
public:
    explicit CancellingChooser(QStringList* asked) : asked_(asked) {}
    QString ChooseInput(QWidget*, const QString&) override {
        *asked_ << QStringLiteral("input");
        return QString();
    }
    QString ChooseOutput(QWidget*, const QString&) override {
        *asked_ << QStringLiteral("output");
        return QString();
    }

private:
    QStringList* asked_;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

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

        QVERIFY(window.close());
        const IniFile ini(fx_->settingsPath);
        QCOMPARE(ini.ReadString("nivor", "Tool Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadString("nivor", "Status Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadInteger("nivor", "ClientHeight", 0), 150);
        QCOMPARE(ini.ReadInteger("nivor", "ClientWidth", 0), 400);
        QCOMPARE(ini.ReadInteger("nivor", "Top", 0), 10);
        QCOMPARE(ini.ReadInteger("nivor", "Left", 0), 10);
    }

    void storedWindowSettings_areApplied() {
        testing::WriteFileBytes(fx_->settingsPath, "[NIVOR]\r\nTOOL BAR=0\r\nClientWidth=520\r\n"
                                                   "ClientHeight=200\r\nTop=40\r\nLeft=30\r\n");
        MainWindow window(fx_->NewContext());
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden());
        QVERIFY(!Action(window, "toolbarAction")->isChecked());
        QVERIFY(Action(window, "statusBarAction")->isChecked());
        QCOMPARE(window.width(), 520);
        QCOMPARE(ClientHeight(window), 200);
        QCOMPARE(window.pos(), QPoint(30, 40));

        QVERIFY(window.close());
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "Tool Bar", "?"), std::string("0"));
    }

    // Hand-edited places far off every screen are brought back on one.
    void storedWindowSettings_areKeptOnScreen() {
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
        QTest::newRow("Ctrl+B") << none << QKeySequence(Qt::CTRL | Qt::Key_B) << "batch";
        QTest::newRow("Ctrl+H") << none << QKeySequence(Qt::CTRL | Qt::Key_H) << "hours";
        QTest::newRow("Ctrl+L") << none << QKeySequence(Qt::CTRL | Qt::Key_L) << "output";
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
        const QDateTime fixed(QDate(2024, 3, 19), QTime(10, 30));
        window.SetClock([fixed] { return fixed; });
        QStringList chosen;
        window.SetBatchFileChooser(std::make_unique<CancellingChooser>(&chosen));
        QSignalSpy closed(&window, &MainWindow::Closed);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        window.DatePicker()->setDate(QDate(2024, 3, 20)); // shows the Calculate prompt
        QWidget* target =
            focus.isEmpty() ? window.ResultField() : window.findChild<QWidget*>(focus);
        target->setFocus();
        QGuiApplication::clipboard()->clear();

        QTest::keySequence(target, key);

        const bool calculated =
            window.ResultField()->toPlainText().startsWith(QStringLiteral("An "));
        QCOMPARE(calculated, command == "calculate" || command == "now" || command == "hours");
        QCOMPARE(window.DatePicker()->date(),
                 command == "now" ? QDate(2024, 3, 19) : QDate(2024, 3, 20));
        QCOMPARE(QGuiApplication::clipboard()->text().isEmpty(), command != "copy");
        QCOMPARE(chosen.size(), command == "batch" ? 1 : 0);
        QCOMPARE(window.EngineOutputView()->isVisible(), command == "output");
        QCOMPARE(window.OptionsView()->isVisible(), command == "options");
        QCOMPARE(closed.count(), command == "quit" ? 1 : 0);
        if (command == "hours")
            QVERIFY(window.PlanetaryHoursView()->isVisible() || !fx_->messages.messages.empty());
    }

    // The keys stand beside their items in the menus.
    void keys_areShownInTheMenus() {
        MainWindow window(fx_->NewContext());
        QCOMPARE(Action(window, "calculateAction")->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(Action(window, "copyResultAction")->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
        QCOMPARE(Action(window, "quitAction")->shortcut(),
                 quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit.first());
        QVERIFY(!Action(window, "optionsAction")->shortcut().isEmpty());
    }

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
        QTest::addColumn<bool>("byExit");
        QTest::newRow("File > Exit") << true;
        QTest::newRow("close box") << false;
    }
    void unwritableSettingsFile_showsTheErrorAndEnds() {
        QFETCH(bool, byExit);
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
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0],
                 "Unable to write to " + path + ": No such file or directory");
    }

    void startup_calculatesOnceShown() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20)); // a Wednesday, year count 120
        window.TimePicker()->setTime(QTime(13, 5, 42));
        window.show();
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        // The fresh-start options: "An", "iv5", degrees, two lines.
        const QStringList lines = Lines(window);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0],
                 QString::fromUtf8("An v10 Sol 6° Taurus, Luna 17° Taurus Dies Mercurii"));
        const ThelemicDate& parts = window.State().LastThelemicDate;
        QCOMPARE(lines[1], FromWin1252(parts.Civil));
        QVERIFY(lines[1].contains(QStringLiteral(" e.v. ")));
        QCOMPARE(window.Caption(), FromWin1252(parts.Civil) + QString::fromUtf8(" \u2014 Nivor"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Nivor")); // the message boxes' title
        QCOMPARE(window.ResultField()->textCursor().position(), 0);
        QCOMPARE(window.State().CurrentMoment.Hour, 1);
        QCOMPARE(window.State().CurrentMoment.Meridiem, std::string("PM"));
        QVERIFY(fx_->messages.errors.empty());
    }

    void datePicker_holdsTheYearsTheEngineComputes() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(3003, 3, 20));
        QCOMPARE(window.DatePicker()->date(), QDate(2999, 12, 31));
        window.DatePicker()->setDate(QDate(1800, 6, 1));
        QCOMPARE(window.DatePicker()->date(), QDate(1904, 1, 1));
    }

    void calculate_laysOutTheOptionsAsTheyStand() {
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 19)); // a Tuesday, year count 119
        window.Options().Lines = 2;
        window.Options().YearFormat = 0;
        window.Options().YearWord = 1;
        window.Options().SignDegrees = 0;
        window.Options().TimeFormat = 2;
        window.Options().DateFormat = 2;
        window.Calculate();
        QCOMPARE(Lines(window),
                 (QStringList{QStringLiteral("Anno Vix Sol in Taurus, Luna in Taurus"),
                              QStringLiteral("Dies Martis"), QStringLiteral(" ")}));
        QCOMPARE(window.Caption(), QStringLiteral("Nivor")); // the date text is blank
    }

    // Without astrolog/ below the current folder the program works in its
    // private folder: the engine writes there, and the calculation and the
    // output window read from there; nothing lands in the current folder.
    void privateWorkingFolder_isWhereEveryCommandReads() {
        std::filesystem::remove_all(fx_->work.Path() / "astrolog");
        const std::string runtime = fx_->work.File("runtime");
        std::filesystem::create_directory(runtime);
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
        WorkFolder folder = WorkFolder::Choose();
        QVERIFY(folder.IsPrivate());
        ProgramContext& context = fx_->NewContext();
        context.SetEnginePlace({folder.Path(), folder.EngineFolder()});
        MainWindow window(context);
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(Lines(window).at(0),
                 FromWin1252("An v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus Dies Mercurii"));
        QVERIFY(window.RunCommand([&] { window.ShowEngineOutput(); }));
        auto* output = window.findChild<EngineOutputWindow*>();
        QVERIFY(output != nullptr);
        QVERIFY(output->ListingText()->toPlainText().contains(QStringLiteral("Sun :  6Tau03")));
        QVERIFY(!std::filesystem::exists(fx_->work.Path() / "astrolog"));
        QVERIFY(fx_->messages.messages.empty());
        folder.Remove();
        QVERIFY(std::filesystem::is_empty(runtime));
    }

    void engineExitCode_isToldAndTheDateHasNoSigns() {
        fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
        fx_->exitCode.emplace("NIVOR_FAKE_EXIT", "3");
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.messages, std::vector<std::string>{"Astrolog return code 3"});
        // The engine's own reason follows the code.
        testing::ScopedEnv reason("NIVOR_FAKE_STDERR", "bad longitude '93X16'");
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.messages.back(),
                 std::string("Astrolog return code 3: bad longitude '93X16'"));
        QCOMPARE(Lines(window).at(0), QStringLiteral("An v10 Dies Mercurii"));
    }

    // A launcher others may write is ignored; the status bar says why.
    void untrustedLauncher_isIgnoredAndTheStatusBarSaysWhy() {
        std::filesystem::copy_file(testing::FakeEngineScript(), "astrolog.exe.pif");
        std::filesystem::permissions("astrolog.exe.pif", std::filesystem::perms(0777));
        MainWindow window(fx_->NewContext());
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("astrolog.exe.pif is ignored: others may write to it"));
        QVERIFY(Lines(window).at(0).contains(QStringLiteral("Taurus")));
    }

    void failingCalculate_keepsPleaseWaitAndTheCaption() {
        MainWindow window(fx_->NewContext());
        std::filesystem::remove_all("astrolog");
        testing::WriteFileBytes("astrolog", "not a folder"); // nothing can be locked or written
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0], std::string("Cannot lock astrolog: Not a directory"));
        QCOMPARE(window.ResultField()->toPlainText(), QStringLiteral("- Please wait -"));
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
    }

    void pickerChange_asksForCalculateAndCopyResultCopiesIt() {
        MainWindow window(fx_->NewContext());
        window.Calculate();
        const QString prompt = QStringLiteral("- Click Calculate Button to Compute -");
        window.TimePicker()->setTime(window.TimePicker()->time().addSecs(60));
        QCOMPARE(window.ResultField()->toPlainText(), prompt);
        window.Calculate();
        window.DatePicker()->setDate(window.DatePicker()->date().addDays(1));
        QCOMPARE(window.ResultField()->toPlainText(), prompt);
        Action(window, "copyResultAction")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), prompt);
    }

    void resultRewrites_dropTheSelectionAndKeepNoUndoHistory() {
        MainWindow window(fx_->NewContext());
        window.Calculate();
        window.SelectAll();
        window.Calculate();
        QVERIFY(!window.ResultField()->textCursor().hasSelection());
        QCOMPARE(window.ResultField()->textCursor().position(), 0);
        // A batch rewrites the field twice per record: no history may build up.
        QVERIFY(!window.ResultField()->document()->isUndoAvailable());
    }

    void copyResult_putsEveryLineOnTheClipboard() {
        MainWindow window(fx_->NewContext());
        window.Calculate();
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        window.findChild<QToolButton*>(QStringLiteral("ClipButton"))->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, window.ResultField()->toPlainText());
        QCOMPARE(copied.split(QLatin1Char('\n')).size(), 2);

        window.SelectAll();
        window.CopySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void now_setsBothPickersFromOneClockReading() {
        MainWindow window(fx_->NewContext());
        // Each reading is later than the one before, across midnight.
        std::vector<QDateTime> readings{QDateTime(QDate(2024, 3, 19), QTime(23, 59, 59, 999)),
                                        QDateTime(QDate(2024, 3, 20), QTime(0, 0, 0, 1))};
        std::size_t next = 0;
        window.SetClock([&] { return readings[std::min(next++, readings.size() - 1)]; });
        window.findChild<QToolButton*>(QStringLiteral("NowButton"))->click();
        QCOMPARE(next, std::size_t{1});
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 3, 19));
        QCOMPARE(window.TimePicker()->time(), QTime(23, 59, 59, 999));
        QCOMPARE(window.State().CurrentMoment.Day, 19);
        QVERIFY(window.ResultField()->toPlainText().contains(QStringLiteral("Dies Martis")));
    }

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
        window.SetClock([now] { return now; });
        window.UpdateClock();
        const DateTime date = 45433; // 21 May 2024
        const DateTime time =
            (now.time().hour() * 3600.0 + now.time().minute() * 60.0 + now.time().second()) /
            86400.0;
        QString expected = QStringLiteral("Current Date/Time ") +
                           FromWin1252(FormatDateTime("ddddd", date, window.Format()));
        if (withTime) {
            expected +=
                QLatin1Char(' ') + FromWin1252(FormatDateTime("tt", date + time, window.Format()));
        }
        QCOMPARE(window.StatusText()->text(), expected);
    }

    void errorBox_hasStopIconTitleAndFullStop() {
        SetApplicationTitle(QStringLiteral("Tuesday e.v."));
        MessageBoxes boxes;
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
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
        QCOMPARE(text, QStringLiteral("Cannot create file astrolog/input.txt."));
        QCOMPARE(icon, QMessageBox::Critical);
        SetApplicationTitle(QStringLiteral("Nivor"));
    }

    void about_isModalAndNamesTheProgram() {
        MainWindow window(fx_->NewContext());
        Action(window, "aboutAction")->trigger();
        QWidget* about = QApplication::activeModalWidget();
        QVERIFY(about != nullptr);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Nivor"));
        about->close();
    }

    // Every calculation hides the planetary hours window.
    void calculate_hidesThePlanetaryHoursWindow() {
        MainWindow window(fx_->NewContext());
        window.PlanetaryHoursView()->show();
        window.Calculate();
        QVERIFY(window.PlanetaryHoursView()->isHidden());
    }

    // The hints switch of the Options window reaches every window's hints.
    void hintsOff_stopsEveryHintUntilReset() {
        MainWindow main(fx_->NewContext());
        main.show();
        main.ShowOptions();
        OptionsWindow* options = main.OptionsView();
        struct Hinted {
            QWidget* widget;
            QString hint;
        };
        const Hinted hinted[] = {
            {Control<QToolButton>(&main, "CalcButton"),
             QStringLiteral("Calculate using displayed information")},
            {main.ResultField(), QStringLiteral("Thelemic date")},
            {Control<QPushButton>(options, "tryButton"), QStringLiteral("Recalulate ")},
            {Control<RadioGroup>(options, "YearWord"),
             QStringLiteral("Include \"Anno\" in Nivor date")},
            {Control<QCheckBox>(options, "Hints"), QStringLiteral("Show hints")},
        };
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }

        Control<QCheckBox>(options, "Hints")->click();
        QVERIFY(!main.Options().Hints);
        QTRY_VERIFY(!QToolTip::isVisible());
        for (const Hinted& h : hinted) {
            QVERIFY2(!ShowsHint(h.widget, h.hint), qPrintable(h.hint));
            QVERIFY(!QToolTip::isVisible());
        }

        Control<QPushButton>(options, "resetButton")->click(); // Reset to defaults
        QVERIFY(Control<QCheckBox>(options, "Hints")->isChecked());
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }
    }

private:
    std::unique_ptr<WindowFixture> fx_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_qtest.moc"
