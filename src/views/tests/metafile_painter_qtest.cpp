// The metafile painter: a small picture against a reference image, stretching,
// symbol-font fallback, damaged files, and the bundled engine's wheel.
#include "bridge/astrolog_job.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "metafile/metafile.h"
#include "views/metafile_image.h"
#include "views/metafile_painter.h"
#include "testing/metafile_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>
#include <random>
#include <string_view>
#include <utility>

using namespace nivor;
using nivor::testing::Rgb;
using nivor::testing::WmfBuilder;

namespace {

QString SourceDir() {
    return QString::fromLocal8Bit(qgetenv("NIVOR_SOURCE_DIR"));
}

QImage Render(const std::string& bytes, QSize size) {
    MetafileImage image;
    image.SetPicture(ParseMetafile(bytes));
    return image.Render(size);
}

bool IsWhite(QRgb pixel) {
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

int InkPixels(const QImage& image, const QRect& area) {
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ink += IsWhite(image.pixel(x, y)) ? 0 : 1;
        }
    }
    return ink;
}

// Lines, shapes and fills of several kinds, no text (fonts differ between
// machines), in a 400 x 300 box drawn at a quarter of its size.
std::string SmallPicture() {
    return WmfBuilder(0, 0, 400, 300, 1440)
        .Pen(0, 6, Rgb(0, 0, 0))
        .Brush(0, Rgb(255, 220, 0))
        .Select(0)
        .Select(1)
        .Record(0x041B, {280, 380, 20, 20}) // Rectangle
        .Pen(0, 0, Rgb(200, 0, 0))
        .Brush(0, Rgb(0, 120, 255))
        .Select(2)
        .Select(3)
        .Record(0x0418, {260, 260, 60, 60})                     // Ellipse
        .Record(0x081A, {150, 300, 60, 160, 260, 360, 60, 160}) // Pie
        .Record(0x0324, {3, 200, 280, 300, 280, 250, 200})      // Polygon
        .Pen(1, 8, Rgb(0, 150, 0))
        .Select(4)
        .Record(0x0214, {150, 20})                             // MoveTo
        .Record(0x0213, {150, 380})                            // LineTo
        .Record(0x0817, {20, 200, 150, 380, 280, 380, 20, 20}) // Arc
        .Finish();
}

// A black ring between circles of radius 20 and 40 about (50, 50) on a
// 100 x 100 picture, a fill started at (50, 20) inside the ring, and, when
// `refill` is set, a second fill in blue that takes the first one's red
// surface from (80, 50). Records as WMF or EMF, with `unit` file units for
// each of those; `plain` writes the first fill as WMF's FloodFill record.
struct RingFill {
    bool emf;
    bool surface; // FLOODFILLSURFACE of white, else FLOODFILLBORDER of black
    bool refill;
    int unit = 1;
    bool plain = false;
};

std::string RingPicture(RingFill fill) {
    const std::uint32_t black = Rgb(0, 0, 0);
    const std::uint32_t red = Rgb(255, 0, 0);
    const std::uint32_t blue = Rgb(0, 0, 255);
    const int mode = fill.surface ? 1 : 0;
    const std::uint32_t colour = fill.surface ? Rgb(255, 255, 255) : black;
    const int u = fill.unit;
    if (fill.emf) {
        testing::EmfBuilder emf(10000 * u, 10000 * u, 4);
        emf.Record(38, {1, 0, 0, 0, black})               // CreatePen, cosmetic
            .Record(37, {1})                              // SelectObject
            .Record(37, {std::int64_t{0x80000005}})       // the stock null brush
            .Record(42, {10 * u, 10 * u, 90 * u, 90 * u}) // Ellipse
            .Record(42, {30 * u, 30 * u, 70 * u, 70 * u}) //
            .Record(39, {2, 0, red, 0})                   // CreateBrushIndirect
            .Record(37, {2})                              //
            .Record(53, {50 * u, 20 * u, colour, mode});  // ExtFloodFill
        if (fill.refill) {
            emf.Record(39, {3, 0, blue, 0}).Record(37, {3}).Record(53, {80 * u, 50 * u, red, 1});
        }
        return emf.Finish();
    }
    auto split = [](std::uint32_t c) {
        return std::pair{static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16)};
    };
    const auto [low, high] = split(colour);
    WmfBuilder wmf(0, 0, 100 * u, 100 * u);
    wmf.Pen(0, 0, black)
        .Select(0)
        .Brush(1, black)
        .Select(1)
        .Record(0x0418, {90 * u, 90 * u, 10 * u, 10 * u}) // Ellipse
        .Record(0x0418, {70 * u, 70 * u, 30 * u, 30 * u})
        .Brush(0, red)
        .Select(2);
    if (fill.plain) {
        wmf.Record(0x0419, {low, high, 20 * u, 50 * u}); // FloodFill, always to a border
    } else {
        wmf.Record(0x0548, {mode, low, high, 20 * u, 50 * u}); // ExtFloodFill
    }
    if (fill.refill) {
        const auto [redLow, redHigh] = split(red);
        wmf.Brush(0, blue).Select(3).Record(0x0548, {1, redLow, redHigh, 50 * u, 80 * u});
    }
    return wmf.Finish();
}

