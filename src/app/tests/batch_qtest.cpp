// The batch through the main window: its pickers, place values and Calculate,
// the File > Batch dialogs and progress.
#include "app/main_window.h"
#include "app/batch_dialogs.h"
#include "testing/window_fixture.h"
#include "platform/error.h"
#include "qt/win1252.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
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

// Answers the batch's file dialogs in place of the user: an empty answer
// cancels. Notes the folder the input dialog would start in and the output
// name it would propose; `utf8` is the encoding chosen.
class StubChooser : public BatchFileChooser {
public:
    StubChooser(QString input, QString output, std::vector<QString>* folders, bool utf8 = false)
        : input_(std::move(input)), output_(std::move(output)), folders_(folders), utf8_(utf8) {}
    QString ChooseInput(QWidget*, const QString& folder) override {
        folders_->push_back(folder);
        return input_;
    }
    QString ChooseOutput(QWidget*, const QString& proposed, bool& utf8) override {
        folders_->push_back(proposed);
        offeredUtf8 = utf8;
        utf8 = utf8_;
        return output_;
    }
    bool offeredUtf8 = true;

private:
    QString input_, output_;
    std::vector<QString>* folders_;
    bool utf8_;
};

// Presses the progress dialog's Cancel once it shows `record`.
class CancelAt : public QObject {
public:
    explicit CancelAt(QString record) : record_(std::move(record)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->labelText() == record_ && !dialog->wasCanceled()) {
                labels << dialog->labelText();
                dialog->cancel();
            }
        });
        timer_.start(0);
    }
    QStringList labels;

