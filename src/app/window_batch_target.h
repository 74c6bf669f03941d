#pragma once

#include "batch/batch_target.h"
#include "batch/run_batch.h"

#include <cstddef>
#include <optional>
#include <string>

namespace nivor {

class MainWindow;

// The main window as a batch target: the date and time pickers, the place
// option values (shown at once in the Options window when it is open) and the
// window's own Calculate command. Only for the length of one batch run.
class WindowBatchTarget : public BatchTarget {
public:
    explicit WindowBatchTarget(MainWindow& window) : window_(window) {}

    void SetDate(DateTime date) override;
    void SetTime(DateTime time) override;
    void SetZone(const std::string& zone) override;
    void SetLong(const std::string& longitude) override;
    void SetLat(const std::string& latitude) override;
    std::string Long() const override;
    std::string Lat() const override;
    std::string Zone() const override;
    void BeginRecord(const std::string& file, std::size_t line) override;
    void Calculate() override;
    const ThelemicDate& LastThelemicDate() const override;
    bool LastCalculationFailed() const override;

    // Ends the run: a picker set after the last Calculate (the record failed
    // before its calculation) shows the picker-change prompt in the result
    // field, as a change of the picker by hand does.
    void Finish();

private:
    void ShowPlace();

    MainWindow& window_;
    std::string file_; // the record being converted, for the messages
    std::size_t line_ = 0;
    bool engineFailed_ = false; // the last Calculate told an engine failure
    // The pickers are set without their change signal, whose prompt Calculate
    // would overwrite at once; this notes a change that no Calculate followed.
    bool pickerChanged_ = false;
};

// The body of the main window's RunBatch: converts `inputPath` into
// `outputPath` (file-system names, as QFile::encodeName gives them) with the
// window's locale and the current year. A file error names the file as the
// user typed it. What a record tells or raises says where: "FILE:LINE: TEXT"
// on standard error (a batch without a display), "TEXT (line N of FILE)" in a
// box.
BatchSummary RunBatchOnWindow(MainWindow& window, const std::string& inputPath,
                              const std::string& outputPath,
                              BatchEncoding encoding = BatchEncoding::Win1252);

// A record's text with its place, in the form for where it is told.
std::string PlacedText(const std::string& text, const std::string& file, std::size_t line);

// The File > Batch run: RunBatchOnWindow with an application-modal progress
// dialog "Record N of M" and its Cancel button. Events are let through
// between records, so the window's clock keeps running. Cancel stops the run
// after the record in hand; the output file is then left as it was and
// nothing is returned. Otherwise returns the number of records converted.
std::optional<std::size_t> RunBatchWithProgress(MainWindow& window, const std::string& inputPath,
                                                const std::string& outputPath,
                                                BatchEncoding encoding = BatchEncoding::Win1252);

} // namespace nivor
