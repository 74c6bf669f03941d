// The batch through the main window: its pickers, place values and Calculate,
// the File > Batch dialogs, and the command-line start with a display.
#include "app/main_window.h"
#include "batch/headless_batch_start.h"
#include "calc/tests/window_fixture.h"
#include "platform/error.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace nivor;
using nivor::testing::ReadFileBytes;
using nivor::testing::WindowFixture;
using nivor::testing::WriteFileBytes;

namespace {

// 20 May 2024 is a Monday, 21 May a Tuesday; both in the year count 120.
const char* const kTwoRecords = "\"Smith, John\",first,5/20/2024,3:07PM,5,0W10,51N30\r\n"
                                "plain,second,5/21/2024,0:30,-1,2E21,48N52\r\n";
const char* const kTwoResults =
    "\"Smith, John\",first,5/20/2024,3:07PM,5,0W10,51N30,Vx, 6\xB0 Taurus,17\xB0 "
    "Taurus,Lun\xE6,\r\n"
    "plain,second,5/21/2024,0:30,-1,2E21,48N52,Vx, 6\xB0 Taurus,17\xB0 Taurus,Martis,\r\n";

// What one text-entry dialog showed, and what the test did with it.
struct DialogSeen {
    QString title, label, text, selected;
    int maxLength = 0;
};

// Answers the modal text-entry dialogs as they come up: each answer is the
// text to confirm, or a null string to cancel.
class DialogDriver : public QObject {
public:
    explicit DialogDriver(std::vector<QString> answers) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(10);
    }

