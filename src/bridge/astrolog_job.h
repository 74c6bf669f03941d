#pragma once

#include "bridge/work_folder.h"
#include "options/option_values.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nivor {

class UserMessages;

// One civil moment and place for one engine run. Seconds are not part of it.
struct ChartMoment {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;  // 1 to 12
    std::uint16_t Day = 0;    // 1 to 31
    std::uint16_t Hour = 0;   // 12-hour clock, 1 to 12
    std::uint16_t Minute = 0; // 0 to 59
    std::string Meridiem;     // "AM" or "PM"
    std::string Zone;         // as the option value Zone holds it
    std::string Longitude;    // as the option value Longitude holds it
    std::string Latitude;     // as the option value Latitude holds it
};

// Wheel is the text wheel and Picture the wheel drawn as "chart.wmf": a run
// asked for both draws only the picture with Astrolog 7, so each has a run of
// its own. Picture runs before Wheel: its text output goes to "wheel.txt",
// which the Wheel run then replaces.
enum class AstrologJob { Chart, Wheel, Aspects, RiseSet, Picture };

class ServingEngine;

// Where the engine runs: `workingFolder` holds the switch file and the
// listings (the folder "astrolog" below the engine's current folder);
// `engineCurrentFolder` is the engine's current folder, empty for this
// process's own. With `served` (the bundled engine answering over a pipe,
// serving_engine.h) no folder is used: the switch files go to it and the
// listings come back from it (engine_files.h reads them either way).
struct EnginePlace {
    EnginePlace() = default;
    EnginePlace(std::string folder, std::string currentFolder = std::string(),
                std::shared_ptr<ServingEngine> servingEngine = nullptr)
        : workingFolder(std::move(folder)), engineCurrentFolder(std::move(currentFolder)),
          served(std::move(servingEngine)) {}
    EnginePlace(const char* folder) : workingFolder(folder) {}

    std::string workingFolder = kDefaultWorkingFolder;
    std::string engineCurrentFolder;
    std::shared_ptr<ServingEngine> served;
};

// Added to the message of a listing that is there but cannot be read: the
// real Astrolog reads its own settings file first, and a line there the
// switch file does not pin can change a listing's layout.
inline constexpr const char* kSettingsFileCause =
    "If the engine is Astrolog, a line in its settings file astrolog.as may be the cause.";

// Shown once per run of the program when the engine cannot be found: names
// `program` and the folders it was looked for in.
std::string EngineMissingMessage(const std::string& program);

// The output file name of a job; a RiseSet job takes its caller's name.
// Picture names "wheel.txt" (see AstrologJob).
std::string JobOutputName(AstrologJob job, const std::string& riseSetName);

// The lines of every switch file that pin the settings an engine settings file
// ("astrolog.as") could change for the listings Nivor reads, in Astrolog's
// set ("=X") and clear ("_X") forms or with explicit values; never a toggle.
std::vector<std::string> PinnedSettingLines();

// The switch file's lines (without line ends) for one run; `outputName` is
// the file name of a RiseSet job (the other jobs name their own, as
// JobOutputName gives). Every file pins the engine settings that change what
// is read back (PinnedSettingLines) and clears the listings its job does not
// ask for, so a settings file of the engine's own cannot change Sol, Luna or
// the rise and set times. Blanks and tabs at either end of a place text are
// dropped first; Raises Error("Invalid time zone: '%s'") (likewise "Invalid
// longitude: '%s'", "Invalid latitude: '%s'", checked in that order) when a
// place text is then empty or holds a blank or a control byte (below 32, or
// 127), since it would shift or add switches.
std::vector<std::string> SwitchFileLines(AstrologJob job, const ChartMoment& moment,
                                         const std::string& outputName, const OptionValues& options,
                                         const std::string& dateOrderSwitch);

// "astrolog.exe.pif -i input.txt" when that file exists in the current folder
// and may be trusted, else "astrolog.exe -i input.txt"; tested anew at every
// run. A launcher is trusted when it is itself (a symbolic link is not
// followed) a regular file owned by the user running the program or by root,
// not writable by group or others, in a current folder with the same
// properties: anyone could have put a file there (an unpacked archive, a
// shared folder). An untrusted one is ignored, and `ignoredReason` (when given) gets
// why ("astrolog.exe.pif is ignored: ..."); otherwise it is left empty.
std::string AstrologCommandLine(std::string* ignoredReason = nullptr);

// The reason the last run ignored astrolog.exe.pif, or empty. The bridge
// prints it on standard error the first time; the main window shows it once
// in its status bar.
std::string IgnoredLauncherReason();

// How long one engine run may take before it is killed and the command fails
// with Error("Astrolog did not finish within %d seconds"); tests shorten it.
std::chrono::milliseconds EngineTimeLimit();
void SetEngineTimeLimit(std::chrono::milliseconds limit);

// Runs the engine once: writes "input.txt" in the place's folder
// (Error("Cannot create file %s") ends the run before the engine starts),
// starts the engine hidden in the place's engine folder and waits. A non-zero
// exit code is shown as "Astrolog return code N", followed by ": " and the
// engine's first line on standard error (at most 200 bytes) when it wrote one,
// and by " (the engine's last output: LINES)" with the last lines it wrote to
// its standard output (LastOutputLines) when there are any; the time-out's
// error ends the same way. The engine's standard output is never this
// process's.
// An engine that is not found shows EngineMissingMessage when
// `engineMissingTold` is given and still false (and sets it), else nothing;
// one found that cannot be started shows nothing. A run past
// EngineTimeLimit() is killed and raises Error. Options and DateOrderSwitch
// are read afresh at every run.
class AstrologBridge {
public:
    AstrologBridge(const OptionValues& options, const std::string& dateOrderSwitch,
                   UserMessages& messages, EnginePlace place = EnginePlace(),
                   bool* engineMissingTold = nullptr);

    void RunAstrologJob(AstrologJob job, const ChartMoment& moment,
                        const std::string& outputName = std::string()) const;

private:
    const OptionValues& options_;
    const std::string& dateOrderSwitch_;
    UserMessages& messages_;
    EnginePlace place_;
    bool* engineMissingTold_;
};

// How calculations reach the engine; tests stand in a recorder.
using JobRunner = std::function<void(AstrologJob, const ChartMoment&, const std::string&)>;

} // namespace nivor
