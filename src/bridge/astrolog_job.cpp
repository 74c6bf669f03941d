#include "bridge/astrolog_job.h"

#include "bridge/serving_engine.h"
#include "bridge/work_folder.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nivor {

namespace {

// A place text enters the moment line as one blank-separated token. An empty
// text would shift the values after it, and a blank or a control byte (below
// 32, or 127) would let it add switches of its own ("93W21 /os ../x"), so such
// a text is refused before anything is written. Its value is the engine's to
// judge.
// Blanks at either end of a place text (a spreadsheet's "6 ") cannot add a
// switch, so they are dropped rather than refused.
std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Returns the text without blanks at either end; the message names it as given.
std::string CheckedPlaceToken(const std::string& given, const char* pattern) {
    const std::string text = TrimBlanks(given);
    bool valid = !text.empty();
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 32 || byte == 127) {
            valid = false;
        }
    }
    if (!valid) {
        throw Error(FormatMessage(pattern, given));
    }
    return text;
}

// Options are written in the engine's set forms ("=" on, "_" off), never as
// toggles: a toggle would invert whatever the engine's own settings file
// already set. "R" restricts objects, so "_R" shows one whatever its
// restriction was.
void AddObjectLines(std::vector<std::string>& lines) {
    for (const char* object : {"Chir", "Cere", "Pall", "Juno", "Vest", "Lili"}) {
        lines.push_back(std::string("_R ") + object);
    }
}

void AddHouseLines(std::vector<std::string>& lines, const OptionValues& options) {
    // The house systems are numbered as the engine numbers them.
    lines.push_back("/c " + std::to_string(static_cast<int>(options.HouseSystem)));
    lines.push_back(options.Zodiac == Zodiac::Sidereal ? "=s" : "_s");
}

void AddPinnedLines(std::vector<std::string>& lines) {
    for (std::string& line : PinnedSettingLines()) {
        lines.push_back(std::move(line));
    }
}

// A text job clears the graphics mode a settings file may set ("=X"), which
// would make the engine ask where to write a bitmap instead of writing the
// listing.
void AddTextMode(std::vector<std::string>& lines) {
    lines.push_back("_X");
}

// The listings a settings file may switch on ("=w" in astrolog.as puts the
// text wheel where the chart listing should be): each job clears every one it
// does not ask for. `own` are the job's own listing switches, left out here.
void AddClearedListings(std::vector<std::string>& lines,
                        std::initializer_list<std::string_view> own) {
    // "_Zdm" and "_Zdy" clear the month and year searches, which a later
    // "=Zd" would otherwise keep; "S", "l", "7", "L", "D", "e", "d", "I",
    // "B" and "U" are listings and searches Nivor never asks for.
    for (const char* listing : {"v", "w", "g", "a", "Z", "Zd", "Zdm", "Zdy", "j", "S", "l", "7",
                                "L", "D", "e", "d", "I", "B", "U"}) {
        if (std::find(own.begin(), own.end(), listing) == own.end()) {
            lines.push_back(std::string("_") + listing);
        }
    }
}

} // namespace

std::vector<std::string> PinnedSettingLines() {
    // In Astrolog 7.80's meanings. A clear form that may also clear a longer
    // switch of the same letters ("_b0" and "=b") stands before the set form.
    return {
        "_b0",          // positions to the minute, not the second
        "=b",           // computed from the ephemeris files, not left at 0 Aries
        "_k",           // no colour: escape codes would stand in the listing
        "_kh",          // plain text, not HTML
        "_h",           // the Earth at the centre
        "_sr",          // zodiac longitudes, not right ascension
        "=sz",          // positions as degree, sign and minute, not decimal or hours
        "_Ys 0",        // not in the plane of the solar system (the "-" form toggles it)
        ":s 0",         // the sidereal zodiac is Fagan-Bradley, with no added offset
        "_YV",          // no topocentric Moon and Sun
        "_Yr",          // minutes as computed, not rounded
        "_Yh",          // no barycentric positions
        "_YT",          // apparent positions, not true ones
        "_Yf",          // rise and set of the centre, without refraction
        "_Yn0",         // nutation included
        "_Yz0",         // Delta T as computed, not forced
        "-YzO 0",       // objects not moved forward or back in time
        "-YzC 0",       // house cusps not moved either
        "-x 1",         // no harmonic chart
        "_3",           // signs, not decans
        "_9",           // signs, not navamsas
        "_4",           // signs, not dwads
        "_f",           // houses not flipped into the sign column
        "_p",           // the chart itself, not progressed
        "_F Sun",       // the Sun where it is, not at a forced position
        "_F Moo",       // the Moon likewise
        "-Y1 Sun Sun",  // no planet rotated to another's position
        ":d 48",        // the rise and set search's steps a day
        "-YRZ 0 0 0 0", // rises, zeniths, sets and nadirs all listed
        "_R Sun Moo",   // the Sun and the Moon shown
        "-YXf 618229",  // the picture's own fonts: text, signs, houses, planets, aspects
        "_Q",           // no loop asking for another chart after this one
        "_0q",          // quitting when done is allowed (no wait for a key)
    };
}

