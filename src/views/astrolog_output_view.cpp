#include "views/astrolog_output_view.h"

#include "platform/text_file.h"
#include "views/astrolog_output.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"
#include "metafile/metafile.h"
#include "metafile/metafile_image.h"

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
    std::vector<std::string> lines = output.Lines();
    try {
        AppendAstrologListings(lines, options.ClearOutput, workingFolder);
    } catch (...) {
        output.SetLines(std::move(lines));
        throw;
    }
    output.SetLines(std::move(lines));

    const std::string picture = ChartPicturePath(workingFolder);
    if (FileExists(picture)) {
        wheel.ChartImage()->SetPicture(ReadMetafile(picture));
        ShowInFront(wheel);
    }
    ShowInFront(output);
}

} // namespace nivor
