/*
 * Exercises TypedDateEdit and TypedTimeEdit by selecting all with Ctrl+A, typing a whole date or
 * time, and committing it with Return or by moving the focus elsewhere. Each test then checks the
 * value held and its redisplay in the display format. Date rows pair a FormatSettings (German,
 * British or default) with a matching display format, while time rows build both the
 * FormatSettings and the picker format from one QLocale. A separate test clicks at several points
 * of a date edit with a calendar popup and requires the date to stay unchanged. Rows of invalid
 * input expect the value set before typing to remain.
 */
#include "app/typed_date_edit.h"
#include "app/typed_time_edit.h"
#include "qt/locale_adapter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace nivor;

namespace {

// Day-month-year order with '.' as the separator, matching the display format "dd.MM.yyyy" used
// for the "de" rows.
FormatSettings German() {
    FormatSettings s;
    s.ShortDateFormat = "dd.MM.yyyy";
    s.DateSeparator = '.';
    return s;
}

// Only the short format is set here; DateSeparator keeps whatever FormatSettings starts with.
FormatSettings British() {
    FormatSettings s;
    s.ShortDateFormat = "dd/MM/yyyy";
    return s;
}

} // namespace

class TypedDateEditTest : public QObject {
    Q_OBJECT

private slots:
    // Select all and type: the date as people write it, in the locale's order
    // or in ISO form, whole (Qt's own picker dropped digits: "10.02.1").
    void typedDate_isTakenWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("byReturn"); // else by leaving the field
        const QDate christmasEve(2024, 12, 24);
        QTest::newRow("de_DE") << "de" << "24.12.2024" << christmasEve << true;
        QTest::newRow("de_DE, ISO") << "de" << "2024-12-24" << christmasEve << true;
        // Single-digit day and month, read in German order: "1.2.2024" is 1 February, committed by
        // leaving the field.
        QTest::newRow("de_DE, short") << "de" << "1.2.2024" << QDate(2024, 2, 1) << false;
        // The "us" rows use a default FormatSettings, and this row expects it to read the month
        // first.
        QTest::newRow("en_US") << "us" << "12/24/2024" << christmasEve << true;
        QTest::newRow("en_US, ISO") << "us" << "2024-12-24" << christmasEve << false;
        QTest::newRow("en_GB") << "gb" << "24/12/2024" << christmasEve << true;
        QTest::newRow("en_GB, ISO") << "gb" << "2024-12-24" << christmasEve << true;
        // Month 13 and day 45 form no date, so the edit must keep 15 June 2020, the date set
        // before typing.
        QTest::newRow("not a date keeps the last") << "us" << "13/45/2024" << QDate(2020, 6, 15)
                                                   << true;
    }
    void typedDate_isTakenWhole() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(bool, byReturn);
        // Any locale other than "de" or "gb" falls back to a default-constructed FormatSettings.
        const FormatSettings format =
            locale == "de" ? German() : locale == "gb" ? British() : FormatSettings{};
        QWidget window;
        TypedDateEdit edit(format, &window);
        // A second focusable widget, 40 px below, so the rows without Return can commit by moving
        // the focus away.
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        // The US format has no leading zeros, so a 12/24/2024 entry must come back as "12/24/2024"
        // and 1 February as "2/1/2024".
        edit.setDisplayFormat(locale == "de"   ? QStringLiteral("dd.MM.yyyy")
                              : locale == "gb" ? QStringLiteral("dd/MM/yyyy")
                                               : QStringLiteral("M/d/yyyy"));
        edit.setDateRange(QDate(1904, 1, 1), QDate(2999, 12, 31));
        edit.setDate(QDate(2020, 6, 15));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit.setFocus();
        // The focus arrives through the event loop, so QTRY_VERIFY polls until the edit has it
        // before any key is sent.
        QTRY_VERIFY(edit.hasFocus());
        // Ctrl+A selects the whole text, so the typed characters replace all of it rather than a
        // single section.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, typed);
        if (byReturn)
            QTest::keyClick(&edit, Qt::Key_Return);
        else
            other->setFocus();
        QCOMPARE(edit.date(), date);
        // The text is re-rendered from the date, so "1.2.2024" must show as "01.02.2024".
        QCOMPARE(edit.text(), date.toString(edit.displayFormat()));
    }

    // A click in the field selects; it never changes the date (each click
    // used to step the selected part: seven clicks took 2024 to 2031).
    void click_leavesTheDate() {
        QWidget window;
        TypedDateEdit edit(German(), &window);
        edit.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit.setCalendarPopup(true);
        edit.setDateRange(QDate(1904, 1, 1), QDate(2999, 12, 31));
        edit.setDate(QDate(2024, 12, 17));
        // A width of 140 keeps every click point, up to x=100, inside the field.
        edit.resize(140, edit.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int middle = edit.height() / 2;
        // Points run from the top-left corner through the middle to near the bottom edge, across
        // the field's width.
        for (const QPoint at : {QPoint(2, 2), QPoint(5, middle), QPoint(40, middle),
                                QPoint(80, edit.height() - 3), QPoint(100, middle)}) {
            QTest::mouseClick(&edit, Qt::LeftButton, {}, at);
            // The same point is clicked again on the inner QLineEdit, mapped into its coordinates,
            // so a click reaching either widget is covered.
            QTest::mouseClick(edit.findChild<QLineEdit*>(), Qt::LeftButton, {},
                              edit.findChild<QLineEdit*>()->mapFrom(&edit, at));
            // Checked after each pair, so a step caused by any single point is caught.
            QCOMPARE(edit.date(), QDate(2024, 12, 17));
        }
        // The clicks must also leave the focus in the edit.
        QVERIFY(edit.hasFocus());
    }

    // Select all and type a time as people type it, in each locale's picker.
    void typedTime_isTaken_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");
        const QTime three(3, 0);
        const QTime fifteen(15, 0);
        QTest::newRow("en_US, 3:00:00 AM") << "en_US" << "3:00:00 AM" << three;
        QTest::newRow("en_US, 3 am") << "en_US" << "3 am" << three;
        // In en_US a PM suffix adds twelve hours (3:00 PM is 15:00), and the next row shows a
        // 24-hour entry is taken too.
        QTest::newRow("en_US, 3:00 PM") << "en_US" << "3:00 PM" << fifteen;
        QTest::newRow("en_US, 15:00") << "en_US" << "15:00" << fifteen;
        QTest::newRow("de_DE, 03:00:00") << "de_DE" << "03:00:00" << three;
        QTest::newRow("de_DE, 3:00") << "de_DE" << "3:00" << three;
        QTest::newRow("de_DE, 15:00") << "de_DE" << "15:00" << fifteen;
        QTest::newRow("ja_JP, 3:00") << "ja_JP" << "3:00" << three;
        QTest::newRow("ja_JP, 15:00:00") << "ja_JP" << "15:00:00" << fifteen;
        // Hour 25 and minute 99 are invalid, so 17:00, set before typing, must remain.
        QTest::newRow("not a time keeps the last") << "en_US" << "25:99" << QTime(17, 0);
    }
    void typedTime_isTaken() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        const QLocale qtLocale(locale);
        QWidget window;
        // The parsing settings and the display format come from the same QLocale, so typed text
        // and redisplay follow one locale.
        TypedTimeEdit edit(FormatSettingsFromLocale(qtLocale), &window);
        edit.setDisplayFormat(PickerTimeFormat(qtLocale));
        // 17:00 matches no row's expected time, so a rejected entry cannot pass as a parsed one.
        edit.setTime(QTime(17, 0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.time(), time);
        QCOMPARE(edit.text(), time.toString(edit.displayFormat()));
    }
};

QTEST_MAIN(TypedDateEditTest)
#include "typed_date_edit_qtest.moc"
