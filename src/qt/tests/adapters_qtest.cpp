#include "qt/locale_adapter.h"
#include "platform/format_settings.h"
#include "qt/win1252.h"

#include <QTest>

using namespace nivor;

class AdaptersTest : public QObject {
    Q_OBJECT

private slots:
    void translateQtFormat_data() {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("separators");
        QTest::addColumn<bool>("widen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("US short date") << "M/d/yy"
                                       << "/:" << true << "m/d/yyyy";
        QTest::newRow("four-digit year stays") << "M/d/yyyy"
                                               << "/:" << true << "m/d/yyyy";
        QTest::newRow("long date keeps yy") << "d MMM yy"
                                            << "/:" << false << "d mmm yy";
        QTest::newRow("day first with dots") << "dd.MM.yy"
                                             << ".:" << true << "dd/mm/yyyy";
        QTest::newRow("ISO") << "yyyy-MM-dd"
                             << "-:" << true << "yyyy/mm/dd";
        QTest::newRow("long date") << "dddd, MMMM d, yyyy"
                                   << "/:" << false << "dddd, mmmm d, yyyy";
        QTest::newRow("zone after the marks") << "h:mm:ss AP t"
                                              << "/:" << false << "h:nn:ss ampm";
        QTest::newRow("zone alone") << "HH:mm:ss t"
                                    << ".:" << false << "hh:nn:ss";
        QTest::newRow("zone first") << "t HH:mm"
                                    << "/:" << false << "hh:nn";
        QTest::newRow("lower-case marks") << "h:mm ap"
                                          << "/:" << false << "h:nn am/pm";
        QTest::newRow("dotted time") << "H.mm"
                                     << "-." << false << "h:nn";
        QTest::newRow("quoted words") << "d 'de' MMMM 'de' yyyy"
                                      << "/:" << false << "d \"de\" mmmm \"de\" yyyy";
        QTest::newRow("quote inside a literal") << "'o''clock' h"
                                                << "/:" << false << "\"o'clock\" h";
        QTest::newRow("bare letter") << "HH 'h' mm"
                                     << "/:" << false << "hh \"h\" nn";
        QTest::newRow("slash that is not the separator") << "dd.MM/yyyy"
                                                         << ".:" << false << "dd/mm\"/\"yyyy";
    }
    void translateQtFormat() {
        QFETCH(QString, qt);
        QFETCH(QString, separators);
        QFETCH(bool, widen);
        QFETCH(QString, expected);
        const std::string translated =
            TranslateQtFormat(qt, separators.at(0).toLatin1(), separators.at(1).toLatin1(), widen);
        QCOMPARE(QString::fromStdString(translated), expected);
    }

    void cLocale_getsTheUsDefaults() {
        const FormatSettings settings = FormatSettingsFromLocale(QLocale::c());
        const FormatSettings us;
        QCOMPARE(settings.ShortDateFormat, us.ShortDateFormat);
        QCOMPARE(settings.LongDateFormat, us.LongDateFormat);
        QCOMPARE(settings.ShortTimeFormat, us.ShortTimeFormat);
        QCOMPARE(settings.LongTimeFormat, us.LongTimeFormat);
        QCOMPARE(settings.DateSeparator, '/');
        QCOMPARE(settings.TimeSeparator, ':');
        QCOMPARE(PickerDateFormat(QLocale::c()), QStringLiteral("M/d/yyyy"));
        QCOMPARE(DateOrderSwitchFor(settings), std::string("_Yd"));
    }

    void usLocale_monthFirstWithFourDigitYears() {
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        const FormatSettings settings = FormatSettingsFromLocale(locale);
        QCOMPARE(settings.ShortDateFormat, std::string("m/d/yyyy"));
        QCOMPARE(settings.DateSeparator, '/');
        QCOMPARE(settings.TimeAMString, std::string("AM"));
        QVERIFY(settings.LongTimeFormat.find('t') == std::string::npos);
        QCOMPARE(DateOrderSwitchFor(settings), std::string("_Yd"));
        QVERIFY(PickerDateFormat(locale).contains(QStringLiteral("yyyy")));
        QVERIFY(!PickerTimeFormat(locale).contains(QLatin1Char('t')));
    }

    void germanLocale_dayFirstWithWin1252Names() {
        const FormatSettings settings =
            FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(settings.DateSeparator, '.');
        QCOMPARE(settings.ShortDateFormat, std::string("dd/mm/yyyy"));
        QCOMPARE(DateOrderSwitchFor(settings), std::string("=Yd"));
        QCOMPARE(settings.LongMonthNames[2], std::string("M\xE4rz"));
        QCOMPARE(settings.LongDayNames[0], std::string("Sonntag"));
        QCOMPARE(settings.LongDayNames[1], std::string("Montag"));
    }

    void win1252_roundTripsEveryByte() {
        std::string all;
        for (int b = 1; b < 256; ++b) {
            all += static_cast<char>(b);
        }
        QCOMPARE(ToWin1252(FromWin1252(all)), all);
    }

    void win1252_mapsTheProgramsCharacters() {
        QCOMPARE(ToWin1252(QString::fromUtf8("6° Lunæ €")), std::string("6\xB0 Lun\xE6 \x80"));
        QCOMPARE(FromWin1252("\x93q\x94"), QString::fromUtf8("“q”"));
        QCOMPARE(ToWin1252(QString::fromUtf8("a中b😀c")), std::string("a?b?c"));
    }
};

QTEST_MAIN(AdaptersTest)
#include "adapters_qtest.moc"
