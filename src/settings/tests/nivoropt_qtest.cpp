#include "settings/nivoropt.h"

#include "app/nivormain.h"
#include "app/radio_group.h"
#include "app/tests/nivor_fixture.h"
#include "settings/ini_file.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace nivor;
using nivor::testing::WindowFixture;

namespace {

template <typename T> T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

// Checks an item of a radio group as a click would.
void ClickItem(QWidget* window, const char* group, int item) {
    auto* radios = Control<RadioGroup>(window, group);
    radios->findChildren<QAbstractButton*>().at(item)->click();
}

void TypeInto(QWidget* window, const char* field, const QString& text) {
    auto* edit = Control<QLineEdit>(window, field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Whether the widget shows `hint` when the pointer rests on it.
bool ShowsHint(QWidget* widget, const QString& hint) {
    const QPoint pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() && QToolTip::text() == hint;
}

std::string Stored(const std::string& path, const char* key) {
    return IniFile(path).ReadString("nivor", key, "<missing>");
}

} // namespace

class TfOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    void creation_showsTheStoredValuesInTheirBounds() {
        testing::WriteFileBytes(fx_->settingsPath,
                                "[nivor]\r\nLines=9\r\nHouse System=-5\r\nFormat=0x0\r\n"
                                "Hints=0\r\nLongitude=\r\nTime Zone=-1\r\n");
        TNivor main(fx_->settingsPath, &fx_->messages);
        TfOptions* options = main.FOptions();
        QCOMPARE(Control<RadioGroup>(options, "OLines")->ItemIndex(), 2);
        QCOMPARE(Control<RadioGroup>(options, "OHouseSystem")->ItemIndex(), -1);
        QCOMPARE(Control<RadioGroup>(options, "OFormat")->ItemIndex(), 0);
        QVERIFY(!Control<QCheckBox>(options, "OHints")->isChecked());
        QVERIFY(!ShowHints());
        QCOMPARE(Control<QLineEdit>(options, "Long")->text(), QString());
        QCOMPARE(Control<QLineEdit>(options, "Zone")->text(), QStringLiteral("-1"));
        QCOMPARE(main.Options().OHouseSystem, -1);
        QVERIFY(options->isHidden());
    }

    void try_recalculatesWithUnsavedValuesAndCloseStoresThem() {
        TNivor main(fx_->settingsPath, &fx_->messages);
        main.GDate()->setDate(QDate(2024, 3, 20)); // year count 120
        main.Options1Click();
        TfOptions* options = main.FOptions();
        QVERIFY(options->isVisible());
        ClickItem(options, "OFormat", 0); // "IVv"
        Control<QPushButton>(options, "Button1")->click();
        QVERIFY(main.TDate()->toPlainText().startsWith(QStringLiteral("An Vx Sol")));
        QVERIFY(options->isVisible());
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("<missing>"));

        Control<QPushButton>(options, "Button4")->click();
        QVERIFY(!options->isVisible());
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("<missing>"));
        QVERIFY(fx_->messages.errors.empty());
    }

    void resetThenClose_storesInstallationDefaultsAndLeavesThePlace() {
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nFormat=1\r\nBasic=0\r\nLines=2\r\n"
                                                   "Longitude=10E00\r\nLatitude=50N00\r\n");
        TNivor main(fx_->settingsPath, &fx_->messages);
        main.FormattingOptions1Click();
        TfOptions* options = main.FOptions();
        TypeInto(options, "Long", QStringLiteral("12E30"));
        Control<QPushButton>(options, "Button2")->click();
        QCOMPARE(Control<RadioGroup>(options, "OFormat")->ItemIndex(), 0);
        QCOMPARE(Control<RadioGroup>(options, "OBasic")->ItemIndex(), 1);
        QCOMPARE(Control<RadioGroup>(options, "OLines")->ItemIndex(), 1);
        QCOMPARE(Control<QLineEdit>(options, "Long")->text(), QStringLiteral("12E30"));

        options->close();
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        QCOMPARE(Stored(fx_->settingsPath, "Basic"), std::string("1"));
        QCOMPARE(Stored(fx_->settingsPath, "Lines"), std::string("1"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("10E00"));
        // The typed place counts for the rest of the run.
        QCOMPARE(main.Options().Long, std::string("12E30"));
    }

    void saveLatLong_writesOnlyThePlaceAtOnce() {
        TNivor main(fx_->settingsPath, &fx_->messages);
        main.Options1Click();
        TfOptions* options = main.FOptions();
        TypeInto(options, "Lat", QStringLiteral("51N30"));
        TypeInto(options, "Zone", QString());
        Control<QPushButton>(options, "Button3")->click();
        QCOMPARE(Stored(fx_->settingsPath, "Latitude"), std::string("51N30"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("93W21"));
        QCOMPARE(Stored(fx_->settingsPath, "Time Zone"), std::string());
        QCOMPARE(Stored(fx_->settingsPath, "DateFormat"), std::string("<missing>"));
        QVERIFY(options->isVisible());
    }

    void hintsOff_stopsEveryHintUntilReset() {
        TNivor main(fx_->settingsPath, &fx_->messages);
        main.show();
        main.Options1Click();
        TfOptions* options = main.FOptions();
        struct Hinted {
            QWidget* widget;
            QString hint;
        };
        const Hinted hinted[] = {
            {Control<QToolButton>(&main, "CalcButton"),
             QStringLiteral("Calculate using displayed information")},
            {main.TDate(), QStringLiteral("Thelemic date")},
            {Control<QPushButton>(options, "Button1"), QStringLiteral("Recalulate ")},
            {Control<RadioGroup>(options, "OBasic"),
             QStringLiteral("Include \"Anno\" in Nivor date")},
            {Control<QCheckBox>(options, "OHints"), QStringLiteral("Show hints")},
        };
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }

        Control<QCheckBox>(options, "OHints")->click();
        QVERIFY(!main.Options().OHints);
        QTRY_VERIFY(!QToolTip::isVisible());
        for (const Hinted& h : hinted) {
            QVERIFY2(!ShowsHint(h.widget, h.hint), qPrintable(h.hint));
            QVERIFY(!QToolTip::isVisible());
        }

        Control<QPushButton>(options, "Button2")->click(); // Reset to defaults
        QVERIFY(Control<QCheckBox>(options, "OHints")->isChecked());
        for (const Hinted& h : hinted) {
            QVERIFY2(ShowsHint(h.widget, h.hint), qPrintable(h.hint));
        }
    }

    void unwritableSettingsFile_keepsTheWindowOpen() {
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        TNivor main(path, &fx_->messages);
        main.Options1Click();
        QVERIFY(!main.FOptions()->close());
        QVERIFY(main.FOptions()->isVisible());
        QCOMPARE(fx_->messages.errors, std::vector<std::string>{"Unable to write to " + path});

        Control<QPushButton>(main.FOptions(), "Button3")->click();
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});
    }

    void reopening_showsTheWindowWhereItWasLeft() {
        TNivor main(fx_->settingsPath, &fx_->messages);
        main.Options1Click();
        TfOptions* options = main.FOptions();
        options->move(123, 45);
        QVERIFY(options->close());
        main.Options1Click();
        QCOMPARE(options->pos(), QPoint(123, 45));
    }

private:
    std::unique_ptr<WindowFixture> fx_;
};

QTEST_MAIN(TfOptionsTest)
#include "nivoropt_qtest.moc"
