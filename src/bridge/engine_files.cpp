/*
 * Sends every read, write and delete of the engine's files either to the serving engine's
 * in-memory file map or to the working folder's files, depending on whether the place has a served
 * engine. ChooseEnginePlace makes that choice once for the process, and EnginePlaceHold takes the
 * folder lock only in the folder case.
 */
#include "bridge/engine_files.h"

#include "bridge/serving_engine.h"
#include "bridge/work_folder.h"
#include "platform/error.h"
#include "platform/text_file.h"

namespace nivor {

void WriteEngineFile(const EnginePlace& place, const std::string& name,
                     const std::vector<std::string>& lines) {
    if (!place.served) {
        WriteEngineFile(place.workingFolder, name, lines);
        return;
    }
    // Each line gets CR LF after it, which is how the served engine's switch file text is built,
    // so a written file reads back the same either way.
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    place.served->Files()[name] = std::move(bytes);
}

void DeleteEngineFiles(const EnginePlace& place, const std::vector<std::string>& names) {
    if (!place.served) {
        DeleteEngineFiles(place.workingFolder, names);
        return;
    }
    for (const std::string& name : names) {
        place.served->Files().erase(name);
    }
}

std::optional<std::vector<std::string>> ReadEngineListing(const EnginePlace& place,
                                                          const std::string& name) {
    const std::optional<std::string> bytes =
        ReadEngineFile(place, name, kListingLimit, "The engine's listing %s is too large");
    if (!bytes) {
        return std::nullopt;
    }
    return SplitLines(*bytes);
}

std::optional<std::string> ReadEngineFile(const EnginePlace& place, const std::string& name,
                                          std::size_t limit, const char* tooLargeFormat) {
    if (!place.served) {
        return ReadEngineFile(place.workingFolder, name, limit, tooLargeFormat);
    }
    const auto& files = place.served->Files();
    const auto file = files.find(name);
    if (file == files.end()) {
        return std::nullopt;
    }
    // A file of exactly `limit` bytes is still returned.
    if (file->second.size() > limit) {
        throw Error(FormatMessage(tooLargeFormat, name));
    }
    return file->second;
}

EnginePlaceHold::EnginePlaceHold(const EnginePlace& place,
                                 const std::function<void()>& whileWaiting,
                                 std::chrono::milliseconds patience) {
    // For a serving engine lock_ stays empty, so the destructor releases nothing.
    if (!place.served) {
        lock_ = std::make_unique<FolderLock>(place.workingFolder, whileWaiting, patience);
    }
}

EnginePlaceHold::~EnginePlaceHold() = default;

EnginePlace ChooseEnginePlace(WorkFolder& folder) {
    const std::string commandLine = AstrologCommandLine();
    // The program is the text before the first blank. "astrolog.exe -i input.txt" gives
    // "astrolog.exe", while a trusted launcher gives "astrolog.exe.pif" and skips serving.
    const std::string program = commandLine.substr(0, commandLine.find(' '));
    if (program == "astrolog.exe") {
        if (std::unique_ptr<ServingEngine> engine =
                ServingEngine::Start(program, EngineTimeLimit())) {
            EnginePlace place;
            place.served = std::move(engine);
            return place;
        }
    }
    // This is reached for the launcher, or when Start returns null because the child did not start
    // or did not send the handshake.
    folder = WorkFolder::Choose();
    return EnginePlace{folder.WorkingFolder(), folder.EngineCurrentFolder(), nullptr};
}

} // namespace nivor
