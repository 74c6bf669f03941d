#pragma once

#include "batch/batch_target.h"
#include "platform/error.h"
#include "platform/format_settings.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nivor {

// How a batch ended: the rows written, and the records among them that
// failed (BatchTarget::RecordFailed, or an engine run that failed by
// BatchTarget::LastCalculationFailed; the row is written all the same).
struct BatchSummary {
    std::size_t records = 0;
    std::size_t failed = 0;
    bool written = false; // the output file was written (the run was not stopped)
};

// The largest batch input read (64 MiB).
inline constexpr std::size_t kBatchInputLimit = 64u << 20;

// What a record's text says when the rest of the file from the start of its
// line is NUL bytes: the text ended there.
inline constexpr const char* kTextEndsAtNul = "the text ends here; only NUL bytes follow";

// Converts a file of moments into a file of Thelemic dates. The input must be
// a regular file of at most kBatchInputLimit bytes; a UTF-8 byte order mark at
// its start is skipped. It is read as a stream, one line at a time, so that
// memory stays in proportion to one record: the first bad line is told at
// once, however large the file. Each input line holds, by comma-text rules,
// Info1, Info2, Date, Time, Zone, Longitude and Latitude (further fields are
// dropped unread). For each line in turn the date and time go to the target
// (read by the locale's rules in `format`; a two-digit year or a date without
// a year take `currentYear`), the place to the option values, Calculate runs,
// and the line's seven fields and the Anno, Sol, Luna and Dies parts are
// written, each followed by a comma. Afterwards Zone, Longitude and Latitude get back
// the texts they had before; the target keeps the last record's date and
// time. The rows then replace the output file in one step (by
// ReplaceFileAtomic's rules; they are spooled to an unnamed temporary file
// meanwhile), so the output may name the input file; "-" is standard output.
//
// One record, one failure: a record that fails (fewer than seven fields,
// "'%s' is not a valid date" or "... valid time", the date errors of
// CheckCalculableDate before the date reaches the target, "the line holds a
// NUL byte", any Error that Calculate raises) is told to the target's
// RecordFailed with its line, counted as failed, and written with its fields
// echoed (empty ones for those it lacks) and the four parts empty; the batch
// goes on. Where only NUL bytes are left in the file the text ends, at the
// start of a line or inside the last one (which is then a record up to its
// first NUL): Note tells it once (kTextEndsAtNul) and the rows up to there
// are the output.
//
// Raises Error only for what stops the whole run, leaving the output file as
// it was:
//   "Cannot open file %s: REASON", "%s is not a regular file", "%s is too
//                                     large"  the input (nothing changed)
//   "Cannot create file %s"           the output cannot be written (the place
//                                     is already restored)
//
// `progress`, when given, is called before each record with the number of
// records done and the number of all records, and once more after the last
// with both equal. It returning false stops the run there: the place is
// restored, the output file is left as it was, and the summary says nothing
// was written.
//
// With BatchEncoding::Utf8 the output is UTF-8: the computed parts are
// converted from Windows-1252, and so are the echoed values unless the input
// itself is UTF-8 (it starts with a byte order mark, or holds valid UTF-8
// beyond ASCII), whose values are echoed as they stand.
using BatchProgress = std::function<bool(std::size_t done, std::size_t count)>;
enum class BatchEncoding { Win1252, Utf8 };
BatchSummary RunBatch(const std::string& inputPath, const std::string& outputPath,
                      BatchTarget& target, const FormatSettings& format, int currentYear,
                      const BatchProgress& progress = {},
                      BatchEncoding encoding = BatchEncoding::Win1252);

// One output line: the first seven fields, then the four parts, each followed
// by a comma. Every value is written exactly as held (blanks, quotes and
// control bytes included), except that a value holding a comma is written in
// double quotes with its inner quotes doubled, so that its comma does not
// shift the later columns. Missing fields are written empty.
std::string BatchOutputLine(const std::vector<std::string>& fields, const ThelemicDate& parts);

} // namespace nivor
