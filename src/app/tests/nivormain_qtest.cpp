/*
 * Qt Test suite that drives the main window class TNivor through its settings file, menu actions,
 * calculation output, clipboard, clock and message boxes. Each test gets a new WindowFixture from
 * init, and cleanup drops it afterward, so the settings path, the recorded messages and the chart
 * and exitCode entries belong to that one test only. Tests build the window against the fixture's
 * settings path and message sink. They act through named child widgets and actions or public
 * slots, then check the widgets, the window's State and Options, or the INI file written when the
 * window closes.
 */
#include "app/message_boxes.h"
#include "app/nivormain.h"
#include "app/tests/nivor_fixture.h"
#include "app/win1252.h"
#include "platform/date_format.h"
#include "settings/ini_file.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <memory>

using namespace nivor;
using nivor::testing::WindowFixture;

namespace {

// Splits the result field's plain text on newlines, keeping empty parts. An empty field still
// yields one empty string, and a line holding only a space counts as a line.
QStringList Lines(const TNivor& window) {
    return window.TDate()->toPlainText().split(QLatin1Char('\n'));
}

// The height below the menu bar, taken from its size hint, is what the settings store as
// ClientHeight. With the defaults it is 150, and it must match the saved value.
int ClientHeight(TNivor& window) {
    return window.height() - window.menuBar()->sizeHint().height();
}

// Looks up an action by object name and returns null when no child action has that name.
QAction* Action(TNivor& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs each private slot as a test function, and init and cleanup run around every one of
// them.
class TNivorTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    // With no settings file, the window is 400 wide and 150 client-high at (10, 10), with both
    // bars shown. Closing it writes those values back under section nivor, with each bar stored as
    // the string 1.
    void firstStartWithoutSettings_usesDefaultsAndSavesThemBack() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        QCOMPARE(window.width(), 400);
        QCOMPARE(ClientHeight(window), 150);
        QCOMPARE(window.pos(), QPoint(10, 10));
        QVERIFY(!window.findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden());
        QVERIFY(!window.statusBar()->isHidden());
        QVERIFY(Action(window, "ToolBars1")->isChecked());
        QVERIFY(Action(window, "Statusbar2")->isChecked());
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
        QVERIFY(window.TDate()->toPlainText().isEmpty());

        QVERIFY(window.close());
        const IniFile ini(fx_->settingsPath);
        QCOMPARE(ini.ReadString("nivor", "Tool Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadString("nivor", "Status Bar", "?"), std::string("1"));
        QCOMPARE(ini.ReadInteger("nivor", "ClientHeight", 0), 150);
        QCOMPARE(ini.ReadInteger("nivor", "ClientWidth", 0), 400);
        QCOMPARE(ini.ReadInteger("nivor", "Top", 0), 10);
        QCOMPARE(ini.ReadInteger("nivor", "Left", 0), 10);
    }

    // The stored section and key are written as NIVOR and TOOL BAR but read back as nivor and Tool
    // Bar, so lookup must ignore case. Left maps to x and Top to y, giving (30, 40). Status Bar is
    // absent, so it stays shown.
    void storedWindowSettings_areApplied() {
        testing::WriteFileBytes(fx_->settingsPath, "[NIVOR]\r\nTOOL BAR=0\r\nClientWidth=520\r\n"
                                                   "ClientHeight=200\r\nTop=40\r\nLeft=30\r\n");
        TNivor window(fx_->settingsPath, &fx_->messages);
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("Toolbar"))->isHidden());
        QVERIFY(!Action(window, "ToolBars1")->isChecked());
        QVERIFY(Action(window, "Statusbar2")->isChecked());
        QCOMPARE(window.width(), 520);
        QCOMPARE(ClientHeight(window), 200);
        QCOMPARE(window.pos(), QPoint(30, 40));

        QVERIFY(window.close());
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "Tool Bar", "?"), std::string("0"));
    }

    // Triggering the action and calling ToolBars1Click both toggle the tool bar. One trigger hides
    // it and two direct calls leave it hidden again, so the saved value is 0, like the status
    // bar's.
    void viewItems_flipBarsAndTheirStoredValues() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("Toolbar"));
        Action(window, "ToolBars1")->trigger();
        QVERIFY(toolbar->isHidden());
        Action(window, "Statusbar2")->trigger();
        QVERIFY(window.statusBar()->isHidden());
        window.ToolBars1Click();
        QVERIFY(!toolbar->isHidden());
        window.ToolBars1Click();

        QVERIFY(window.close());
        const IniFile ini(fx_->settingsPath);
        QCOMPARE(ini.ReadString("nivor", "Tool Bar", "?"), std::string("0"));
        QCOMPARE(ini.ReadString("nivor", "Status Bar", "?"), std::string("0"));
    }

    // The folder in this path does not exist, so saving on close fails. close returns false, the
    // shown window stays visible, Closed is never emitted, and exactly one error naming the path
    // is recorded.
    void unwritableSettingsFile_keepsTheWindowOpen() {
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        TNivor window(path, &fx_->messages);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &TNivor::Closed);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0], "Unable to write to " + path);
    }

    // The calculation starts only once the window is shown, so QTRY_VERIFY polls until the text
    // begins with An. Line two and the caption both equal the Civil part of LastThelemicDate
    // decoded from Windows-1252. The hour 13 is held as 1 with meridiem PM, and the cursor ends at
    // the start.
    void startup_calculatesOnceShown() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.GDate()->setDate(QDate(2024, 3, 20)); // a Wednesday, year count 120
        window.Time()->setTime(QTime(13, 5, 42));
        window.show();
        QTRY_VERIFY(window.TDate()->toPlainText().startsWith(QStringLiteral("An ")));
        // The fresh-start options: "An", "iv5", degrees, two lines.
        const QStringList lines = Lines(window);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0],
                 QString::fromUtf8("An v10 Sol 6° Taurus, Luna 17° Taurus Dies Mercurii"));
        const TThelemicDate& parts = window.State().LastThelemicDate;
        QCOMPARE(lines[1], FromWin1252(parts.Civil));
        QVERIFY(lines[1].contains(QStringLiteral(" e.v. ")));
        QCOMPARE(window.Caption(), FromWin1252(parts.Civil));
        QCOMPARE(ApplicationTitle(), window.Caption());
        QCOMPARE(window.TDate()->textCursor().position(), 0);
        QCOMPARE(window.State().CurrentMoment.Hour, 1);
        QCOMPARE(window.State().CurrentMoment.Meridiem, std::string("PM"));
        QVERIFY(fx_->messages.errors.empty());
    }

    // Options are edited in place and read by the next Calculate without reopening the window.
    // With these values, the third line and the caption both come out as a single space.
    void calculate_laysOutTheOptionsAsTheyStand() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.GDate()->setDate(QDate(2024, 3, 19)); // a Tuesday, year count 119
        window.Options().OLines = 2;
        window.Options().OFormat = 0;
        window.Options().OBasic = 1;
        window.Options().OAspect = 0;
        window.Options().OTimeFormat = 2;
        window.Options().ODateFormat = 2;
        window.Calculate();
        QCOMPARE(Lines(window),
                 (QStringList{QStringLiteral("Anno Vix Sol in Taurus, Luna in Taurus"),
                              QStringLiteral("Dies Martis"), QStringLiteral(" ")}));
        QCOMPARE(window.Caption(), QStringLiteral(" "));
    }

    // With the chart entry empty and the exit-code entry at 3, the code is reported through the
    // plain message list, not as an error. The first line keeps only the year and weekday parts.
    void engineExitCode_isToldAndTheDateHasNoSigns() {
        fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
        fx_->exitCode.emplace("NIVOR_FAKE_EXIT", "3");
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.GDate()->setDate(QDate(2024, 3, 20));
        QVERIFY(window.RunCommand([&] { window.Button1Click(); }));
        QCOMPARE(fx_->messages.messages, std::vector<std::string>{"Astrolog return code 3"});
        QCOMPARE(Lines(window).at(0), QStringLiteral("An v10 Dies Mercurii"));
    }

    // A regular file named astrolog in the working directory blocks creating a file inside it.
    // RunCommand returns false, and one error beginning Cannot create file is recorded. The wait
    // text set before the failure and the default caption are left in place.
    void failingCalculate_keepsPleaseWaitAndTheCaption() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        std::filesystem::remove_all("astrolog");
        testing::WriteFileBytes("astrolog", "not a folder"); // the switch file cannot be written
        QVERIFY(!window.RunCommand([&] { window.Button1Click(); }));
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QVERIFY(fx_->messages.errors[0].find("Cannot create file") == 0);
        QCOMPARE(window.TDate()->toPlainText(), QStringLiteral("- Please wait -"));
        QCOMPARE(window.Caption(), QStringLiteral("Nivor"));
    }

    // Changing either picker after a calculation replaces the result with the prompt. The copy
    // action then copies that prompt exactly as shown.
    void pickerChange_asksForCalculateAndCopyResultCopiesIt() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.Calculate();
        const QString prompt = QStringLiteral("- Click Calculate Button to Compute -");
        window.Time()->setTime(window.Time()->time().addSecs(60));
        QCOMPARE(window.TDate()->toPlainText(), prompt);
        window.Calculate();
        window.GDate()->setDate(window.GDate()->date().addDays(1));
        QCOMPARE(window.TDate()->toPlainText(), prompt);
        Action(window, "Copytoclipboad1")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), prompt);
    }

    void resultRewrites_dropTheSelectionAndKeepNoUndoHistory() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.Calculate();
        window.Selectall2Click();
        window.Calculate();
        // A rewrite must clear an earlier select-all and put the cursor back at 0.
        QVERIFY(!window.TDate()->textCursor().hasSelection());
        QCOMPARE(window.TDate()->textCursor().position(), 0);
        // A batch rewrites the field twice per record: no history may build up.
        QVERIFY(!window.TDate()->document()->isUndoAvailable());
    }

    // The clipboard button copies the whole text, both lines, whatever is selected. Seeding old
    // text first shows the clipboard really changed. Select all followed by Copy2Click must give
    // the same string.
    void copyResult_putsEveryLineOnTheClipboard() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        window.Calculate();
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        window.findChild<QToolButton*>(QStringLiteral("ClipButton"))->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, window.TDate()->toPlainText());
        QCOMPARE(copied.split(QLatin1Char('\n')).size(), 2);

        window.Selectall2Click();
        window.Copy2Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // Both pickers must come from a single clock reading. Reading twice here would pair 19 March
    // with the next reading's time just past midnight.
    void now_setsBothPickersFromOneClockReading() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        // Each reading is later than the one before, across midnight.
        std::vector<QDateTime> readings{QDateTime(QDate(2024, 3, 19), QTime(23, 59, 59, 999)),
                                        QDateTime(QDate(2024, 3, 20), QTime(0, 0, 0, 1))};
        std::size_t next = 0;
        // The fake clock saturates at its last reading. After the click, next is 1, which proves
        // the clock was read exactly once per click.
        window.SetClock([&] { return readings[std::min(next++, readings.size() - 1)]; });
        window.findChild<QToolButton*>(QStringLiteral("NowButton"))->click();
        QCOMPARE(next, std::size_t{1});
        QCOMPARE(window.GDate()->date(), QDate(2024, 3, 19));
        QCOMPARE(window.Time()->time(), QTime(23, 59, 59, 999));
        QCOMPARE(window.State().CurrentMoment.Day, 19);
        QVERIFY(window.TDate()->toPlainText().contains(QStringLiteral("Dies Martis")));
    }

    // Milliseconds are ignored. At 00:00:00.400 the status shows no time, while 00:00:01 and
    // 15:07:09 both show one.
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
        TNivor window(fx_->settingsPath, &fx_->messages);
        QVERIFY(window.StatusText()->text().isEmpty());
        window.SetClock([now] { return now; });
        window.Timer1Timer();
        const DateTime date = 45433; // 21 May 2024
        // The fraction of a day comes from whole seconds. 15:07:09 gives (54000 + 420 + 9) / 86400
        // = 54429 / 86400 ≈ 0.62997.
        const DateTime time =
            (now.time().hour() * 3600.0 + now.time().minute() * 60.0 + now.time().second()) /
            86400.0;
        // The expected text is built with the window's own format settings, so the check holds
        // whatever ddddd and tt produce there.
        QString expected = QStringLiteral("Current Date/Time ") +
                           FromWin1252(FormatDateTime("ddddd", date, window.Format()));
        if (withTime) {
            expected +=
                QLatin1Char(' ') + FromWin1252(FormatDateTime("tt", date + time, window.Format()));
        }
        QCOMPARE(window.StatusText()->text(), expected);
    }

    // The application title becomes the box caption, and the shown text gains a full stop. The
    // title is reset to Nivor at the end so later tests see the default caption.
    void errorBox_hasStopIconTitleAndFullStop() {
        SetApplicationTitle(QStringLiteral("Tuesday e.v."));
        MessageBoxes boxes;
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // ShowError blocks in a modal box. This zero-delay timer fires inside that box's event
        // loop, reads its title, text and icon, then accepts it so ShowError returns.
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

    // The About window is the active modal widget once trigger has returned, so the test reaches
    // it without blocking and closes it itself.
    void about_isModalAndNamesTheProgram() {
        TNivor window(fx_->settingsPath, &fx_->messages);
        Action(window, "About1")->trigger();
        QWidget* about = QApplication::activeModalWidget();
        QVERIFY(about != nullptr);
        QCOMPARE(about->windowTitle(), QStringLiteral("About Nivor"));
        about->close();
    }

private:
    std::unique_ptr<WindowFixture> fx_;
};

// QTEST_MAIN supplies main with an application object. The moc include is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TNivorTest)
#include "nivormain_qtest.moc"