// Text records drawing `text` 60 units high at (10, 10) of a 200 x 100
// picture: as single bytes in a WMF, or as UTF-16 in an EMF.
std::string WmfText(std::string_view face, int charset, std::string_view text) {
    return WmfBuilder(0, 0, 200, 100, 96)
        .Font(-60, face, charset)
        .Select(0)
        .TextOut(10, 10, text)
        .Finish();
}

std::string EmfText(const QString& face, const std::u16string& text) {
    std::string font;
    testing::PutU32(font, 1); // object index
    for (int v : {-60, 0, 0, 0, 400}) {
        testing::PutU32(font, static_cast<std::uint32_t>(v));
    }
    testing::PutU32(font, 0); // italic, underline, strike-out, character set
    testing::PutU32(font, 0); // precisions, quality, pitch and family
    const std::u16string name = face.toStdU16String().substr(0, 31);
    for (std::size_t i = 0; i < 32; ++i) {
        testing::PutU16(font, i < name.size() ? name[i] : 0);
    }
    std::string out;
    for (int v : {0, 0, 0, 0, 1, 0, 0}) { // bounds, graphics mode, two scales
        testing::PutU32(out, static_cast<std::uint32_t>(v));
    }
    testing::PutU32(out, 10);
    testing::PutU32(out, 10); // reference point
    testing::PutU32(out, static_cast<std::uint32_t>(text.size()));
    testing::PutU32(out, 76);          // offset of the string
    for (int v : {0, 0, 0, 0, 0, 0}) { // options, rectangle, offset of the advances
        testing::PutU32(out, static_cast<std::uint32_t>(v));
    }
    for (char16_t c : text) {
        testing::PutU16(out, c);
    }
    return testing::EmfBuilder(20000, 10000, 2).Raw(82, font).Record(37, {1}).Raw(84, out).Finish();
}

} // namespace

