#include "batch/run_batch.h"

#include "platform/comma_text.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "platform/text_file.h"

#include <cstddef>

namespace nivor {

namespace {

constexpr std::size_t kInputFields = 7;

// The field at `index` (from 0); a line that is too short ends the batch with
// the index asked for, which is the first missing one since fields are asked
// for in rising order from index 2.
const std::string& Field(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size()) {
        throw Error(FormatMessage("List index out of bounds (%d)", static_cast<long long>(index)));
    }
    return fields[index];
}

void AppendValue(std::string& line, const std::string& value) {
    line += QuoteCommaValue(value);
    line += ',';
}

} // namespace

std::string BatchOutputLine(const std::vector<std::string>& fields, const ThelemicDate& parts) {
    std::string line;
    for (std::size_t i = 0; i < kInputFields; ++i) {
        AppendValue(line, Field(fields, i));
    }
    AppendValue(line, parts.Anno);
    AppendValue(line, parts.Sol);
    AppendValue(line, parts.Luna);
    AppendValue(line, parts.Dies);
    return line;
}

bool RunBatch(const std::string& inputPath, const std::string& outputPath, BatchTarget& target,
              const FormatSettings& format, int currentYear, const BatchProgress& progress) {
    const std::vector<std::string> lines = ReadTextLines(inputPath);
    const std::string savedLong = target.Long();
    const std::string savedLat = target.Lat();

    std::vector<std::string> output;
    output.reserve(lines.size());
    bool goOn = true;
    for (const std::string& line : lines) {
        if (progress && !(goOn = progress(output.size(), lines.size())))
            break;
        const std::vector<std::string> fields = SplitCommaText(line);
        // Positions 3 to 7 in this order, so a short line fails at its first
        // missing field after the earlier ones have been set.
        target.SetDate(StrToDate(Field(fields, 2), format, currentYear));
        target.SetTime(StrToTime(Field(fields, 3), format));
        target.SetZone(Field(fields, 4));
        target.SetLong(Field(fields, 5));
        target.SetLat(Field(fields, 6));
        target.Calculate();
        output.push_back(BatchOutputLine(fields, target.LastThelemicDate()));
    }

    if (goOn && progress)
        goOn = progress(output.size(), lines.size());

    target.SetLong(savedLong);
    target.SetLat(savedLat);
    if (goOn)
        WriteTextLinesAtomic(outputPath, output);
    return goOn;
}

} // namespace nivor
