#include "app/main_window.h"
#include "app/message_boxes.h"
#include "calc/tests/window_fixture.h"
#include "hours/planetary_hours_window.h"
#include "platform/date_format.h"
#include "settings/ini_file.h"
#include "settings/options_window.h"
#include "widgets/radio_group.h"
#include "widgets/win1252.h"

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
#include <QPushButton>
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

template <typename T> T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

// Whether the widget shows `hint` when the pointer rests on it.
bool ShowsHint(QWidget* widget, const QString& hint) {
    const QPoint pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() && QToolTip::text() == hint;
}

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

    void unwritableSettingsFile_keepsTheWindowOpen() {
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        MainWindow window(fx_->NewContext(path));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy closed(&window, &MainWindow::Closed);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0], "Unable to write to " + path);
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

    void engineExitCode_isToldAndTheDateHasNoSigns() {
        fx_->chart.emplace("NIVOR_FAKE_CHART", std::nullopt);
        fx_->exitCode.emplace("NIVOR_FAKE_EXIT", "3");
        MainWindow window(fx_->NewContext());
        window.DatePicker()->setDate(QDate(2024, 3, 20));
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.messages, std::vector<std::string>{"Astrolog return code 3"});
        QCOMPARE(Lines(window).at(0), QStringLiteral("An v10 Dies Mercurii"));
    }

    void failingCalculate_keepsPleaseWaitAndTheCaption() {
        MainWindow window(fx_->NewContext());
        std::filesystem::remove_all("astrolog");
        testing::WriteFileBytes("astrolog", "not a folder"); // the switch file cannot be written
        QVERIFY(!window.RunCommand([&] { window.Calculate(); }));
        QCOMPARE(fx_->messages.errors.size(), std::size_t{1});
        QVERIFY(fx_->messages.errors[0].find("Cannot create file") == 0);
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
