#include "cli/batch_command.h"

#include "cli/program_context.h"
#include "cli/standard_error_messages.h"
#include "cli/system_context.h"
#include "platform/date_parse.h"
#include "platform/error.h"
#include "qt/win1252.h"

#include <QByteArray>
#include <QFile>

#include <exception>

namespace nivor {

namespace {

// The text of a file-system name as messages show it (Windows-1252).
std::string DisplayName(const std::string& path) {
    return ToWin1252(QFile::decodeName(QByteArray::fromStdString(path)));
}

// The file-system bytes of a name differ from its Windows-1252 text for names
// outside ASCII; messages show the latter.
void RenameInMessage(std::string& message, const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string shown = DisplayName(path);
    for (auto at = message.find(path); at != std::string::npos;
         at = message.find(path, at + shown.size())) {
        message.replace(at, path.size(), shown);
    }
}

} // namespace

std::string PlacedOnLine(const std::string& text, const std::string& file, std::size_t line) {
    return CalculationBatchTarget::PlacedText(text, DisplayName(file), line);
}

BatchSummary RunBatchOnTarget(CalculationBatchTarget& target, const FormatSettings& format,
                              const std::string& inputPath, const std::string& outputPath,
                              const BatchProgress& progress, BatchEncoding encoding) {
    try {
        return RunBatch(inputPath, outputPath, target, format, CurrentYear(), progress, encoding);
    } catch (const Error& error) {
        std::string message = error.what();
        RenameInMessage(message, inputPath);
        RenameInMessage(message, outputPath);
        throw Error(message);
    }
}

int RunBatchCommand(const std::string& inputPath, const std::string& outputPath, bool utf8Output) {
    StandardErrorMessages messages;
    try {
        // The engine's working folder is removed when the command ends.
        SystemContext system(messages);
        ProgramContext& context = system.Context();
        context.Settings().LoadOptionValues(context.Options());

        CalculationBatchTarget target(context, PlacedOnLine);
        const BatchSummary summary =
            RunBatchOnTarget(target, context.Format(), inputPath, outputPath, {},
                             utf8Output ? BatchEncoding::Utf8 : BatchEncoding::Win1252);
        return summary.failed > 0 ? 1 : 0;
    } catch (const std::exception& error) {
        messages.ShowError(error.what());
    } catch (...) {
        messages.ShowError("Unexpected error");
    }
    return 1;
}

} // namespace nivor
