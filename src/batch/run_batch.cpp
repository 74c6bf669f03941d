#include "batch/run_batch.h"

#include "calc/thelemic_date.h"
#include "platform/comma_text.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/utf8_text.h"

#include <cstddef>
#include <string_view>

namespace nivor {

namespace {

constexpr std::size_t kInputFields = 7;

// The field at `index` (from 0); a line that is too short ends the batch.
const std::string& Field(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size()) {
        throw Error("The line has fewer than seven fields.");
    }
    return fields[index];
}

// An echoed input value that would not read back as itself bare (a comma, a
// quote, a blank or a control byte would split or shift it) is quoted.
std::string EchoedValue(const std::string& value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 1 && byte <= 32) {
            std::string quoted = "\"";
            for (const char d : value) {
                quoted += d;
                if (d == '"') {
                    quoted += '"';
                }
            }
            return quoted + '"';
        }
    }
    return QuoteCommaValue(value);
}

// The input's lines; a byte 0 anywhere stops the batch before anything runs.
struct BatchInput {
    std::vector<std::string> lines;
    bool utf8 = false; // a byte order mark, or valid UTF-8 beyond ASCII
};

BatchInput ReadBatchInput(const std::string& path) {
    BatchInput input;
    std::string bytes = ReadRegularFile(path, kBatchInputLimit);
    std::string_view text = bytes;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
        input.utf8 = true;
    }
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        std::size_t line = SplitLines(before).size();
        if (before.empty() || before.back() == '\r' || before.back() == '\n') {
            ++line;
        }
        throw BatchRecordError(path, line, "the line holds a NUL byte");
    }
    const std::string body(text);
    input.utf8 = input.utf8 || (HasNonAscii(body) && IsValidUtf8(body));
    input.lines = SplitLines(text);
    return input;
}

// A row for an output in UTF-8: the echoed values as the input gave them
// when it was UTF-8, else converted from Windows-1252; the computed parts
// converted.
std::string Utf8OutputLine(std::vector<std::string> fields, ThelemicDate parts, bool utf8Input) {
    if (!utf8Input) {
        for (std::string& field : fields) {
            field = Win1252ToUtf8(field);
        }
    }
    for (std::string* part : {&parts.Anno, &parts.Sol, &parts.Luna, &parts.Dies}) {
        *part = Win1252ToUtf8(*part);
    }
    return BatchOutputLine(fields, parts);
}

} // namespace

BatchRecordError::BatchRecordError(const std::string& file, std::size_t line,
                                   const std::string& text)
    : Error(file + ":" + std::to_string(line) + ": " + text), file_(file), line_(line),
      text_(text) {}

std::string BatchOutputLine(const std::vector<std::string>& fields, const ThelemicDate& parts) {
    std::string line;
    for (std::size_t i = 0; i < kInputFields; ++i) {
        line += EchoedValue(Field(fields, i));
        line += ',';
    }
    for (const std::string* part : {&parts.Anno, &parts.Sol, &parts.Luna, &parts.Dies}) {
        line += QuoteCommaValue(*part);
        line += ',';
    }
    return line;
}

BatchSummary RunBatch(const std::string& inputPath, const std::string& outputPath,
                      BatchTarget& target, const FormatSettings& format, int currentYear,
                      const BatchProgress& progress, BatchEncoding encoding) {
    const BatchInput input = ReadBatchInput(inputPath);
    const std::vector<std::string>& lines = input.lines;
    const std::string savedZone = target.Zone();
    const std::string savedLong = target.Long();
    const std::string savedLat = target.Lat();

    BatchSummary summary;
    std::vector<std::string> output;
    output.reserve(lines.size());
    bool goOn = true;
    std::size_t lineNumber = 0;
    for (const std::string& line : lines) {
        if (progress && !(goOn = progress(output.size(), lines.size()))) {
            break;
        }
        ++lineNumber;
        target.BeginRecord(inputPath, lineNumber);
        try {
            const std::vector<std::string> fields = SplitCommaText(line);
            // Positions 3 to 7 in this order, so a short line fails at its
            // first missing field after the earlier ones have been set.
            const DateTime date = StrToDate(Field(fields, 2), format, currentYear);
            // The date pickers hold only the years the engine computes; a date
            // outside them ends the batch with Calculate's error rather than
            // being moved to the nearest date they hold.
            const DateParts day = DecodeDate(date);
            CheckCalculableDate(day.year, day.month, day.day);
            target.SetDate(date);
            target.SetTime(StrToTime(Field(fields, 3), format));
            target.SetZone(Field(fields, 4));
            target.SetLong(Field(fields, 5));
            target.SetLat(Field(fields, 6));
            target.Calculate();
            if (target.LastCalculationFailed()) {
                ++summary.failed;
            }
            output.push_back(encoding == BatchEncoding::Utf8
                                 ? Utf8OutputLine(fields, target.LastThelemicDate(), input.utf8)
                                 : BatchOutputLine(fields, target.LastThelemicDate()));
        } catch (const Error& error) {
            throw BatchRecordError(inputPath, lineNumber, error.what());
        }
        ++summary.records;
    }
    if (goOn && progress) {
        goOn = progress(output.size(), lines.size());
    }

    target.SetZone(savedZone);
    target.SetLong(savedLong);
    target.SetLat(savedLat);
    if (goOn) {
        WriteTextLinesAtomic(outputPath, output);
        summary.written = true;
    }
    return summary;
}

} // namespace nivor
