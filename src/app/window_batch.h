#pragma once

#include "batch/run_batch.h"

#include <cstddef>
#include <optional>
#include <string>

namespace nivor {

class MainWindow;

// A record's text with its place, as a box tells it: "TEXT (line N of FILE)".
std::string PlacedInBox(const std::string& text, const std::string& file, std::size_t line);

// The window's batch: the core run (CalculationBatchTarget) on the window's
// context, with the window's locale and the current year; `inputPath` and
// `outputPath` are file-system names (as QFile::encodeName gives them).
// Afterwards the window shows the last record as a Calculate of it would:
// the pickers hold its date and time, the result field and caption its
// result (or the picker-change prompt when the last record failed before its
// calculation), an open output window its listings. The place is restored.
// Errors name the files as the user typed them (PlacedInBox for a record).
BatchSummary RunBatchOnWindow(MainWindow& window, const std::string& inputPath,
                              const std::string& outputPath,
                              BatchEncoding encoding = BatchEncoding::Win1252,
                              const BatchProgress& progress = {});

// How a File > Batch run ended: converted whole (`converted` records), or
// cancelled after `done` of `records` records with the output left as it was.
struct WindowBatchOutcome {
    bool cancelled = false;
    std::size_t converted = 0;
    std::size_t done = 0;
    std::size_t records = 0;
};

// The File > Batch run: RunBatchOnWindow with an application-modal progress
// dialog "Record N of M" and its Cancel button. Events are let through
// between records, so the window's clock keeps running. Cancel stops the run
// after the record in hand; the output file is then left as it was.
// `encoding`: the output's, Windows-1252 or UTF-8.
WindowBatchOutcome RunBatchWithProgress(MainWindow& window, const std::string& inputPath,
                                        const std::string& outputPath,
                                        BatchEncoding encoding = BatchEncoding::Win1252);

} // namespace nivor
