#pragma once

#include "batch/batch_target.h"

#include <string>

namespace nivor {

class TNivor;

// The main window as a batch target: the date and time pickers, the place
// option values (shown at once in the Options window when it is open) and the
// window's own Calculate command.
class WindowBatchTarget : public BatchTarget {
public:
    explicit WindowBatchTarget(TNivor& window) : window_(window) {}

    void SetDate(DateTime date) override;
    void SetTime(DateTime time) override;
    void SetZone(const std::string& zone) override;
    void SetLong(const std::string& longitude) override;
    void SetLat(const std::string& latitude) override;
    std::string Long() const override;
    std::string Lat() const override;
    void Calculate() override;
    const TThelemicDate& LastThelemicDate() const override;

private:
    void ShowPlace();

    TNivor& window_;
};

// The body of the main window's RunBatch: converts `inputPath` into
// `outputPath` (file-system names, as QFile::encodeName gives them) with the
// window's locale and the current year. A file error names the file as the
// user typed it.
void RunBatchOnWindow(TNivor& window, const std::string& inputPath, const std::string& outputPath);

} // namespace nivor
