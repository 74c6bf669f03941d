#pragma once

#include "batch/calculation_batch_target.h"
#include "batch/run_batch.h"

#include <cstddef>
#include <string>

namespace nivor {

// A record's text with its place, as standard error tells it: "FILE:LINE:
// TEXT", the file named as the user typed it.
std::string PlacedOnLine(const std::string& text, const std::string& file, std::size_t line);

// RunBatch over `target` with the locale's formats of `format` and the
// current year. `inputPath` and `outputPath` are file-system names (the bytes
// of the command line, or QFile::encodeName of a chosen name); an error that
// stops the run names the files as the user typed them, in Windows-1252.
BatchSummary RunBatchOnTarget(CalculationBatchTarget& target, const FormatSettings& format,
                              const std::string& inputPath, const std::string& outputPath,
                              const BatchProgress& progress = {},
                              BatchEncoding encoding = BatchEncoding::Win1252);

// `nivor IN OUT [--utf8]`: converts the file with the settings file's options
// and place, with no window and no display (a display that is there, or a
// stale DISPLAY, changes nothing), and writes nothing into the settings file.
// Every message goes to standard error, a record's with its FILE:LINE. Returns
// 0 when every record was converted, else 1 (the batch stopped on an error,
// or a record failed).
int RunBatchCommand(const std::string& inputPath, const std::string& outputPath, bool utf8Output);

} // namespace nivor
