#include "views/astrolog_output_view.h"

#include "platform/text_file.h"
#include "views/astrolog_output.h"
#include "views/gwheel.h"
#include "views/metafile.h"
#include "views/metafile_image.h"
#include "views/nivoradat.h"

namespace nivor {

namespace {

void ShowInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void ShowAstrologOutput(TAData& output, TfWheel& wheel, const TOptionValues& options,
                        const std::string& folder) {
    std::vector<std::string> lines = output.Lines();
    try {
        AppendAstrologListings(lines, options.OClear, folder);
    } catch (...) {
        output.SetLines(std::move(lines));
        throw;
    }
    output.SetLines(std::move(lines));

    const std::string picture = ChartPicturePath(folder);
    if (FileExists(picture)) {
        wheel.Image1()->SetPicture(ReadMetafile(picture));
        ShowInFront(wheel);
    }
    ShowInFront(output);
}

} // namespace nivor