std::string JobOutputName(AstrologJob job, const std::string& riseSetName) {
    switch (job) {
    case AstrologJob::Chart:
        return "chart.txt";
    case AstrologJob::Wheel:
        return "wheel.txt";
    case AstrologJob::Aspects:
        return "aspects.txt";
    case AstrologJob::RiseSet:
        break;
    case AstrologJob::Picture:
        return "wheel.txt";
    }
    return riseSetName;
}

std::vector<std::string> SwitchFileLines(AstrologJob job, const ChartMoment& moment,
                                         const std::string& outputName, const OptionValues& options,
                                         const std::string& dateOrderSwitch) {
    const std::string zone = CheckedPlaceToken(moment.Zone, "Invalid time zone: '%s'");
    const std::string longitude = CheckedPlaceToken(moment.Longitude, "Invalid longitude: '%s'");
    const std::string latitude = CheckedPlaceToken(moment.Latitude, "Invalid latitude: '%s'");

    char minute[16];
    std::snprintf(minute, sizeof minute, "%.2d", static_cast<int>(moment.Minute));
    std::vector<std::string> lines;
    lines.push_back("@0102  ; Astrolog chart info.");
    lines.push_back("/qb " + std::to_string(moment.Month) + " " + std::to_string(moment.Day) + " " +
                    std::to_string(moment.Year) + " " + std::to_string(moment.Hour) + ":" + minute +
                    moment.Meridiem +
                    (options.DaylightTime == DaylightTime::Daylight ? " DT " : " ST ") + zone +
                    " " + longitude + " " + latitude);
    lines.push_back("/os " + JobOutputName(job, outputName));

    switch (job) {
    case AstrologJob::Chart:
        lines.push_back(dateOrderSwitch);
        AddObjectLines(lines);
        AddPinnedLines(lines);
        AddTextMode(lines);
        lines.push_back("=v");
        AddClearedListings(lines, {"v"});
        AddHouseLines(lines, options);
        break;
    case AstrologJob::Picture:
        lines.push_back(dateOrderSwitch);
        AddObjectLines(lines);
        AddPinnedLines(lines);
        lines.push_back("=v");
        AddClearedListings(lines, {"v"});
        lines.push_back("=XM0");
        lines.push_back("/Xo chart.wmf");
        AddHouseLines(lines, options);
        break;
    case AstrologJob::Wheel:
        lines.push_back(dateOrderSwitch);
        AddObjectLines(lines);
        AddPinnedLines(lines);
        AddTextMode(lines);
        AddClearedListings(lines, {"w"});
        AddHouseLines(lines, options);
        lines.push_back("=w 10");
        break;
    case AstrologJob::Aspects:
        lines.push_back(dateOrderSwitch);
        AddHouseLines(lines, options);
        AddPinnedLines(lines);
        AddTextMode(lines);
        AddClearedListings(lines, {"a", "g", "j", "Z"});
        lines.push_back("=a0");
        lines.push_back("=g0");
        lines.push_back("=j0");
        AddObjectLines(lines);
        lines.push_back("=Z");
        break;
    case AstrologJob::RiseSet:
        AddObjectLines(lines);
        AddPinnedLines(lines);
        AddTextMode(lines);
        AddClearedListings(lines, {"Zd"});
        lines.push_back("=Zd");
        lines.push_back(dateOrderSwitch);
        break;
    }
    return lines;
}

