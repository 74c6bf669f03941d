// The civil date and time in the pickers are the ones calculated, on a
// machine in any zone, after any number of F5, Ctrl+T, typed dates and times
// and planetary hours commands. Each case runs one zone (TZ set in this
// process); CTest runs the program once per locale (LANG=en_US, de_DE, ja_JP),
// since Qt reads the system locale once.

#include "app/main_window.h"
#include "app/planetary_hours_window.h"
#include "platform/text_file.h"
#include "qt/locale_adapter.h"
#include "qt/qt_zone_rules.h"
#include "testing/listing_fixture.h"
#include "testing/window_fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimeZone>

#include <filesystem>
#include <memory>

using namespace nivor;
using nivor::testing::ScopedEnv;
using nivor::testing::WindowFixture;

namespace {

// TZ for one case; Qt's local time follows it at once.
class ScopedTz {
public:
    explicit ScopedTz(const QByteArray& value)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", value);
        tzset();
    }
    ~ScopedTz() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray old_;
    bool had_;
};

// The date and time the engine was last asked for, as the chart job's switch
// line gives them: "12 24 2024 3:00PM".
QString AskedMoment() {
    const std::string input = testing::ReadFileBytes("astrolog/input.txt");
    const auto start = input.find("/qb ");
    if (start == std::string::npos)
        return QString();
    const QStringList words =
        QString::fromStdString(input.substr(start + 4, input.find('\r', start) - start - 4))
            .split(QLatin1Char(' '));
    return words.mid(0, 4).join(QLatin1Char(' '));
}

QString AskedDate(QDate date) {
    return QStringLiteral("%1 %2 %3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString Told(const std::vector<std::string>& texts) {
    QStringList lines;
    for (const std::string& text : texts)
        lines << QString::fromStdString(text);
    return lines.join(QLatin1Char('\n'));
}

void TypeInto(QAbstractSpinBox* picker, const QString& text) {
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, text);
}

// A rise and set listing of `date` in the engine's layout for the switch it
// runs with: day first ("24-12-2024") or month first ("12/24/2024").
std::vector<std::string> RiseSetListing(QDate date, bool dayFirst) {
    const QString text = dayFirst ? QStringLiteral("%1-%2-%3").arg(date.day()).arg(date.month())
                                  : QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day());
    const std::string day = text.arg(date.year()).toStdString();
    return {test::ListingLine(day, "7:00am", " Sun", "rises"),
            test::ListingLine(day, "5:00pm", " Sun", "sets"),
            test::ListingLine(day, "11:00am", "Moon", "rises")};
}

} // namespace

class CivilDateTest : public QObject {
    Q_OBJECT

private slots:
    void pickersKeepTheCivilDate_data() {
        QTest::addColumn<QByteArray>("zone");
        for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Asia/Tokyo",
                                 "Australia/Sydney", "Pacific/Kiritimati", "Pacific/Pago_Pago"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void pickersKeepTheCivilDate() {
        QFETCH(QByteArray, zone);
        const ScopedTz tz(zone);
        WindowFixture fx;
        const QtZoneRules rules;
        // A fresh start in this locale on this machine: the machine's zone
        // and its city are the place.
        ProgramContext& context = fx.contexts.emplace_back(
            fx.settingsPath, FormatSettingsFromLocale(QLocale::system()), fx.messages);
        context.SetZoneRules(&rules);
        context.SetPlaceDefaults(SystemPlaceDefaults(rules));
        const bool dayFirst = context.DateOrderSwitch() == kDayFirstSwitch;

        // The window reads the real clock once as it is made; every later
        // reading gives the same instant.
        const QDateTime instant = QDateTime::currentDateTimeUtc();
        const QDateTime local = instant.toTimeZone(QTimeZone(zone));
        const QDate today = local.date();

        MainWindow window(context);
        window.SetClock([instant] { return instant; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(window.ResultField()->toPlainText().startsWith(QStringLiteral("An ")));
        QCOMPARE(window.DatePicker()->date(), today);
        QCOMPARE(AskedMoment().left(AskedDate(today).size()), AskedDate(today));

        // The date picker holds the focus, as after a start.
        QDateEdit* date = window.DatePicker();
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(date, Qt::Key_F5);
            QCOMPARE(date->date(), today);
            QCOMPARE(AskedMoment().left(AskedDate(today).size()), AskedDate(today));
        }
        QTest::keyClick(date, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(date->date(), today);
        QCOMPARE(window.TimePicker()->time().hour(), local.time().hour());

        // The planetary hours are of today (at noon, after the listings'
        // sunrise, so that no run for the day before is made).
        window.TimePicker()->setTime(QTime(12, 0));
        const std::string listings = fx.work.File("listings");
        std::filesystem::create_directory(listings);
        WriteTextLines(listings + "/riseset.txt", RiseSetListing(today, dayFirst));
        WriteTextLines(listings + "/risesetn.txt", RiseSetListing(today.addDays(1), dayFirst));
        {
            const ScopedEnv fakeDir("NIVOR_FAKE_DIR", listings);
            QTest::keyClick(date, Qt::Key_H, Qt::ControlModifier);
        }
        QCOMPARE(date->date(), today);
        QCOMPARE(Told(fx.messages.messages), QString());
        QCOMPARE(Told(fx.messages.errors), QString());
        QTRY_VERIFY(window.PlanetaryHoursView()->isVisible());
        QVERIFY(window.PlanetaryHoursView()->windowTitle().contains(
            window.windowTitle().section(QStringLiteral(" \u2014 "), 0, 0)));
        window.PlanetaryHoursView()->hide();

        // A typed date is the date calculated, then and at the next F5.
        const QDate christmasEve(2024, 12, 24);
        TypeInto(date, christmasEve.toString(date->displayFormat()));
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(date->date(), christmasEve);
        QCOMPARE(AskedMoment().left(AskedDate(christmasEve).size()), AskedDate(christmasEve));
        QTest::keyClick(date, Qt::Key_F5);
        QCOMPARE(date->date(), christmasEve);
        QCOMPARE(date->text(), christmasEve.toString(date->displayFormat()));

        // A typed time as people type it is the time calculated.
        QTimeEdit* time = window.TimePicker();
        TypeInto(time, QStringLiteral("15:00"));
        QTest::keyClick(time, Qt::Key_Return);
        QCOMPARE(time->time(), QTime(15, 0));
        QCOMPARE(date->date(), christmasEve);
        QCOMPARE(AskedMoment(), AskedDate(christmasEve) + QStringLiteral(" 3:00PM"));
    }
};

QTEST_MAIN(CivilDateTest)
#include "civil_date_qtest.moc"
