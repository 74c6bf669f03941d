#include "views/astrolog_output_view.h"

#include "bridge/engine_files.h"
#include "bridge/work_folder.h"
#include "bridge/astrolog_output.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"
#include "metafile/metafile.h"
#include "views/metafile_image.h"

namespace nivor {

namespace {

void ShowInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void ShowAstrologOutput(EngineOutputWindow& output, ChartWindow& wheel, const OptionValues& options,
                        const std::string& workingFolder) {
    ShowAstrologOutput(output, wheel, options, EnginePlace{workingFolder, std::string(), nullptr});
}

void ShowAstrologOutput(EngineOutputWindow& output, ChartWindow& wheel, const OptionValues& options,
                        const EnginePlace& workingFolder) {
    std::vector<std::string> lines = output.Lines();
    try {
        AppendAstrologListings(lines, options.ClearOutput, workingFolder);
    } catch (...) {
        output.SetLines(std::move(lines));
        throw;
    }
    output.SetLines(std::move(lines));

    // Read as the listings are, through the working folder itself.
    if (const std::optional<std::string> picture =
            ReadEngineFile(workingFolder, kChartPictureFile, kMaxMetafileBytes,
                           "The engine's picture %s is too large")) {
        wheel.ChartImage()->SetPicture(ParseMetafile(*picture));
        ShowInFront(wheel);
    }
    ShowInFront(output);
}

} // namespace nivor
