#pragma once

#include "bridge/astrolog_job.h"
#include "platform/folder_lock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nivor {

// The engine's files of an EnginePlace, wherever they stand: in the memory of
// its serving engine when it has one (EnginePlace::served), else in its
// working folder (work_folder.h, with the same messages). Readers and writers
// of listings go through these, so a calculation reads the same bytes either
// way.

// Writes the file `name` afresh (see WriteEngineFile in work_folder.h).
void WriteEngineFile(const EnginePlace& place, const std::string& name,
                     const std::vector<std::string>& lines);
// Deletes each file of `names` that is there; no error.
void DeleteEngineFiles(const EnginePlace& place, const std::vector<std::string>& names);
// The lines of the listing `name`, or nothing when it is missing.
std::optional<std::vector<std::string>> ReadEngineListing(const EnginePlace& place,
                                                          const std::string& name);
// The bytes of the file `name`, or nothing; `tooLargeFormat` (with the file's
// name for %s) past `limit` bytes.
std::optional<std::string> ReadEngineFile(const EnginePlace& place, const std::string& name,
                                          std::size_t limit, const char* tooLargeFormat);

// A calculation's hold on its place: the working folder's lock (FolderLock)
// for an engine that works in a folder; nothing for a serving engine, whose
// files no other process can reach.
class EnginePlaceHold {
public:
    explicit EnginePlaceHold(const EnginePlace& place,
                             const std::function<void()>& whileWaiting = {},
                             std::chrono::milliseconds patience = FolderLock::kPatience);
    ~EnginePlaceHold();
    EnginePlaceHold(const EnginePlaceHold&) = delete;
    EnginePlaceHold& operator=(const EnginePlaceHold&) = delete;

private:
    std::unique_ptr<FolderLock> lock_;
};

// The place for this process's calculations: the bundled engine serving over
// a pipe when the engine found is Nivor's own (no folder at all), else the
// working folder that WorkFolder::Choose gives, kept in `folder` (which must
// outlive the place). A trusted "astrolog.exe.pif" in the current folder
// always takes the file interface.
EnginePlace ChooseEnginePlace(WorkFolder& folder);

} // namespace nivor
