#pragma once

#include "bridge/astrolog_job.h"
#include "bridge/work_folder.h"
#include "options/option_values.h"

#include <string>

namespace nivor {

class EngineOutputWindow;
class ChartWindow;

// The main window's ShowEngineOutput: fills the output window with the engine's
// listings (emptied first when ClearOutput is on), loads "chart.wmf" into the chart
// window and shows it when the file exists, then shows the output window in
// front. Raises Error("Cannot open file %s") for a listing or picture that
// cannot be read and Error("Metafile is not valid") for a picture of another
// form; the text appended before stays, the chart keeps its picture and
// neither window is shown by that run.
void ShowAstrologOutput(EngineOutputWindow& output, ChartWindow& wheel, const OptionValues& options,
                        const std::string& workingFolder = kDefaultWorkingFolder);
// The same for the listings and the picture of `engine`.
void ShowAstrologOutput(EngineOutputWindow& output, ChartWindow& wheel, const OptionValues& options,
                        const EnginePlace& engine);

} // namespace nivor
