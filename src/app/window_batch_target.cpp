#include "app/window_batch_target.h"

#include "app/main_window.h"
#include "app/headless_batch_start.h"
#include "bridge/astrolog_job.h"
#include "app/program_context.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "app/options_window.h"
#include "qt/qt_datetime.h"
#include "qt/win1252.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFile>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QTimeEdit>

#include <algorithm>
#include <climits>

namespace nivor {

void WindowBatchTarget::SetDate(DateTime date) {
    QDateEdit* picker = window_.DatePicker();
    const QSignalBlocker silent(picker);
    const QDate before = picker->date();
    picker->setDate(ToQDate(date));
    pickerChanged_ = pickerChanged_ || picker->date() != before;
}

void WindowBatchTarget::SetTime(DateTime time) {
    QTimeEdit* picker = window_.TimePicker();
    const QSignalBlocker silent(picker);
    const QTime before = picker->time();
    picker->setTime(ToQTime(time));
    pickerChanged_ = pickerChanged_ || picker->time() != before;
}

void WindowBatchTarget::SetZone(const std::string& zone) {
    window_.Options().Zone = zone;
    ShowPlace();
}

void WindowBatchTarget::SetLong(const std::string& longitude) {
    window_.Options().Long = longitude;
    ShowPlace();
}

void WindowBatchTarget::SetLat(const std::string& latitude) {
    window_.Options().Lat = latitude;
    ShowPlace();
}

std::string WindowBatchTarget::Long() const {
    return window_.Options().Long;
}

std::string WindowBatchTarget::Lat() const {
    return window_.Options().Lat;
}

std::string WindowBatchTarget::Zone() const {
    return window_.Options().Zone;
}

void WindowBatchTarget::BeginRecord(const std::string& file, std::size_t line) {
    file_ = file;
    line_ = line;
}

namespace {

// The window's messages during one record's Calculate, each with the
// record's place.
class PlacedMessages : public UserMessages {
public:
    PlacedMessages(UserMessages& inner, const std::string& file, std::size_t line)
        : inner_(inner), file_(file), line_(line) {}
    // During a calculation a plain message is an engine's failure.
    void ShowMessage(const std::string& text) override {
        told_ = true;
        inner_.ShowMessage(PlacedText(text, file_, line_));
    }
    bool Told() const { return told_; }
    void ShowError(const std::string& text) override {
        inner_.ShowError(PlacedText(text, file_, line_));
    }

private:
    UserMessages& inner_;
    const std::string& file_;
    std::size_t line_;
    bool told_ = false;
};

// The text of a file-system name as messages show it (Windows-1252).
std::string DisplayName(const std::string& path) {
    return ToWin1252(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace

std::string PlacedText(const std::string& text, const std::string& file, std::size_t line) {
    if (HeadlessBatchStart::Active()) {
        return DisplayName(file) + ":" + std::to_string(line) + ": " + text;
    }
    return text + " (line " + std::to_string(line) + " of " + DisplayName(file) + ")";
}

void WindowBatchTarget::Calculate() {
    pickerChanged_ = false; // Calculate replaces the result field's text first
    ProgramContext& context = window_.Context();
    UserMessages& plain = context.Messages();
    PlacedMessages placed(plain, file_, line_);
    context.SetMessages(placed);
    engineFailed_ = false;
    try {
        window_.Calculate();
    } catch (const Error&) {
        context.SetMessages(plain);
        // An engine that failed and was told at FILE:LINE leaves no listing:
        // its record is written with the computed parts empty, counted as
        // failed, and the batch goes on.
        if (!placed.Told()) {
            throw;
        }
    } catch (...) {
        context.SetMessages(plain);
        throw;
    }
    context.SetMessages(plain);
    engineFailed_ = placed.Told();
}

bool WindowBatchTarget::LastCalculationFailed() const {
    return engineFailed_ || BatchTarget::LastCalculationFailed();
}

const ThelemicDate& WindowBatchTarget::LastThelemicDate() const {
    return window_.State().LastThelemicDate;
}

void WindowBatchTarget::Finish() {
    if (pickerChanged_) {
        pickerChanged_ = false;
        window_.PickedMomentChanged();
    }
}

// An open Options window shows the place fields as they now stand.
void WindowBatchTarget::ShowPlace() {
    if (OptionsWindow* options = window_.OptionsView();
        options != nullptr && options->isVisible()) {
        options->ShowValues();
    }
}

namespace {

// The file-system bytes of a name differ from its Windows-1252 text for names
// outside ASCII; messages show the latter.
void RenameInMessage(std::string& message, const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string shown = DisplayName(path);
    for (auto at = message.find(path); at != std::string::npos;
         at = message.find(path, at + shown.size())) {
        message.replace(at, path.size(), shown);
    }
}

} // namespace

namespace {

BatchSummary ConvertOnWindow(MainWindow& window, const std::string& inputPath,
                             const std::string& outputPath, const BatchProgress& progress,
                             BatchEncoding encoding = BatchEncoding::Win1252) {
    WindowBatchTarget target(window);
    try {
        const BatchSummary summary = RunBatch(inputPath, outputPath, target, window.Format(),
                                              QDate::currentDate().year(), progress, encoding);
        target.Finish();
        return summary;
    } catch (const BatchRecordError& error) {
        target.Finish();
        throw Error(PlacedText(error.Text(), error.File(), error.Line()));
    } catch (const Error& error) {
        target.Finish();
        std::string message = error.what();
        RenameInMessage(message, inputPath);
        RenameInMessage(message, outputPath);
        throw Error(message);
    }
}

} // namespace

BatchSummary RunBatchOnWindow(MainWindow& window, const std::string& inputPath,
                              const std::string& outputPath, BatchEncoding encoding) {
    return ConvertOnWindow(window, inputPath, outputPath, {}, encoding);
}

std::optional<std::size_t> RunBatchWithProgress(MainWindow& window, const std::string& inputPath,
                                                const std::string& outputPath) {
    QProgressDialog progress(&window);
    progress.setObjectName(QStringLiteral("batchProgress"));
    progress.setWindowTitle(QStringLiteral("Nivor"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    std::size_t records = 0;
    const BatchSummary summary =
        ConvertOnWindow(window, inputPath, outputPath, [&](std::size_t done, std::size_t count) {
            records = count;
            if (!progress.isVisible()) {
                // Shown before the first record: from then on it is modal, so
                // the events let through below reach no other command.
                progress.setMaximum(static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
                progress.show();
            }
            progress.setLabelText(
                QStringLiteral("Record %1 of %2").arg(std::min(done + 1, count)).arg(count));
            progress.setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    if (!summary.written)
        return std::nullopt;
    return records;
}

} // namespace nivor
