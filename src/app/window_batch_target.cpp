#include "app/window_batch_target.h"

#include "app/main_window.h"
#include "batch/run_batch.h"
#include "bridge/astrolog_job.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "settings/options_window.h"
#include "widgets/qt_datetime.h"
#include "widgets/win1252.h"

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

void WindowBatchTarget::Calculate() {
    pickerChanged_ = false; // Calculate replaces the result field's text first
    window_.Calculate();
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
void RenameInMessage(std::string& message, const char* pattern, const std::string& path) {
    if (message == FormatMessage(pattern, path)) {
        message =
            FormatMessage(pattern, ToWin1252(QFile::decodeName(QByteArray::fromStdString(path))));
    }
}

} // namespace

namespace {

bool ConvertOnWindow(MainWindow& window, const std::string& inputPath,
                     const std::string& outputPath, const BatchProgress& progress) {
    WindowBatchTarget target(window);
    try {
        const bool written = RunBatch(inputPath, outputPath, target, window.Format(),
                                      QDate::currentDate().year(), progress);
        target.Finish();
        return written;
    } catch (const Error& error) {
        target.Finish();
        std::string message = error.what();
        RenameInMessage(message, "Cannot open file %s", inputPath);
        RenameInMessage(message, "Cannot create file %s", outputPath);
        throw Error(message);
    }
}

} // namespace

void RunBatchOnWindow(MainWindow& window, const std::string& inputPath,
                      const std::string& outputPath) {
    ConvertOnWindow(window, inputPath, outputPath, {});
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
    const bool written =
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
    if (!written)
        return std::nullopt;
    return records;
}

} // namespace nivor