class MetafilePainterTest : public QObject {
    Q_OBJECT

private slots:
    // Set NIVOR_UPDATE_REFERENCE=1 to write the reference image anew after a
    // deliberate change, then look at it before committing it.
    void smallPictureMatchesTheReference() {
        const QImage image =
            Render(SmallPicture(), QSize(200, 150)).convertToFormat(QImage::Format_RGB32);
        const QString path = SourceDir() + "/src/metafile/tests/data/small_picture.png";
        if (qEnvironmentVariableIsSet("NIVOR_UPDATE_REFERENCE")) {
            QVERIFY(image.save(path));
        }
        QImage reference(path);
        QVERIFY2(!reference.isNull(), qPrintable("no reference image " + path));
        reference = reference.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), reference.size());
        // Antialiasing may differ by a few levels along edges between Qt
        // versions; a misplaced shape changes whole rows of pixels.
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                const int distance = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                     std::abs(qBlue(a) - qBlue(b));
                differing += distance > 96 ? 1 : 0;
            }
        }
        QVERIFY2(differing < image.width() * image.height() / 100,
                 qPrintable(QString("%1 pixels differ").arg(differing)));
    }

    void pictureIsStretchedWithoutKeepingItsProportions() {
        const std::string bytes = WmfBuilder(0, 0, 100, 100)
                                      .Pen(5, 0, 0)
                                      .Brush(0, Rgb(255, 0, 0))
                                      .Select(0)
                                      .Select(1)
                                      .Record(0x041B, {100, 100, 0, 0})
                                      .Finish();
        const QImage image = Render(bytes, QSize(300, 60));
        for (QPoint p :
             {QPoint(2, 2), QPoint(297, 2), QPoint(2, 57), QPoint(297, 57), QPoint(150, 30)}) {
            QCOMPARE(QColor(image.pixel(p)), QColor(Qt::red));
        }
    }

    // The ring is filled in either format and either flood type, at the
    // picture's size, enlarged and reduced; the centre and the outside stay
    // white. A second fill finds the first one's colour.
    void floodFillFillsTheRing_data() {
        QTest::addColumn<bool>("emf");
        QTest::addColumn<bool>("surface");
        QTest::addColumn<bool>("refill");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QColor>("expected");
        const QColor red(Qt::red);
        const QColor blue(Qt::blue);
        QTest::newRow("wmf border") << false << false << false << 1 << false << red;
        QTest::newRow("wmf surface") << false << true << false << 1 << false << red;
        QTest::newRow("wmf plain") << false << false << false << 1 << true << red;
        QTest::newRow("emf border") << true << false << false << 1 << false << red;
        QTest::newRow("emf surface") << true << true << false << 1 << false << red;
        QTest::newRow("wmf refill") << false << false << true << 1 << false << blue;
        QTest::newRow("emf refill") << true << true << true << 1 << false << blue;
        // 6000 x 6000 units: the raster is smaller than the picture.
        QTest::newRow("wmf large") << false << false << false << 60 << false << red;
    }

    void floodFillFillsTheRing() {
        QFETCH(bool, emf);
        QFETCH(bool, surface);
        QFETCH(bool, refill);
        QFETCH(int, unit);
        QFETCH(bool, plain);
        QFETCH(QColor, expected);
        const std::string bytes = RingPicture({emf, surface, refill, unit, plain});
        for (int size : {100, 300, 50}) {
            const QImage image = Render(bytes, QSize(size, size));
            auto at = [&](double x, double y) {
                return QColor(image.pixel(
                    QPoint(static_cast<int>(x * size / 100), static_cast<int>(y * size / 100))));
            };
            const QString where = QString("at %1 pixels").arg(size);
            for (QPointF ring : {QPointF(50, 20), QPointF(50, 80), QPointF(20, 50), QPointF(80, 50),
                                 QPointF(29, 29), QPointF(71, 71)}) {
                QVERIFY2(at(ring.x(), ring.y()) == expected,
                         qPrintable(where + QString(" ring %1,%2 is %3")
                                                .arg(ring.x())
                                                .arg(ring.y())
                                                .arg(at(ring.x(), ring.y()).name())));
            }
            for (QPointF open : {QPointF(50, 50), QPointF(40, 45), QPointF(3, 3), QPointF(96, 50),
                                 QPointF(50, 96), QPointF(12, 12)}) {
                QVERIFY2(IsWhite(at(open.x(), open.y()).rgb()),
                         qPrintable(where + QString(" open %1,%2 is %3")
                                                .arg(open.x())
                                                .arg(open.y())
                                                .arg(at(open.x(), open.y()).name())));
            }
        }
    }

    // Astrolog's "Astro" font is missing here: its letters (as ANSI or as
    // symbol-set text) are drawn as the Unicode planet and sign symbols in a
    // font that has them, the desktop's own or DejaVu Sans.
    void astroFontLettersAreDrawnAsSymbols_data() {
        QTest::addColumn<int>("charset");
        QTest::newRow("ansi") << 0;
        QTest::newRow("symbol set") << 2;
    }

    void astroFontLettersAreDrawnAsSymbols() {
        QFETCH(int, charset);
        const QSize size(200, 100);
        const QImage astro = Render(WmfText("Astro", charset, "QRA"), size); // Sun, Moon, Aries
        QVERIFY(InkPixels(astro, astro.rect()) > 50);
        QStringList tried;
        for (const QString& family :
             {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
              QString("DejaVu Sans")}) {
            if (Render(EmfText(family, u"\u2609\u263D\u2648"), size) == astro) {
                return;
            }
            tried << family;
        }
        QFAIL(qPrintable("not the symbols in " + tried.join(" or ")));
    }

    void symbolFontWithoutTheFontIsStillDrawn() {
        const std::string bytes = WmfBuilder(0, 0, 200, 100, 96)
                                      .Font(-60, "No Such Symbol Font", 2)
                                      .Select(0)
                                      .TextOut(10, 10, "abg")
                                      .Finish();
        const QImage image = Render(bytes, QSize(200, 100));
        QVERIFY(InkPixels(image, image.rect()) > 50);
    }

    // Random damage to sound files: every outcome is a refusal or a picture
    // that paints without a crash or a sanitizer report.
    void damagedFilesPaintSafely() {
        const QByteArray seeds[] = {
            QByteArray::fromStdString(SmallPicture()),
            QByteArray::fromStdString(
                WmfBuilder(0, 0, 100, 100)
                    .Font(-12, "Symbol", 2, 450)
                    .Select(0)
                    .TextOut(1, 50, "Sun")
                    .Record(0x0A32, {30, 20, 2, 6, 0, 0, 50, 40, 0x6F4D, 5, 6})
                    .Finish()),
            QByteArray::fromStdString(RingPicture({false, false, true})),
            QByteArray::fromStdString(RingPicture({true, true, true})),
        };
        std::mt19937 random(5);
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        for (const QByteArray& seed : seeds) {
            for (int i = 0; i < 400; ++i) {
                std::string bytes = seed.toStdString();
                for (int flips = 1 + static_cast<int>(random() % 6); flips > 0; --flips) {
                    bytes[40 + random() % (bytes.size() - 40)] = static_cast<char>(random());
                }
                try {
                    const Metafile picture = ParseMetafile(bytes);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    PaintMetafile(painter, picture, QRectF(0, 0, 64, 48));
                } catch (const Error&) {
                }
            }
        }
    }

    // Coordinates near the ends of the 32-bit range on a picture one pixel
    // wide: shapes billions of pixels large, dashed, filled and as text.
    void hugeShapesPaintInReasonableTime() {
        constexpr std::int64_t kFar = 2'000'000'000;
        const std::string bytes =
            testing::EmfBuilder(1, 1)
                .Record(38, {1, 1, 0, 0, 0}) // dashed cosmetic pen
                .Record(37, {1})
                .Record(42, {-kFar, -kFar, kFar, kFar})                   // Ellipse
                .Record(43, {-kFar, -kFar, kFar, kFar})                   // Rectangle
                .Record(45, {-kFar, -kFar, kFar, kFar, 0, kFar, kFar, 0}) // Arc
                .Record(47, {-kFar, -kFar, kFar, kFar, 0, kFar, kFar, 0}) // Pie
                .Record(27, {-kFar, 5})                                   // MoveToEx
                .Record(54, {kFar, 7})                                    // LineTo
                .Record(38, {2, 0, kFar, 0, 0}) // geometric pen, huge width
                .Record(37, {2})
                .Record(54, {-kFar, kFar})
                .Finish();
        QCOMPARE(ParseMetafile(bytes).drawings.size(), std::size_t{6});
        QElapsedTimer timer;
        timer.start();
        for (QSize size : {QSize(64, 48), QSize(600, 400)}) {
            Render(bytes, size);
        }
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString("%1 ms").arg(timer.elapsed())));
    }

    // Paints every file of a folder named by NIVOR_METAFILE_CORPUS (such as
    // the fuzzer's corpus, build-fuzz/corpus/fuzz_metafile) at two sizes.
    void corpusPaintsSafely() {
        const QString folder = qEnvironmentVariable("NIVOR_METAFILE_CORPUS");
        if (folder.isEmpty()) {
            QSKIP("NIVOR_METAFILE_CORPUS names no folder");
        }
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
        for (const QFileInfo& file : files) {
            try {
                const Metafile picture = ReadMetafile(file.filePath().toStdString());
                for (QRectF target : {QRectF(0, 0, 160, 120), QRectF(10, 10, 7, 3)}) {
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    PaintMetafile(painter, picture, target);
                }
            } catch (const Error&) {
            }
        }
        qInfo("%lld files painted", static_cast<long long>(files.size()));
    }

    // The engine draws a wheel (centre 400, 400, radius 380 of a 1040 x 800
    // picture): every sector of its ring carries ink.
    void engineWheelIsDrawnAcrossTheWheel() {
        const QString engine = QString::fromLocal8Bit(qgetenv("NIVOR_BIN_DIR")) + "/astrolog.exe";
        if (!QFileInfo(engine).isExecutable()) {
            QSKIP("bin/astrolog.exe is not built");
        }
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("astrolog"));
        ChartMoment moment;
        moment.Year = 2024;
        moment.Month = 3;
        moment.Day = 20;
        moment.Hour = 9;
        moment.Minute = 6;
        moment.Meridiem = "AM";
        moment.Zone = "6";
        moment.Longitude = "93W21";
        moment.Latitude = "45N05";
        const OptionValues options;
        WriteTextLines(dir.filePath("astrolog/input.txt").toStdString(),
                       SwitchFileLines(AstrologJob::Picture, moment, "", options, ""));
        QProcess run;
        run.setWorkingDirectory(dir.path());
        run.start(engine, {"-i", "input.txt"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);

        const Metafile picture = ReadMetafile(dir.filePath("astrolog/chart.wmf").toStdString());
        QVERIFY(picture.complete);
        MetafileImage view;
        view.SetPicture(picture);
        const QImage image = view.Render(QSize(520, 400));
        const double cx = 200;
        const double cy = 200;
        const double radius = 190;
        for (int sector = 0; sector < 12; ++sector) {
            int ink = 0;
            for (double r = radius * 0.55; r <= radius * 1.02; r += 1) {
                for (double a = sector * 30; a < sector * 30 + 30; a += 0.5) {
                    const double t = a * std::numbers::pi / 180;
                    const QPoint p(static_cast<int>(std::lround(cx + r * std::cos(t))),
                                   static_cast<int>(std::lround(cy - r * std::sin(t))));
                    ink += IsWhite(image.pixel(p)) ? 0 : 1;
                }
            }
            QVERIFY2(ink > 40,
                     qPrintable(QString("sector %1 has %2 ink samples").arg(sector).arg(ink)));
        }
    }
};

QTEST_MAIN(MetafilePainterTest)
#include "metafile_painter_qtest.moc"
