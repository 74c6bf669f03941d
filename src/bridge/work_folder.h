#pragma once

#include <string>

namespace nivor {

// The folder the engine works in and the front end reads its listings and
// picture from.
//
// When a folder "astrolog" stands below the current folder, that one is used,
// as a hand-made set-up (another engine behind astrolog.exe.pif) expects: the
// engine then runs in the current folder. Otherwise a private folder is made
// for this process: "nivor-PID/astrolog" in $XDG_RUNTIME_DIR, or in the
// system's temporary folder ($TMPDIR, else /tmp) when that variable is unset,
// names no folder or the folder cannot be made there. Both levels are made with mode 0700; when
// "nivor-PID" already exists (left by an earlier process with the same number, or made by someone
// else) a fresh "nivor-PID-XXXXXX" is made instead, never reused. The engine then runs in
// "nivor-PID" and finds "astrolog" below it.
//
// The private folder and everything in it is removed when the object is
// destroyed (or by Remove). When no private folder can be made, the
// relative "astrolog" is used as before, and writing the switch file reports
// the error.
class WorkFolder {
public:
    // Chooses (and when needed makes) the folder for this process.
    static WorkFolder Choose();
    // The relative "astrolog" below the current folder; nothing is made.
    WorkFolder() = default;
    ~WorkFolder();
    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&& other) noexcept;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder of the switch file and the listings, without a trailing
    // "/": "astrolog", or an absolute path ending in "/astrolog".
    const std::string& Path() const { return path_; }
    // The engine's current folder: empty (this process's own), or the parent
    // of a private Path().
    const std::string& EngineFolder() const { return engineFolder_; }
    bool IsPrivate() const { return !engineFolder_.empty(); }

    // Removes a private folder now; afterwards the object names nothing private.
    void Remove();

private:
    std::string path_ = "astrolog";
    std::string engineFolder_;
};

} // namespace nivor
