// The output command (ShowEngineOutput) and the two windows it fills, with
// listings and pictures written into a temporary engine folder.
#include "platform/error.h"
#include "views/astrolog_output_view.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"
#include "views/metafile_image.h"
#include "testing/metafile_builder.h"

#include <QFontMetrics>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace nivor;

// Each test gets a fresh temporary folder, output window, chart window and default options from
// init(), so no listing, picture or window state carries over; cleanup() destroys them in the
// reverse order of their creation.
class ViewsWindowsTest : public QObject {
    Q_OBJECT

private:
    // The temporary engine folder: its path is the folder Run() passes to the command, where the
    // listings and chart.wmf are written.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<EngineOutputWindow> output_;
    std::unique_ptr<ChartWindow> wheel_;
    OptionValues options_;

    std::string Folder() const { return dir_->path().toStdString(); }

    // A failed QVERIFY here returns from this helper only, so the calling test goes on, although
    // QtTest still records the failure.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Builds a 100 x 100 WMF holding `rectangles` copies of one Rectangle record, so the parsed
    // drawing count tells which picture the chart window holds; Wmf(2), for example, gives
    // drawings.size() == 2.
    static QByteArray Wmf(int rectangles) {
        testing::WmfBuilder builder(0, 0, 100, 100);
        for (int i = 0; i < rectangles; ++i) {
            builder.Record(0x041B, {90, 90, 10, 10});
        }
        const std::string bytes = builder.Finish();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    // The expected strings show each CRLF line end read as one line break, with none after the
    // last line: "chart\r\n" shows as "chart".
    QString Memo() const { return output_->ListingText()->toPlainText(); }

    // The same two windows are reused on every call, which lets a test run the command twice and
    // see how the text accumulates.
    void Run() { ShowAstrologOutput(*output_, *wheel_, options_, Folder()); }

    // Runs the command and returns the message of the error it raises.
    QString RunFailing() {
        try {
            Run();
        } catch (const Error& error) {
            return QString::fromLatin1(error.what());
        }
        // An empty result means nothing was thrown, so comparing it with an expected message also
        // fails when no error is raised.
        return QString();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        output_ = std::make_unique<EngineOutputWindow>();
        wheel_ = std::make_unique<ChartWindow>();
        options_ = OptionValues{};
    }

    void cleanup() {
        wheel_.reset();
        output_.reset();
        dir_.reset();
    }

    // chart.txt comes first with no heading; each later listing follows a line holding one space,
    // and all but wheel.txt get a heading. The byte 0xB0 comes out as a degree sign, so listings
    // are read as single-byte Latin-1 text. With no chart.wmf the chart window stays hidden.
    void listingsShowInOrderWithSeparatorsAndHeadings() {
        Write("chart.txt", "Sun  6\xB0 Tau\r\nMoon\r\n");
        Write("wheel.txt", "wheel\r\n");
        Write("riseset.txt", "rise\r\n");
        Write("risesetn.txt", "next\r\n");
        Write("planets.txt", "planets\r\n");
        Write("aspects.txt", "aspects\r\n");
        Run();
        QCOMPARE(Memo(),
                 QString::fromUtf8("Sun  6° Tau\nMoon\n \nwheel\n \nRise and Set Times\nrise\n \n"
                                   "Rise and Set Times (next day)\nnext\n \nPlanetary Positions\n"
                                   "planets\n \nAspect Charts\naspects"));
        QVERIFY(output_->isVisible());
        QVERIFY(!wheel_->isVisible());
    }

    void clearOption_data() {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on: replaced") << true << QString("chart");
        // With clearing off, the second run's text follows the first run's, and no separator is
        // added between them.
        QTest::newRow("off: two copies") << false << QString("chart\nchart");
    }

    void clearOption() {
        QFETCH(bool, clear);
        QFETCH(QString, expected);
        options_.ClearOutput = clear;
        Write("chart.txt", "chart\r\n");
        Run();
        Run();
        QCOMPARE(Memo(), expected);
    }

    void missingChartListingStartsWithTheNextSeparator() {
        Write("wheel.txt", "wheel\r\n");
        Run();
        // Without chart.txt, the separator line in front of wheel.txt's text still comes first.
        QCOMPARE(Memo(), QString(" \nwheel"));
    }

    void noListingsStillShowsTheWindow() {
        Run();
        QCOMPARE(Memo(), QString());
        QVERIFY(output_->isVisible());
    }

    // /proc/self/mem cannot be read at offset 0, even by root.
    void unreadableListingStopsAndShowsNothing() {
        Write("chart.txt", "chart\r\n");
        // A symbolic link takes wheel.txt's place, pointing at a file whose read at offset 0
        // fails.
        QVERIFY(QFile::link("/proc/self/mem", dir_->filePath("wheel.txt")));
        Write("chart.wmf", Wmf(1));
        // A link in a listing's place is never followed.
        QCOMPARE(RunFailing(),
                 QString::fromStdString(Folder() + "/wheel.txt is not a regular file"));
        // The error stops the command after chart.txt was shown: the memo keeps that text, neither
        // window appears, and the valid chart.wmf is not loaded, so the listings are read before
        // the picture.
        QCOMPARE(Memo(), QString("chart"));
        QVERIFY(!output_->isVisible());
        QVERIFY(!wheel_->isVisible());
        QVERIFY(!wheel_->ChartImage()->HasPicture());
    }

    void pictureLoadsAndShowsTheChartWindow() {
        Write("chart.wmf", Wmf(2));
        Run();
        QVERIFY(wheel_->isVisible());
        QVERIFY(output_->isVisible());
        QVERIFY(wheel_->ChartImage()->HasPicture());
        QCOMPARE(wheel_->ChartImage()->Picture()->drawings.size(), std::size_t{2});
    }

    void withoutPictureTheChartWindowIsLeftAlone() {
        // Without a picture, the first run leaves the chart window hidden; later, a run after
        // chart.wmf is deleted keeps the window shown with the picture already loaded.
        Run();
        QVERIFY(!wheel_->isVisible());

        Write("chart.wmf", Wmf(2));
        Run();
        QVERIFY(QFile::remove(dir_->filePath("chart.wmf")));
        Run();
        QVERIFY(wheel_->isVisible());
        QCOMPARE(wheel_->ChartImage()->Picture()->drawings.size(), std::size_t{2});
    }

    void invalidPictureKeepsTheOldOneAndShowsNothing() {
        Write("chart.wmf", Wmf(2));
        Run();
        // Both windows are hidden first, so the checks below prove the failing run showed neither;
        // the new listing text reaches the memo before the picture fails.
        wheel_->hide();
        output_->hide();
        Write("chart.txt", "new text\r\n");
        Write("chart.wmf", "GIF89a not a metafile");
        QCOMPARE(RunFailing(), QString("Metafile is not valid"));
        QCOMPARE(Memo(), QString("new text"));
        QVERIFY(!output_->isVisible());
        QVERIFY(!wheel_->isVisible());
        QCOMPARE(wheel_->ChartImage()->Picture()->drawings.size(), std::size_t{2});
    }

    void outputWindowLooksAsExpected() {
        QCOMPARE(output_->windowTitle(), QString("Astrolog Output"));
        QVERIFY(output_->ListingText()->isReadOnly());
        QCOMPARE(output_->ListingText()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Monospaced as drawn: every character as wide as every other. (Qt
        // reports some monospaced fonts, Noto Sans Mono among them, as not
        // fixed-pitch.)
        const QFontMetricsF metrics(output_->ListingText()->font());
        // The width of 'i' is the yardstick, since in a proportional font 'i' is narrower than 'M'
        // or 'W'.
        const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
        for (const QChar c : QStringLiteral("MW0.: |Sun Moon 6Tau03")) {
            QCOMPARE(metrics.horizontalAdvance(c), width);
        }
        // The listing never takes focus from the Tab key.
        QVERIFY(output_->ListingText()->focusPolicy() != Qt::StrongFocus);

        Write("chart.txt", "kept\r\n");
        Run();
        // Closing only hides the window; the text from the last run is kept.
        output_->close();
        QVERIFY(!output_->isVisible());
        QCOMPARE(Memo(), QString("kept"));
    }

    // A square picture stays square, centred, at any window shape.
    void chartWindowKeepsTheWheelSquare_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("wheel");
        // The wheel's side is the smaller window side: 600 x 300 gives 300, centred at x = (600 -
        // 300) / 2 = 150.
        QTest::newRow("wide") << QSize(600, 300) << QRect(150, 0, 300, 300);
        QTest::newRow("tall") << QSize(300, 600) << QRect(0, 150, 300, 300);
        QTest::newRow("square") << QSize(400, 400) << QRect(0, 0, 400, 400);
    }
    void chartWindowKeepsTheWheelSquare() {
        QFETCH(QSize, window);
        QFETCH(QRect, wheel);
        Write("chart.wmf", Wmf(1));
        Run();
        wheel_->resize(window);
        QCOMPARE(wheel_->ChartImage()->geometry(), wheel);
    }

    void escapeClosesTheOutputAndChartWindows() {
        Write("chart.wmf", Wmf(1));
        Run();
        for (QWidget* window :
             {static_cast<QWidget*>(output_.get()), static_cast<QWidget*>(wheel_.get())}) {
            // Each window must be active so that the Escape key reaches it as keyboard input.
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }
    }

    void chartWindowKeepsItsPlaceAndCentresThePicture() {
        QCOMPARE(wheel_->windowTitle(), QString("Chart"));
        // The chart window starts at a fixed place before any run, and loading a picture keeps its
        // size.
        QCOMPARE(wheel_->pos(), QPoint(200, 114));
        const QSize size = wheel_->size();
        Write("chart.wmf", Wmf(1));
        Run();
        QCOMPARE(wheel_->size(), size);
        QCOMPARE(wheel_->ChartImage()->geometry().center(), wheel_->rect().center());

        // A size given to the window survives hiding and showing it again, and the picture is
        // centred again within that size.
        wheel_->resize(300, 200);
        wheel_->hide();
        wheel_->show();
        QCOMPARE(wheel_->size(), QSize(300, 200));
        QCOMPARE(wheel_->ChartImage()->geometry().center(), wheel_->rect().center());
    }
};

QTEST_MAIN(ViewsWindowsTest)
#include "views_windows_qtest.moc"