namespace {

constexpr const char* kLauncher = "astrolog.exe.pif";

std::mutex launcherMutex;
std::string lastIgnoredReason;
bool ignoredReasonPrinted = false;
// The engine's time limit: the child-process limit unless a test sets another.
std::atomic<long long> engineTimeLimit{kChildTimeLimit.count()};

// Why the launcher in the current folder may not be run, or empty when it may.
// `st` is the launcher's own (a link is not followed), `folder` the current
// folder's.
std::string LauncherDistrust(const struct stat& st, const struct stat& folder) {
    if (S_ISLNK(st.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a regular file";
    }
    if (std::string reason = OwnershipDistrust(st, "it"); !reason.empty()) {
        return reason;
    }
    return OwnershipDistrust(folder, "the current folder");
}

} // namespace

std::string AstrologCommandLine(std::string* ignoredReason) {
    std::string reason;
    bool useLauncher = false;
    struct stat st {};
    if (::lstat(kLauncher, &st) == 0) {
        struct stat folder {};
        if (::stat(".", &folder) != 0) {
            reason = "the current folder cannot be read";
        } else {
            reason = LauncherDistrust(st, folder);
        }
        useLauncher = reason.empty();
        if (!reason.empty()) {
            reason = std::string(kLauncher) + " is ignored: " + reason;
        }
    }
    if (ignoredReason != nullptr) {
        *ignoredReason = reason;
    }
    return std::string(useLauncher ? kLauncher : "astrolog.exe") + " -i input.txt";
}

std::string IgnoredLauncherReason() {
    const std::lock_guard<std::mutex> hold(launcherMutex);
    return lastIgnoredReason;
}

std::chrono::milliseconds EngineTimeLimit() {
    return std::chrono::milliseconds(engineTimeLimit.load());
}

void SetEngineTimeLimit(std::chrono::milliseconds limit) {
    engineTimeLimit.store(limit.count());
}

std::string EngineMissingMessage(const std::string& program) {
    std::string places;
    for (const std::string& folder : ProgramSearchFolders()) {
        if (folder == "./") {
            break; // the current folder and PATH are named as such
        }
        places += folder + ", ";
    }
    return "No engine program was found: looked for " + program + " in " + places +
           "the current folder and the folders of PATH.";
}

AstrologBridge::AstrologBridge(const OptionValues& options, const std::string& dateOrderSwitch,
                               UserMessages& messages, EnginePlace place, bool* engineMissingTold)
    : options_(options), dateOrderSwitch_(dateOrderSwitch), messages_(messages),
      place_(std::move(place)), engineMissingTold_(engineMissingTold) {}

void AstrologBridge::RunAstrologJob(AstrologJob job, const ChartMoment& moment,
                                    const std::string& outputName) const {
    std::string ignoredReason;
    const std::string commandLine = AstrologCommandLine(&ignoredReason);
    {
        const std::lock_guard<std::mutex> hold(launcherMutex);
        lastIgnoredReason = ignoredReason;
        if (!ignoredReason.empty() && !ignoredReasonPrinted) {
            ignoredReasonPrinted = true;
            std::fprintf(stderr, "nivor: %s\n", ignoredReason.c_str());
            std::fflush(stderr);
        }
    }
    const std::vector<std::string> lines =
        SwitchFileLines(job, moment, outputName, options_, dateOrderSwitch_);
    if (place_.served) {
        // The bundled engine serving over its pipe: no file anywhere.
        place_.served->Run(lines, messages_, EngineTimeLimit());
        return;
    }
    // The switch file is made afresh inside the checked folder, never
    // through a link.
    CheckEnginePlace(place_);
    WriteEngineFile(place_.workingFolder, "input.txt", lines);

    const std::chrono::milliseconds limit = EngineTimeLimit();
    const ProcessResult result = RunHiddenAndWait(commandLine, place_.engineCurrentFolder, limit);
    // What the engine printed is its own; the end of it tells why a run
    // failed (a prompt, a message of its settings file).
    const std::string lastOutput = LastOutputLines(result.outputTail);
    const std::string lastOutputText =
        lastOutput.empty() ? std::string() : " (the engine's last output: " + lastOutput + ")";
    if (result.timedOut) {
        throw Error(FormatMessage("Astrolog did not finish within %d seconds",
                                  static_cast<long long>((limit.count() + 999) / 1000)) +
                    lastOutputText);
    }
    // A missing engine is told once per run of the program; the readers
    // handle the missing listings. One found that could not be started, or a
    // wait that did not end with the child, says nothing.
    if (!result.found && engineMissingTold_ != nullptr && !*engineMissingTold_) {
        *engineMissingTold_ = true;
        std::string text = EngineMissingMessage(commandLine.substr(0, commandLine.find(' ')));
        if (!result.refused.empty()) {
            text += " " + result.refused + ".";
        }
        messages_.ShowMessage(text);
    }
    if (result.started && result.exited && result.exitCode != 0) {
        std::string text = "Astrolog return code " + std::to_string(result.exitCode);
        // Engines write their messages in UTF-8 or in Windows-1252: a line
        // that is valid UTF-8 beyond ASCII is UTF-8 (taken into the core's
        // Windows-1252, so "\xE2\x80\x98" is one quote mark, not three
        // letters); any other is taken as it stands. Cut after decoding, so a
        // character is never split.
        std::string reason = FirstErrorLine(result.errorText, result.errorText.size());
        if (HasNonAscii(reason) && IsValidUtf8(reason)) {
            reason = Utf8ToWin1252(reason);
        }
        reason = FirstErrorLine(reason);
        if (!reason.empty()) {
            text += ": " + reason;
        }
        messages_.ShowMessage(text + lastOutputText);
    }
}

} // namespace nivor
