/*
 * Qt Test suite that drives OptionsWindow the way a user would, with clicks on radio items, typed
 * fields, buttons and keys, and then checks three things: the widgets, the option values held by
 * the ProgramContext, and the INI settings file read back through IniFile. init() builds a fresh
 * WindowFixture before each test and cleanup() drops it, so nothing a test writes to the settings
 * file reaches the next test. Inside one test, each further NewContext() call builds a context
 * over the same settingsPath and so stands for a later program start. The helpers in the anonymous
 * namespace wrap the control lookups, and Stored reads one key straight from disk.
 */
#include "app/options_window.h"

#include "testing/window_fixture.h"
#include "testing/find_control.h"
#include "options/ini_file.h"
#include "qt/qt_zone_rules.h"
#include "views/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <memory>

using namespace nivor;
using nivor::testing::WindowFixture;

namespace {

using nivor::testing::Control;

// Checks an item of a radio group as a click would.
void ClickItem(QWidget* window, const char* group, int item) {
    // Control looks the group up by name inside window; findChildren returns its buttons, and
    // at(item) picks one by position, counting from 0, so item must be below the number of
    // buttons.
    auto* radios = Control<RadioGroup>(window, group);
    // click() runs the button's own toggle and signals, so the window reacts as it would to the
    // mouse, not as to a value set in code.
    radios->findChildren<QAbstractButton*>().at(item)->click();
}

// Replaces the whole text of a line edit with key events: selecting everything and pressing
// Backspace empties it, then each character is typed as its own key. The edit therefore sees every
// intermediate text, and an empty text leaves the field empty, as the "empty zone" row needs.
void TypeInto(QWidget* window, const char* field, const QString& text) {
    auto* edit = Control<QLineEdit>(window, field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Reads a key of the [nivor] section from the file on disk. The "<missing>" default lets a test
// tell a key that was never written from one that was written empty.
std::string Stored(const std::string& path, const char* key) {
    return IniFile(path).ReadString("nivor", key, "<missing>");
}

} // namespace

class OptionsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A new fixture per test gives each test its own settings path and its own record of messages
    // and errors.
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    void creation_showsTheStoredValuesInTheirBounds() {
        // Each key holds a value outside what its control offers: too large, negative, hex text or
        // empty. The lines end in CRLF, as the settings file is written.
        testing::WriteFileBytes(fx_->settingsPath,
                                "[nivor]\r\nLines=9\r\nHouse System=-5\r\nFormat=0x0\r\n"
                                "Hints=0\r\nLongitude=\r\nTime Zone=-1\r\nBasic=-1\r\n"
                                "DateFormat=-3\r\n");
        ProgramContext& context = fx_->NewContext();
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        // Lines=9 lies above the group's range and shows as item 2.
        QCOMPARE(Control<RadioGroup>(options, "Lines")->ItemIndex(), 2);
        // Below the first item: what the calculation gives such a value (no
        // word before the year, no date), or the default where that would be
        // a broken result (a house system the engine refuses).
        QCOMPARE(Control<RadioGroup>(options, "HouseSystem")->ItemIndex(), 0);
        QCOMPARE(Control<RadioGroup>(options, "YearWord")->ItemIndex(), 2);
        QCOMPARE(Control<RadioGroup>(options, "DateFormat")->ItemIndex(), 2);
        QCOMPARE(Control<RadioGroup>(options, "YearFormat")->ItemIndex(), 0);
        // Hints=0 both clears the box and turns hints off program-wide, as the next line checks
        // through ShowHints().
        QVERIFY(!Control<QCheckBox>(options, "Hints")->isChecked());
        QVERIFY(!ShowHints());
        QCOMPARE(Control<QLineEdit>(options, "Longitude")->text(), QString());
        // The zone is kept as the text read, "-1", and is not turned into a number.
        QCOMPARE(Control<QLineEdit>(options, "Zone")->text(), QStringLiteral("-1"));
        // The context's own value agrees with the radio group's item 0, so the refused -5 does not
        // reach the calculation.
        QCOMPARE(context.Options().HouseSystem, HouseSystem::Placidus);
        // Building the window does not show it; the tests that need it visible call show().
        QVERIFY(options->isHidden());
    }

    void try_recalculatesWithUnsavedValuesAndCloseStoresThem() {
        ProgramContext& context = fx_->NewContext();
        std::vector<YearFormat> formatsCalculated;
        // The command records the YearFormat the context holds at the moment it runs, so the
        // vector shows what each Try passed to the calculation.
        context.SetCalculateCommand(
            [&] { formatsCalculated.push_back(context.Options().YearFormat); });
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        options->show();
        ClickItem(options, "YearFormat", 0); // "IVv"
        Control<QPushButton>(options, "tryButton")->click();
        // Exactly one calculation ran, with the value clicked but not yet saved.
        QCOMPARE(formatsCalculated, std::vector<YearFormat>{YearFormat::AllRoman});
        QVERIFY(options->isVisible());
        // Try leaves the file untouched; the key is still absent.
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("<missing>"));

        Control<QPushButton>(options, "closeButton")->click();
        QVERIFY(!options->isVisible());
        // Item 0 of YearFormat is written as Format=0 when the window closes.
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        // Close stores the options only; the place is stored by "Save lat/long".
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("<missing>"));
        // The whole sequence raised no error.
        QVERIFY(fx_->messages.errors.empty());
    }

    void resetThenClose_storesInstallationDefaultsNotTheTypedPlace() {
        // Non-default values and a stored place, so that the reset and the place rule can both be
        // seen.
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nFormat=1\r\nBasic=0\r\nLines=2\r\n"
                                                   "Longitude=10E00\r\nLatitude=50N00\r\n");
        ProgramContext& context = fx_->NewContext();
        OptionsWindow window(context);
        OptionsWindow* options = &window;
        options->show();
        // The place is typed before Reset, to show that Reset leaves the place fields alone.
        TypeInto(options, "Longitude", QStringLiteral("12E30"));
        Control<QPushButton>(options, "resetButton")->click();
        // After Reset the groups show the installation defaults: items 0, 1 and 1.
        QCOMPARE(Control<RadioGroup>(options, "YearFormat")->ItemIndex(), 0);
        QCOMPARE(Control<RadioGroup>(options, "YearWord")->ItemIndex(), 1);
        QCOMPARE(Control<RadioGroup>(options, "Lines")->ItemIndex(), 1);
        QCOMPARE(Control<QLineEdit>(options, "Longitude")->text(), QStringLiteral("12E30"));

        // close() from the window system saves just as the Close button does.
        options->close();
        QCOMPARE(Stored(fx_->settingsPath, "Format"), std::string("0"));
        QCOMPARE(Stored(fx_->settingsPath, "Basic"), std::string("1"));
        QCOMPARE(Stored(fx_->settingsPath, "Lines"), std::string("1"));
        // The place typed is used for the session; the stored one stays.
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("10E00"));
        // The typed longitude still reaches the context's options for this session.
        QCOMPARE(context.Options().Longitude, std::string("12E30"));
    }

    // Close (and Try) use the typed place for this session; only "Save
    // lat/long" keeps it for the next start. A place Nivor cannot read, which
    // Close leaves unsaved, never reaches the next start.
    void closing_usesTheTypedPlaceForTheSessionOnly() {
        // The file holds the zone -1 and the place 13E22 / 52N30, which a later start should read
        // back.
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nTime Zone=-1\r\n"
                                                   "Longitude=13E22\r\nLatitude=52N30\r\n");
        {
            ProgramContext& context = fx_->NewContext();
            OptionsWindow window(context);
            window.show();
            TypeInto(&window, "Zone", QStringLiteral("5"));
            // "13X22" is a longitude Nivor cannot read; Close does not refuse it.
            TypeInto(&window, "Longitude", QStringLiteral("13X22"));
            TypeInto(&window, "Latitude", QStringLiteral("40N42"));
            // close() returns true: an unreadable place stops neither the window from closing nor
            // the session from using the text.
            QVERIFY(window.close());
            QCOMPARE(context.Options().Longitude, std::string("13X22"));
            // StoredPlace still reports the longitude from the file, not the typed one.
            QCOMPARE(context.Settings().StoredPlace().Longitude, std::string("13E22"));
        }
        {
            ProgramContext& next = fx_->NewContext(); // the next start
            OptionsWindow window(next);
            // None of the first session's typed values reached the file: zone, longitude and
            // latitude are as first written.
            QCOMPARE(next.Options().Zone, std::string("-1"));
            QCOMPARE(next.Options().Longitude, std::string("13E22"));
            QCOMPARE(next.Options().Latitude, std::string("52N30"));
            QCOMPARE(Control<QPushButton>(&window, "savePlaceButton")->text(),
                     QStringLiteral("Save lat/long"));
            window.show();
            TypeInto(&window, "Zone", QStringLiteral("5"));
            TypeInto(&window, "Longitude", QStringLiteral("74W00"));
            TypeInto(&window, "Latitude", QStringLiteral("40N42"));
            // With readable values, "Save lat/long" writes the zone, longitude and latitude
            // together.
            Control<QPushButton>(&window, "savePlaceButton")->click();
            QVERIFY(fx_->messages.errors.empty());
            QCOMPARE(next.Settings().StoredPlace().Longitude, std::string("74W00"));
        }
        // A third start reads back all three values that the save wrote.
        ProgramContext& third = fx_->NewContext();
        OptionsWindow window(third);
        QCOMPARE(third.Options().Zone, std::string("5"));
        QCOMPARE(third.Options().Longitude, std::string("74W00"));
        QCOMPARE(third.Options().Latitude, std::string("40N42"));
    }

    // "Save lat/long" keeps only a place Nivor can read, and says which forms
    // it takes; the stored place stays as it was.
    void saveLatLong_refusesAPlaceNivorCannotRead_data() {
        // Each row names the field to type into, the text typed, and the exact single error that
        // "Save lat/long" must record.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("longitude") << "Longitude"
                                   << "13X22"
                                   << "Longitude '13X22' is not a longitude: write 13E22, 13:22E "
                                      "or 13.37E";
        QTest::newRow("latitude") << "Latitude"
                                  << "95N00"
                                  << "Latitude '95N00' is not a latitude: write 52N30, 52:30N or "
                                     "52.5N";
        QTest::newRow("zone") << "Zone"
                              << "six"
                              << "Time zone 'six' is not a time zone: write hours west of "
                                 "Greenwich (6, -1, -5:30), a zone name (America/Chicago) or a "
                                 "zone abbreviation (CST, CET)";
        // An empty zone counts as unreadable, with the same message as any other bad zone.
        QTest::newRow("empty zone") << "Zone"
                                    << ""
                                    << "Time zone '' is not a time zone: write hours west of "
                                       "Greenwich (6, -1, -5:30), a zone name (America/Chicago) "
                                       "or a zone abbreviation (CST, CET)";
    }
    void saveLatLong_refusesAPlaceNivorCannotRead() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Only Longitude is in the file, so a missing Latitude afterwards proves that nothing at
        // all was written.
        testing::WriteFileBytes(fx_->settingsPath, "[nivor]\r\nLongitude=13E22\r\n");
        OptionsWindow window(fx_->NewContext());
        window.show();
        // The field name from the data column serves as the control's object name.
        TypeInto(&window, field.toLatin1().constData(), text);
        Control<QPushButton>(&window, "savePlaceButton")->click();
        // Exactly one error is recorded, with that text.
        QCOMPARE(fx_->messages.errors, std::vector<std::string>{message.toStdString()});
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("13E22"));
        QCOMPARE(Stored(fx_->settingsPath, "Latitude"), std::string("<missing>"));
        // A refused save leaves the window open, so the user can correct the field.
        QVERIFY(window.isVisible());
    }

    // Choosing a zone name offers its principal city in one step; a place far
    // from the zone is warned of, not refused.
    void zoneName_offersItsCityAndWarnsOfAFarPlace() {
        // Declared before the window, so the zone rules outlive it.
        const QtZoneRules rules;
        ProgramContext& context = fx_->NewContext();
        context.SetZoneRules(&rules);
        OptionsWindow window(context);
        window.show();
        // 93W21 is far from Berlin, which brings up the warning.
        TypeInto(&window, "Longitude", QStringLiteral("93W21"));
        TypeInto(&window, "Zone", QStringLiteral("Europe/Berlin"));
        auto* useCity = Control<QPushButton>(&window, "useCityButton");
        // findChild is used, not Control, because the warning is a plain QLabel.
        auto* warning = window.findChild<QLabel*>(QStringLiteral("farWarning"));
        QVERIFY(!useCity->isHidden());
        QCOMPARE(useCity->text(), QStringLiteral("Use Berlin: 13E22 52N30"));
        QVERIFY(!warning->isHidden());
        QVERIFY(warning->text().startsWith(QStringLiteral("93W21 is far from the zone Europe/Berlin")));
        // One click takes the city's place into the context, keeps the zone name, and hides both
        // the offer and the warning.
        useCity->click();
        QCOMPARE(context.Options().Longitude, std::string("13E22"));
        QCOMPARE(context.Options().Latitude, std::string("52N30"));
        QCOMPARE(context.Options().Zone, std::string("Europe/Berlin"));
        QVERIFY(useCity->isHidden());
        QVERIFY(warning->isHidden());
    }

    // Tab into a radio group lands on its checked item; the buttons stand in a
    // row below the pages, and Tab follows them as they are seen.
    void tab_followsWhatIsSeen() {
        ProgramContext& context = fx_->NewContext();
        // Both values are set in the context before the window is built, so the window starts from
        // them.
        context.Options().DateFormat = DateFormat::Long; // "Long Format"
        context.Options().Lines = LineCount::Three;      // "Three Lines"
        OptionsWindow window(context);
        window.show();
        // The window must be active before focusWidget() reports the control that received the
        // first focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->text(), QStringLiteral("Long Format"));
        // One Tab leaves the date group for the next group's checked item, not for another button
        // in the same group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->text(), QStringLiteral("Two Lines")); // the stored choice

        QList<QPushButton*> row{Control<QPushButton>(&window, "resetButton"),
                                Control<QPushButton>(&window, "tryButton"),
                                Control<QPushButton>(&window, "closeButton")};
        const auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pages"));
        // Sorted by screen x, so the order is the one seen rather than the order of creation.
        std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QPushButton* b : row) {
            // All three share one top edge, so they form one row.
            QCOMPARE(b->mapToGlobal(QPoint()).y(), row[0]->mapToGlobal(QPoint()).y());
            // Each button's top lies at or below the bottom edge of the tab pages.
            QVERIFY(b->mapToGlobal(QPoint()).y() >=
                    pages->mapToGlobal(QPoint(0, pages->height())).y());
        }
        // Tab from the leftmost button must reach the next one to its right, then the one after
        // that.
        row[0]->setFocus();
        QTest::keyClick(row[0], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row[1]));
        QTest::keyClick(row[1], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(row[2]));
        // The labels say what they choose; the stored keys stay as they were.
        QCOMPARE(Control<RadioGroup>(&window, "SignDegrees")->title(),
                 QStringLiteral("Degrees in the signs"));
        QCOMPARE(Control<RadioGroup>(&window, "YearWord")->title(), QStringLiteral("Year word"));
        QCOMPARE(Control<RadioGroup>(&window, "Zodiac")->ItemText(1), QStringLiteral("Sidereal"));
    }

    // A city typed by name gives its place and zone, from the tz table alone.
    void citySearch_takesTheCitysPlaceAndZone() {
        OptionsWindow window(fx_->NewContext());
        window.show();
        auto* search = Control<QLineEdit>(&window, "citySearch");
        // The search field must come with a completer; the city list is offered through it.
        QCompleter* completer = search->completer();
        QVERIFY(completer != nullptr);
        // A lower-case prefix still finds "Tokyo", so matching ignores case.
        completer->setCompletionPrefix(QStringLiteral("tokyo"));
        QCOMPARE(completer->currentCompletion(), QStringLiteral("Tokyo (Asia/Tokyo)"));
        // Emitting activated stands for the user picking the entry; it fills the zone, longitude
        // and latitude fields.
        emit completer->activated(completer->currentCompletion());
        QCOMPARE(Control<QLineEdit>(&window, "Zone")->text(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(Control<QLineEdit>(&window, "Longitude")->text(), QStringLiteral("139E44"));
        QCOMPARE(Control<QLineEdit>(&window, "Latitude")->text(), QStringLiteral("35N39"));
    }

    void saveLatLong_writesOnlyThePlaceAtOnce() {
        OptionsWindow window(fx_->NewContext());
        OptionsWindow* options = &window;
        options->show();
        TypeInto(options, "Latitude", QStringLiteral("51N30"));
        // A zone abbreviation such as "LMT" is accepted and stored as typed.
        TypeInto(options, "Zone", QStringLiteral("LMT")); // an engine may compute it
        Control<QPushButton>(options, "savePlaceButton")->click();
        QVERIFY(fx_->messages.errors.empty());
        QCOMPARE(Stored(fx_->settingsPath, "Latitude"), std::string("51N30"));
        // The longitude was never typed, yet it is written: the save takes the whole place the
        // window holds, here 93W21 from the new context.
        QCOMPARE(Stored(fx_->settingsPath, "Longitude"), std::string("93W21"));
        QCOMPARE(Stored(fx_->settingsPath, "Time Zone"), std::string("LMT"));
        // Other options are not written by this button.
        QCOMPARE(Stored(fx_->settingsPath, "DateFormat"), std::string("<missing>"));
        QVERIFY(options->isVisible());
    }

    void unwritableSettingsFile_keepsTheWindowOpen() {
        // The folder does not exist, so every attempt to write the settings file fails.
        const std::string path = fx_->work.File("missing-folder/Nivor.ini");
        OptionsWindow window(fx_->NewContext(path));
        window.show();
        // close() returns false: the window stays open rather than losing the options it could not
        // store.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        // The error names the path and the system's reason.
        QCOMPARE(fx_->messages.errors,
                 std::vector<std::string>{"Unable to write to " + path +
                                          ": No such file or directory"});

        Control<QPushButton>(&window, "savePlaceButton")->click();
        // "Save lat/long" fails the same way and adds a second error.
        QCOMPARE(fx_->messages.errors.size(), std::size_t{2});
    }

    // The first focus is on the first page's checked choice, never on a
    // command button; Esc closes the window, and closing saves.
    void opening_focusesTheCheckedChoiceAndEscapeSaves() {
        ProgramContext& context = fx_->NewContext();
        context.Options().DateFormat = DateFormat::Long; // "Long Format"
        OptionsWindow window(context);
        // Page 2 is chosen before show(), so the next check proves that opening returns to the
        // first page.
        Control<QTabWidget>(&window, "pages")->setCurrentIndex(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->text(), QStringLiteral("Long Format"));
        QVERIFY(focused->isChecked());
        QCOMPARE(Control<QTabWidget>(&window, "pages")->currentIndex(), 0);

        // Escape on the focused choice closes the window, which saves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        // Long is written as DateFormat=1; the "?" default would expose a key that was not
        // written.
        QCOMPARE(IniFile(fx_->settingsPath).ReadString("nivor", "DateFormat", "?"),
                 std::string("1"));
    }

    void reopening_showsTheWindowWhereItWasLeft() {
        OptionsWindow window(fx_->NewContext());
        window.show();
        // Moved while shown, so the window has a position to remember.
        window.move(123, 45);
        QVERIFY(window.close());
        // Showing it again after close() keeps the place it was left at.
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
        // Item 2 of Lines is LineCount::Three, and the change reaches the shared context at once.
        ClickItem(&first, "Lines", 2);
        TypeInto(&first, "Longitude", QStringLiteral("0W07"));
        QCOMPARE(context.Options().Lines, LineCount::Three);
        // The second window, shown after the change, displays both the changed choice and the
        // typed longitude.
        second.show();
        QCOMPARE(Control<RadioGroup>(&second, "Lines")->ItemIndex(), 2);
        QCOMPARE(Control<QLineEdit>(&second, "Longitude")->text(), QStringLiteral("0W07"));
    }

private:
    // Owned through a pointer so that init and cleanup can build and destroy it once per test.
    std::unique_ptr<WindowFixture> fx_;
};

// QTEST_MAIN makes the application object and runs every private slot; the moc include is needed
// because Q_OBJECT sits in this .cpp file.
QTEST_MAIN(OptionsWindowTest)
#include "options_window_qtest.moc"
