#include "app/options_window.h"

#include "testing/window_fixture.h"
#include "testing/find_control.h"
#include "options/ini_file.h"
#include "qt/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace nivor;
using nivor::testing::WindowFixture;

namespace {

using nivor::testing::Control;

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

std::string Stored(const std::string& path, const char* key) {
    return IniFile(path).ReadString("nivor", key, "<missing>");
}

} // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    void creation_showsTheStoredValuesInTheirBounds() {
        testing::WriteFileBytes(fx_->settingsPath,
                                "[nivor]\r\nLines=9\r\nHouse System=-5\r\nFormat=0x0\r\n"
                                "Hints=0\r\nLongitude=\r\nTime Zone=-1\r\n");
        ProgramContext& context = fx_->NewContext();
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        QCOMPARE(Control<RadioGroup>(options, "Lines")->ItemIndex(), 2);
        // Below the first item: the option's default, as the calculation uses it.
        QCOMPARE(Control<RadioGroup>(options, "HouseSystem")->ItemIndex(), 0);
        QCOMPARE(Control<RadioGroup>(options, "YearFormat")->ItemIndex(), 0);
        QVERIFY(!Control<QCheckBox>(options, "Hints")->isChecked());
        QVERIFY(!ShowHints());
        QCOMPARE(Control<QLineEdit>(options, "Long")->text(), QString());
        QCOMPARE(Control<QLineEdit>(options, "Zone")->text(), QStringLiteral("-1"));
        QCOMPARE(context.Options().HouseSystem, 0);
        QVERIFY(options->isHidden());
    }

    void try_recalculatesWithUnsavedValuesAndCloseStoresThem() {
        ProgramContext& context = fx_->NewContext();
        std::vector<int> formatsCalculated;
        context.SetCalculateCommand(
            [&] { formatsCalculated.push_back(context.Options().YearFormat); });
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        options->show();
        ClickItem(options, "YearFormat", 0); // "IVv"
        Control<QPushButton>(options, "tryButton")->click();
        QCOMPARE(formatsCalculated, std::vector<int>{0});
        QVERIFY(options->isVisible());
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("<missing>"));

        Control<QPushButton>(options, "closeButton")->click();
        QVERIFY(!options->isVisible());
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("<missing>"));
        QVERIFY(fx_->messages.errors.empty());
    }

    void resetThenClose_storesInstallationDefaultsAndLeavesThePlace() {
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nFormat=1\r\nBasic=0\r\nLines=2\r\n"
                                                   "Longitude=10E00\r\nLatitude=50N00\r\n");
        ProgramContext& context = fx_->NewContext();
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        options->show();
        TypeInto(options, "Long", QStringLiteral("12E30"));
        Control<QPushButton>(options, "resetButton")->click();
        QCOMPARE(Control<RadioGroup>(options, "YearFormat")->ItemIndex(), 0);
        QCOMPARE(Control<RadioGroup>(options, "YearWord")->ItemIndex(), 1);
        QCOMPARE(Control<RadioGroup>(options, "Lines")->ItemIndex(), 1);
        QCOMPARE(Control<QLineEdit>(options, "Long")->text(), QStringLiteral("12E30"));

        options->close();
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        QCOMPARE(Stored(fx_->settingsPath, "Basic"), std::string("1"));
        QCOMPARE(Stored(fx_->settingsPath, "Lines"), std::string("1"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("10E00"));
        // The typed place counts for the rest of the run.
        QCOMPARE(context.Options().Long, std::string("12E30"));
    }

    void saveLatLong_writesOnlyThePlaceAtOnce() {
        OptionsWindow window(fx_->NewContext());
        OptionsWindow* options = &window;
        options->show();
        TypeInto(options, "Lat", QStringLiteral("51N30"));
        TypeInto(options, "Zone", QString());
        Control<QPushButton>(options, "savePlaceButton")->click();
        QCOMPARE(Stored(fx_->settingsPath, "Latitude"), std::string("51N30"));
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("93W21"));
        QCOMPARE(Stored(fx_->settingsPath, "Time Zone"), std::string());
        QCOMPARE(Stored(fx_->settingsPath, "DateFormat"), std::string("<missing>"));
        QVERIFY(options->isVisible());
    }

    void unwritableSettingsFile_keepsTheWindowOpen() {
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        OptionsWindow window(fx_->NewContext(path));
        window.show();
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(fx_->messages.errors,
                 std::vector<std::string>{"Unable to write to " + path +
                                          ": No such file or directory"});

        Control<QPushButton>(&window, "savePlaceButton")->click();
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});
    }

    // The first focus is on the first page's checked choice, never on a
    // command button; Esc closes the window, and closing saves.
    void opening_focusesTheCheckedChoiceAndEscapeSaves() {
        ProgramContext& context = fx_->NewContext();
        context.Options().DateFormat = 1; // "Long Format"
        OptionsWindow window(context);
        Control<QTabWidget>(&window, "pages")->setCurrentIndex(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->text(), QStringLiteral("Long Format"));
        QVERIFY(focused->isChecked());
        QCOMPARE(Control<QTabWidget>(&window, "pages")->currentIndex(), 0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "DateFormat", "?"),
                 std::string("1"));
    }

    void reopening_showsTheWindowWhereItWasLeft() {
        OptionsWindow window(fx_->NewContext());
        window.show();
        window.move(123, 45);
        QVERIFY(window.close());
        window.show();
        QCOMPARE(window.pos(), QPoint(123, 45));
    }

    // Windows share the program's one set of option values through the
    // context: a change made in one shows in the other.
    void twoWindows_seeTheSameOptionValues() {
        ProgramContext& context = fx_->NewContext();
        OptionsWindow first(context);
        OptionsWindow second(context);
        first.show();
        ClickItem(&first, "Lines", 2);
        TypeInto(&first, "Long", QStringLiteral("0W07"));
        QCOMPARE(context.Options().Lines, 2);
        second.show();
        QCOMPARE(Control<RadioGroup>(&second, "Lines")->ItemIndex(), 2);
        QCOMPARE(Control<QLineEdit>(&second, "Long")->text(), QStringLiteral("0W07"));
    }

private:
    std::unique_ptr<WindowFixture> fx_;
};

QTEST_MAIN(OptionsWindowTest)
#include "options_window_qtest.moc"