    std::vector<DialogSeen> seen;

private:
    void Poll() {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == last_ || seen.size() >= answers_.size()) {
            return;
        }
        last_ = dialog;
        auto* edit = dialog->findChild<QLineEdit*>();
        seen.push_back({dialog->windowTitle(), dialog->labelText(), dialog->textValue(),
                        edit ? edit->selectedText() : QString(), edit ? edit->maxLength() : 0});
        const QString& answer = answers_[seen.size() - 1];
        if (answer.isNull()) {
            dialog->reject();
        } else {
            dialog->setTextValue(answer);
            dialog->accept();
        }
    }

    std::vector<QString> answers_;
    QTimer timer_;
    QPointer<QInputDialog> last_;
};

} // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fx_.reset(); }

    void runBatch_drivesTheWindowAndPutsThePlaceBack() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);

        window.RunBatch("in.csv", "out.csv");

        QCOMPARE(ReadFileBytes("out.csv"), std::string(kTwoResults));
        // The pickers and the result field keep the last record; the place,
        // zone included, comes back, so the next Calculate uses it.
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 5, 21));
        QCOMPARE(window.TimePicker()->time(), QTime(0, 30));
        QCOMPARE(window.Options().Zone, std::string("1"));
        QCOMPARE(window.Options().Long, std::string("1W00"));
        QCOMPARE(window.Options().Lat, std::string("1N00"));
        QVERIFY(window.ResultField()->toPlainText().contains(QStringLiteral("Dies Martis")));
        QVERIFY(fx_->messages.errors.empty());
    }

    // A failed record stops the batch: no output, and the controls keep what
    // the failing record set.
    void runBatch_failureLeavesTheFailingRecordsValues() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", "a,b,5/20/2024,3:07PM,5,0W10,51N30\r\n"
                                 "c,d,5/21/2024,25:00,-1,2E21,48N52\r\n");
        WriteFileBytes("out.csv", "old\r\n");

        try {
            window.RunBatch("in.csv", "out.csv");
            QFAIL("no error for a bad time");
        } catch (const Error& e) {
            // In a box the place comes after the text.
            QCOMPARE(std::string(e.what()), std::string("'25:00' is not a valid time (line 2 of "
                                                        "in.csv)"));
        }
        QCOMPARE(ReadFileBytes("out.csv"), std::string("old\r\n"));
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 5, 21));
        QCOMPARE(window.TimePicker()->time(), QTime(15, 7));
        QCOMPARE(window.Options().Zone, std::string("5"));
        QCOMPARE(window.Options().Long, std::string("0W10"));
        QCOMPARE(window.Options().Lat, std::string("51N30"));
        // The date picker changed after the last calculation.
        QCOMPARE(window.ResultField()->toPlainText(),
                 QStringLiteral("- Click Calculate Button to Compute -"));
    }

    // File-system names are bytes (UTF-8); the message shows the name as typed.
    void runBatch_fileErrorNamesTheFileAsTyped() {
        MainWindow window(fx_->NewContext());
        const std::string path =
            QFile::encodeName(QString::fromUtf8("donn\u00e9es.csv")).toStdString();
        QCOMPARE(path, std::string("donn\xC3\xA9"
                                   "es.csv"));
        try {
            window.RunBatch(path, "out.csv");
            QFAIL("no error for a missing file");
        } catch (const Error& e) {
            QCOMPARE(std::string(e.what()), std::string("Cannot open file donn\xE9"
                                                        "es.csv: No such file or directory"));
        }
    }

    // Names are passed to the system as the bytes they are: a Latin-1 name
    // (no valid UTF-8) reads, and an output name of 255 bytes is written (its
    // temporary beside it fits too).
    void runBatch_anyBytesAndTheLongestNameWork() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        const std::string input = "caf\xE9-in.csv";
        const std::string output = std::string(251, 'o') + ".csv";
        WriteFileBytes(input, kTwoRecords);
        window.RunBatch(input, output);
        QCOMPARE(ReadFileBytes(output), std::string(kTwoResults));
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            QVERIFY2(entry.path().filename().string().find(".tmp-") == std::string::npos,
                     "no temporary file is left");
        }
    }

    void batch1Click_asksForBothFileNames_data() {
        QTest::addColumn<QString>("inputAnswer");
        QTest::addColumn<QString>("outputAnswer");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("converted");
        QTest::newRow("both confirmed") << "in.csv"
                                        << "out.csv" << 2 << true;
        QTest::newRow("input cancelled") << QString() << "out.csv" << 1 << false;
        QTest::newRow("output cancelled") << "in.csv" << QString() << 2 << false;
    }
    void batch1Click_asksForBothFileNames() {
        QFETCH(QString, inputAnswer);
        QFETCH(QString, outputAnswer);
        QFETCH(int, dialogs);
        QFETCH(bool, converted);
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);

        DialogDriver driver({inputAnswer, outputAnswer});
        window.ConvertFile();

        QCOMPARE(int(driver.seen.size()), dialogs);
        const DialogSeen& first = driver.seen[0];
        QCOMPARE(first.title, QStringLiteral("Input File"));
        QCOMPARE(first.label, QStringLiteral("File name"));
        QCOMPARE(first.text, QStringLiteral("input.txt"));
        QCOMPARE(first.selected, QStringLiteral("input.txt"));
        QCOMPARE(first.maxLength, 255);
        if (dialogs == 2) {
            QCOMPARE(driver.seen[1].title, QStringLiteral("Output File"));
            QCOMPARE(driver.seen[1].label, QStringLiteral("File name"));
            QCOMPARE(driver.seen[1].text, QStringLiteral("output.txt"));
            QCOMPARE(driver.seen[1].maxLength, 255);
        }
        QCOMPARE(std::filesystem::exists("out.csv"), converted);
        if (converted) {
            QCOMPARE(ReadFileBytes("out.csv"), std::string(kTwoResults));
        }
    }

    // With a display a failed command-line batch shows its error and leaves
    // the program open, with no close and no start-up calculation.
    void commandLine_failedBatch_staysOpen() {
        MainWindow window(fx_->NewContext());
        QSignalSpy closed(&window, &MainWindow::Closed);
        window.SetCommandLine({"missing.csv", "out.csv"});
        window.show();
        QTRY_COMPARE(fx_->messages.errors.size(), std::size_t{1});
        QCOMPARE(fx_->messages.errors[0],
                 std::string("Cannot open file missing.csv: No such file or directory"));
        QTest::qWait(50);
        QVERIFY(window.isVisible());
        QCOMPARE(closed.count(), 0);
        QVERIFY(window.ResultField()->toPlainText().isEmpty());
        QVERIFY(!std::filesystem::exists(fx_->settingsPath));
        QVERIFY(!std::filesystem::exists("astrolog/input.txt"));
    }

    // A good command-line batch closes the window (its settings saved), then
    // still calculates once for the last record's moment at the restored place.
    void commandLine_goodBatch_closesThenCalculates() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);
        QSignalSpy closed(&window, &MainWindow::Closed);
        window.SetCommandLine({"in.csv", "out.csv"});
        window.show();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(ReadFileBytes("out.csv"), std::string(kTwoResults));
        QVERIFY(std::filesystem::exists(fx_->settingsPath));
        QVERIFY(
            ReadFileBytes("astrolog/input.txt").find("/qb 5 21 2024 12:30AM ST 1 1W00 1N00\r\n") !=
            std::string::npos);
        QVERIFY(fx_->messages.errors.empty());
    }

    void headlessStart_data() {
        QTest::addColumn<int>("arguments");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<bool>("applies");
        const QByteArray unset;
        QTest::newRow("two, no display") << 2 << unset << unset << true;
        QTest::newRow("two, empty variables") << 2 << QByteArray("") << QByteArray("") << true;
        QTest::newRow("two, X display") << 2 << QByteArray(":0") << unset << false;
        QTest::newRow("two, Wayland display") << 2 << unset << QByteArray("wayland-0") << false;
        QTest::newRow("none") << 0 << unset << unset << false;
        QTest::newRow("one") << 1 << unset << unset << false;
        QTest::newRow("three") << 3 << unset << unset << false;
    }
    void headlessStart() {
        QFETCH(int, arguments);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(bool, applies);
        QCOMPARE(HeadlessBatchStart::Applies(arguments,
                                             display.isNull() ? nullptr : display.constData(),
                                             wayland.isNull() ? nullptr : wayland.constData()),
                 applies);
    }

private:
    // Known options and place, so results and restored texts are exact.
    static void SetUp(MainWindow& window) {
        OptionValues& options = window.Options();
        options.YearFormat = 0;  // "IVv"
        options.SignDegrees = 1; // degrees
        options.Long = "1W00";
        options.Lat = "1N00";
        options.Zone = "1";
    }

    std::unique_ptr<WindowFixture> fx_;
};

// The test data are in the US form of dates and times, which the C locale
// gives; the window reads the system locale once, from the environment.
int main(int argc, char** argv) {
    setenv("LC_ALL", "C", 1);
    QApplication app(argc, argv);
    BatchWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "batch_qtest.moc"
