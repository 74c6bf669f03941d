// Every window on a small screen: each opens with its frame (and so its title
// bar) on the screen and its controls at their full size within it.
//
// The screen comes from NIVOR_FIT_SCREEN, "WIDTHxHEIGHT@SCALE" in device
// pixels (1024x600@1 when unset); main() sets Qt's offscreen screen and scale
// factor from it before the application starts, since neither can change
// later. CTest runs the program once per screen.

#include "app/main_window.h"
#include "app/about.h"
#include "app/options_window.h"
#include "app/planetary_hours_window.h"
#include "qt/qt_zone_rules.h"
#include "testing/window_fixture.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"

#include <QApplication>
#include <QDateEdit>
#include <QTimeEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace nivor;

namespace {

struct FitScreen {
    int width = 1024;
    int height = 600;
    int scale = 1;
};

FitScreen ScreenFromEnvironment() {
    FitScreen screen;
    const QString text = qEnvironmentVariable("NIVOR_FIT_SCREEN");
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)$")).match(text);
    if (match.hasMatch()) {
        screen.width = match.captured(1).toInt();
        screen.height = match.captured(2).toInt();
        screen.scale = match.captured(3).toInt();
    }
    return screen;
}

// Whether `window` lies on its screen with its frame and is no smaller than
// its layout needs; the reason when not.
QString FitFault(const QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!area.contains(frame)) {
        return QStringLiteral("%1: frame %2,%3 %4x%5 is not within the screen's %6x%7")
            .arg(window->objectName())
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(area.width())
            .arg(area.height());
    }
    const QSize needed = window->layout() != nullptr ? window->layout()->minimumSize()
                                                     : window->minimumSizeHint();
    if (window->width() < needed.width() || window->height() < needed.height()) {
        return QStringLiteral("%1: %2x%3 is smaller than its controls' %4x%5")
            .arg(window->objectName())
            .arg(window->width())
            .arg(window->height())
            .arg(needed.width())
            .arg(needed.height());
    }
    return {};
}

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void screen_isTheOneAskedFor() {
        const FitScreen asked = ScreenFromEnvironment();
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry().size(),
                 QSize(asked.width / asked.scale, asked.height / asked.scale));
    }

    // Every window the program opens, with real listings and a real wheel
    // (the bundled engine), stored sizes larger than the screen included.
    void everyWindow_opensOnTheScreenAndFits() {
        const QString engine =
            qEnvironmentVariable("NIVOR_BIN_DIR") + QStringLiteral("/astrolog.exe");
        if (!QFile::exists(engine))
            QSKIP("bin/astrolog.exe is not built");
        testing::WindowFixture fx;
        fx.chart.reset(); // the engine's own listing, not the fixture's
        std::filesystem::copy_file(engine.toStdString(), "astrolog.exe.pif");
        // A window stored on a larger screen.
        testing::WriteFileBytes(fx.settingsPath,
                                "[nivor]\r\nClientWidth=1800\r\nClientHeight=1100\r\n"
                                "Top=400\r\nLeft=900\r\nTime Zone=Europe/Berlin\r\n"
                                "Longitude=13E22\r\nLatitude=52N30\r\nWheel Chart=1\r\n"
                                "Aspect Charts=1\r\n");

        ProgramContext& context = fx.NewContext();
        const QtZoneRules rules;
        context.SetZoneRules(&rules);
        MainWindow window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.DatePicker()->setDate(QDate(2024, 6, 21));
        window.TimePicker()->setTime(QTime(12, 0));
        QVERIFY(window.RunCommand([&] { window.Calculate(); }));
        QVERIFY(window.RunCommand([&] { window.ShowEngineOutput(); }));
        QVERIFY(window.RunCommand([&] { window.ShowPlanetaryHours(); }));
        QVERIFY(window.RunCommand([&] { window.ShowOptions(); }));
        QVERIFY2(fx.messages.errors.empty(), fx.messages.errors.empty()
                                                 ? ""
                                                 : fx.messages.errors.front().c_str());

        QList<QWidget*> windows{&window, window.EngineOutputView(), window.ChartView(),
                                window.PlanetaryHoursView(), window.OptionsView()};
        for (QWidget* shown : windows) {
            QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            const QString fault = FitFault(shown);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        window.ShowAbout();
        QWidget* about = window.AboutView();
        QVERIFY(about != nullptr && about->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(about));
        const QString aboutFault = FitFault(about);
        QVERIFY2(aboutFault.isEmpty(), qPrintable(aboutFault));
    }
};

int main(int argc, char** argv) {
    const FitScreen screen = ScreenFromEnvironment();
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    {
        std::ofstream out(config.toStdString());
        out << "{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"small\", \"x\": 0, "
               "\"y\": 0, \"width\": "
            << screen.width << ", \"height\": " << screen.height
            << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(screen.scale));
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_fit_qtest.moc"
