/*
 * Runs a batch conversion against the main window's calculation context and leaves the window
 * showing the last record. RunBatchOnWindow builds a CalculationBatchTarget that labels record
 * errors with PlacedInBox and keeps the window painting between records. It then refreshes the
 * window, and any visible Options window, whether the run returns or throws. RunBatchWithProgress
 * wraps it in a modal progress dialog whose callback stops the run once Cancel is pressed.
 */
#include "app/window_batch.h"

#include "cli/batch_command.h"
#include "app/main_window.h"
#include "app/options_window.h"
#include "batch/calculation_batch_target.h"
#include "qt/win1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace nivor {

std::string PlacedInBox(const std::string& text, const std::string& file, std::size_t line) {
    return text + " (line " + std::to_string(line) + " of " +
           ToWin1252(QFile::decodeName(QByteArray::fromStdString(file))) + ")";
}

BatchSummary RunBatchOnWindow(MainWindow& window, const std::string& inputPath,
                              const std::string& outputPath, BatchEncoding encoding,
                              const BatchProgress& progress) {
    // User input is held back between records, so the window repaints but takes no commands.
    CalculationBatchTarget target(window.Context(), PlacedInBox, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const auto showEnd = [&] {
        window.ShowBatchEnd(target);
        // An open Options window shows the place as it now stands.
        if (OptionsWindow* options = window.OptionsView();
            options != nullptr && options->isVisible()) {
            options->ShowValues();
        }
    };
    // The window is updated on both paths, and the exception is rethrown unchanged.
    try {
        const BatchSummary summary =
            RunBatchOnTarget(target, window.Format(), inputPath, outputPath, progress, encoding);
        showEnd();
        return summary;
    } catch (...) {
        showEnd();
        throw;
    }
}

std::optional<std::size_t> RunBatchWithProgress(MainWindow& window, const std::string& inputPath,
                                                const std::string& outputPath,
                                                BatchEncoding encoding) {
    QProgressDialog progress(&window);
    progress.setObjectName(QStringLiteral("batchProgress"));
    progress.setWindowTitle(QStringLiteral("Nivor"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Without these, reaching the maximum would hide or reset the dialog mid-run.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    std::size_t records = 0;
    const BatchSummary summary = RunBatchOnWindow(
        window, inputPath, outputPath, encoding,
        [&](std::size_t done, std::size_t count) {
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
            // All events pass here, so the Cancel click is seen. Returning false asks the run to
            // stop.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    if (!summary.written)
        return std::nullopt;
    return records;
}

} // namespace nivor
