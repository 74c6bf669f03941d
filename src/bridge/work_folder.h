#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nivor {

struct EnginePlace;

// The working folder (the engine's switch file and listings, which the front
// end reads), relative to the current folder, when no private working folder
// is used.
inline constexpr const char* kDefaultWorkingFolder = "astrolog";

// The working folder: the folder the engine works in and the front end reads
// its listings and picture from.
//
// When a folder "astrolog" stands below the current folder, that one is used,
// as a hand-made set-up (another engine behind astrolog.exe.pif) expects: the
// engine then runs in the current folder. It is used only when it may be
// trusted: a real folder (no symbolic link) owned by this user that neither
// group nor others may write; else anyone could swap the switch file or the
// listings (forged results) or lay links there to this user's files. An
// untrusted one is passed over with one line on standard error, said once
// ("./astrolog belongs to another user; using a private folder"). Otherwise,
// or then, a private folder is made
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
    const std::string& WorkingFolder() const { return workingFolder_; }
    // The engine's current folder: empty (this process's own), or the parent
    // of a private WorkingFolder().
    const std::string& EngineCurrentFolder() const { return engineCurrentFolder_; }
    bool IsPrivate() const { return !engineCurrentFolder_.empty(); }

    // Removes a private folder now; afterwards the object names nothing private.
    void Remove();

private:
    std::string workingFolder_ = kDefaultWorkingFolder;
    std::string engineCurrentFolder_;
    int cleanupSlot_ = -1;
};

// Why the start folder's "astrolog" may not be used, or empty when it may
// ("./astrolog belongs to another user").
std::string StartFolderDistrust();

// Sets up what a signal that ends the program cleans up (see
// InstallExitCleanup), and removes this user's private working folders whose
// process is gone (left by a program that was killed). Called once at start.
void PrepareWorkFolders();

// Removes the stale private working folders in `base`: "nivor-PID" and
// "nivor-PID-XXXXXX" folders of this user whose process PID no longer runs.
void RemoveStaleWorkFolders(const std::string& base);

// The largest listing read from the engine (16 MiB), and the most lines one
// may have (far more than any listing of a chart, a day's rises and sets or
// an aspect grid holds).
inline constexpr std::size_t kListingLimit = 16u << 20;
inline constexpr std::size_t kListingLineLimit = 20000;

// The engine's files in a working folder, always through the folder itself,
// never through a path a link could redirect. Each opens the folder anew
// (refusing a link in its place) and checks it may be trusted, then works
// relative to it, with O_NOFOLLOW.
//
// Writes the file `name` afresh (an earlier one is deleted, the new one made
// exclusively). Raises Error("Cannot create file FOLDER/NAME: REASON").
void WriteEngineFile(const std::string& workingFolder, const std::string& name,
                     const std::vector<std::string>& lines);
// Deletes each file of `names` that is there (unlinkat); no error.
void DeleteEngineFiles(const std::string& workingFolder, const std::vector<std::string>& names);
// The lines of the listing `name`, or nothing when it is missing. Raises
// Error("FOLDER/NAME is not a regular file") for a link, FIFO or the like,
// Error("The engine's listing FOLDER/NAME is too large") past kListingLimit,
// Error("The engine's listing FOLDER/NAME has more than 20000 lines") past
// kListingLineLimit (counted before a line is made), and Error("Cannot open file FOLDER/NAME:
// REASON") otherwise.
std::optional<std::vector<std::string>> ReadEngineListing(const std::string& workingFolder,
                                                          const std::string& name);
// The bytes of the engine's file `name` (its picture), likewise: nothing when
// it is missing, the same errors, and `tooLargeFormat` (with the file's path
// for %s) past `limit` bytes.
std::optional<std::string> ReadEngineFile(const std::string& workingFolder,
                                          const std::string& name, std::size_t limit,
                                          const char* tooLargeFormat);
// Raises Error("Cannot use the working folder FOLDER: REASON") when a private
// place's folders may no longer be trusted (checked before every run; the
// start folder's "astrolog" is checked as its files are written).
void CheckEnginePlace(const EnginePlace& place);

} // namespace nivor