private:
    QString record_;
    QTimer timer_;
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
        QCOMPARE(window.Options().Longitude, std::string("1W00"));
        QCOMPARE(window.Options().Latitude, std::string("1N00"));
        QVERIFY(window.ResultField()->toPlainText().contains(QStringLiteral("Dies Martis")));
        QVERIFY(fx_->messages.errors.empty());
    }

    // A failed record fails its row alone: it is told in a box with its line,
    // written with empty parts, and the batch goes on; the place comes back.
    // The date picker changed after the last calculation, so the result field
    // asks for one.
    void runBatch_failedRecordIsToldAndTheBatchGoesOn() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", "a,b,5/20/2024,3:07PM,5,0W10,51N30\r\n"
                                 "c,d,5/21/2024,25:00,-1,2E21,48N52\r\n");
        WriteFileBytes("out.csv", "old\r\n");

        window.RunBatch("in.csv", "out.csv");

        QCOMPARE(fx_->messages.errors,
                 std::vector<std::string>{"'25:00' is not a valid time (line 2 of in.csv)"});
        QCOMPARE(ReadFileBytes("out.csv"),
                 std::string("a,b,5/20/2024,3:07PM,5,0W10,51N30,Vx, 6\xB0 Taurus,17\xB0 "
                             "Taurus,Lun\xE6,\r\n"
                             "c,d,5/21/2024,25:00,-1,2E21,48N52,,,,,\r\n"));
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 5, 21));
        QCOMPARE(window.TimePicker()->time(), QTime(15, 7));
        QCOMPARE(window.Options().Zone, std::string("1"));
        QCOMPARE(window.Options().Longitude, std::string("1W00"));
        QCOMPARE(window.Options().Latitude, std::string("1N00"));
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

    void convertFile_choosesBothFilesAndConverts_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("converted");
        QTest::newRow("both chosen") << "in.csv"
                                     << "sub/out.csv" << 2 << true;
        QTest::newRow("input cancelled") << QString() << "sub/out.csv" << 1 << false;
        QTest::newRow("output cancelled") << "in.csv" << QString() << 2 << false;
    }
    void convertFile_choosesBothFilesAndConverts() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, dialogs);
        QFETCH(bool, converted);
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);
        std::filesystem::create_directory("sub");
        const QString here = QDir::currentPath();
        std::vector<QString> folders;
        window.SetBatchFileChooser(std::make_unique<StubChooser>(
            input.isEmpty() ? input : here + "/" + input,
            output.isEmpty() ? output : here + "/" + output, &folders));

        window.ConvertFile();

        QCOMPARE(int(folders.size()), dialogs);
        QCOMPARE(folders[0], here); // nothing stored yet: the current folder
        if (dialogs == 2) // the output proposed beside the input
            QCOMPARE(folders[1], here + "/in-thelemic.csv");
        QCOMPARE(std::filesystem::exists("sub/out.csv"), converted);
        if (!converted) {
            QVERIFY(fx_->messages.messages.empty());
            return;
        }
        QCOMPARE(ReadFileBytes("sub/out.csv"), std::string(kTwoResults));
        QCOMPARE(fx_->messages.messages,
                 std::vector<std::string>{
                     ToWin1252("Converted 2 moments into " + here + "/sub/out.csv.")});
        // The next batch starts in the folders chosen this time.
        const std::string settings = ReadFileBytes(fx_->settingsPath);
        QVERIFY(settings.find("Batch Input Folder=" + here.toStdString() + "\r\n") !=
                std::string::npos);
        QVERIFY(settings.find("Batch Output Folder=" + here.toStdString() + "/sub\r\n") !=
                std::string::npos);
        folders.clear();
        window.SetBatchFileChooser(std::make_unique<StubChooser>(QString(), QString(), &folders));
        window.ConvertFile();
        QCOMPARE(folders, std::vector<QString>{here});
    }

    // File > Batch offers the output encoding: UTF-8 as --utf8 writes it.
    void convertFile_writesTheChosenEncoding() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);
        const QString here = QDir::currentPath();
        std::vector<QString> folders;
        auto chooser = std::make_unique<StubChooser>(here + "/in.csv", here + "/in-thelemic.csv",
                                                     &folders, true);
        StubChooser* asked = chooser.get();
        window.SetBatchFileChooser(std::move(chooser));
        window.ConvertFile();
        QVERIFY(!asked->offeredUtf8); // Windows-1252 first, as before
        const std::string written = ReadFileBytes("in-thelemic.csv");
        QVERIFY(written.find("\xC2\xB0") != std::string::npos); // the degree sign in UTF-8
        QVERIFY(written.find("Lun\xC3\xA6") != std::string::npos);
    }

    // Cancel after the first record: the run stops there, the output keeps
    // its bytes, the status bar says so (no box), and the place is put back.
    void convertFile_cancelLeavesTheOldOutput() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);
        const std::string old = "old\r\nbytes\x00\xFF";
        WriteFileBytes("out.csv", old);
        const QString here = QDir::currentPath();
        std::vector<QString> folders;
        window.SetBatchFileChooser(
            std::make_unique<StubChooser>(here + "/in.csv", here + "/out.csv", &folders));
        CancelAt cancel(QStringLiteral("Record 2 of 2"));
        window.ConvertFile();

        QCOMPARE(cancel.labels, QStringList{QStringLiteral("Record 2 of 2")});
        // Only the first record was calculated; the window shows it.
        QCOMPARE(window.DatePicker()->date(), QDate(2024, 5, 20));
        QVERIFY(window.ResultField()->toPlainText().contains(QStringLiteral("Dies Lun")));
        QCOMPARE(ReadFileBytes("out.csv"), old);
        QVERIFY(fx_->messages.messages.empty());
        QVERIFY(fx_->messages.errors.empty());
        QCOMPARE(window.Options().Longitude, std::string("1W00"));
        QCOMPARE(window.Options().Latitude, std::string("1N00"));
        QVERIFY(window.findChild<QProgressDialog*>() == nullptr);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Cancelled after 1 of 2 records; %1 left as it was")
                     .arg(QDir::toNativeSeparators(here + "/out.csv")));
    }

    // The status-bar clock keeps going while the batch runs: its timer (made
    // quick here) fires between records.
    void convertFile_clockRunsDuringTheBatch() {
        MainWindow window(fx_->NewContext());
        SetUp(window);
        WriteFileBytes("in.csv", kTwoRecords);
        const QString here = QDir::currentPath();
        std::vector<QString> folders;
        window.SetBatchFileChooser(
            std::make_unique<StubChooser>(here + "/in.csv", here + "/out.csv", &folders));
        int readings = 0;
        window.SetClock([&readings] {
            ++readings;
            return QDateTime(QDate(2024, 5, 20), QTime(12, 0));
        });
        auto* clock = window.findChild<QTimer*>(QStringLiteral("clockTimer"));
        QVERIFY(clock != nullptr);
        clock->setInterval(1);
        QTest::qWait(5); // let a first tick pass outside the batch
        const int before = readings;
        window.ConvertFile();
        QVERIFY(readings > before);
        QCOMPARE(fx_->messages.messages.size(), std::size_t{1});
    }

private:
    // Known options and place, so results and restored texts are exact.
    static void SetUp(MainWindow& window) {
        OptionValues& options = window.Options();
        options.YearFormat = YearFormat::AllRoman;  // "IVv"
        options.SignDegrees = SignDegrees::Degrees; // degrees
        options.Longitude = "1W00";
        options.Latitude = "1N00";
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
