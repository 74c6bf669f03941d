#include "options/settings_file.h"

#include "platform/error.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace nivor {

namespace {

constexpr const char* kSection = "nivor";
constexpr const char* kFileName = "Nivor.ini";

std::string Number(int value) {
    return std::to_string(value);
}

std::string Flag(bool value) {
    return value ? "1" : "0";
}

} // namespace

std::string SettingsFilePath() {
    return ChooseSettingsFilePath(ProgramFolder(), std::getenv("XDG_CONFIG_HOME"),
                                  std::getenv("HOME"));
}

std::string ChooseSettingsFilePath(const std::string& programFolder, const char* configHome,
                                   const char* home) {
    // A Nivor.ini beside the program (a portable copy; its own file, even a
    // read-only one) is used only where one stands: a folder that may be
    // written (every folder, for root) is no reason to put one there.
    const std::string beside = programFolder + kFileName;
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0) {
        return beside;
    }
    std::string config;
    if (configHome != nullptr && configHome[0] == '/') {
        config = configHome;
    } else if (home != nullptr && home[0] == '/') {
        config = std::string(home) + "/.config";
    } else {
        return beside;
    }
    // Folders this makes are the user's alone; existing ones keep their modes.
    const std::string folder = config + "/nivor";
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(config).parent_path(), ignored);
    ::mkdir(config.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + kFileName;
}

namespace {

bool OwnedByUserOrRoot(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

std::string FolderOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Why a link at `path` may not be followed: it and the folder it lies in must
// be this user's (or root's), else another user could lead the settings to
// any of this user's files.
std::string LinkDistrust(const std::string& path, const struct stat& link) {
    struct stat folder {};
    if (!OwnedByUserOrRoot(link) || ::stat(FolderOfPath(path).c_str(), &folder) != 0 ||
        !OwnedByUserOrRoot(folder)) {
        return path + " is another user's link";
    }
    return {};
}

} // namespace

std::string SettingsFileDistrust(const std::string& path) {
    // The folder: this user's (or root's); a link to it only when the link
    // and its folder are.
    const std::string folder = FolderOfPath(path);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (std::string reason = LinkDistrust(folder, st); !reason.empty()) {
            return reason;
        }
    }
    if (::stat(folder.c_str(), &st) == 0 && !OwnedByUserOrRoot(st)) {
        return folder + " belongs to another user";
    }
    // The file: the same; a link whose target is missing is fine (saving
    // makes the target).
    if (::lstat(path.c_str(), &st) != 0) {
        return {};
    }
    if (S_ISLNK(st.st_mode)) {
        if (std::string reason = LinkDistrust(path, st); !reason.empty()) {
            return reason;
        }
        if (::stat(path.c_str(), &st) != 0) {
            return {};
        }
    }
    if (!OwnedByUserOrRoot(st)) {
        return path + " belongs to another user";
    }
    return {};
}

SettingsFile::SettingsFile(std::string path)
    : ini_(std::string()), path_(std::move(path)), distrust_(SettingsFileDistrust(path_)) {
    // Settings another user could have laid out are neither read nor written.
    if (distrust_.empty()) {
        ini_ = IniFile(path_);
    }
}

bool SettingsFile::MaySave() const {
    if (!distrust_.empty()) {
        if (!told_) {
            told_ = true;
            throw Error(FormatMessage("Unable to write to %s", path_) + ": " + distrust_);
        }
        return false;
    }
    // A read-only file is read, and saving says once that it cannot be
    // written.
    if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) {
        const int error = errno;
        if (!told_) {
            told_ = true;
            throw Error(FormatMessage("Unable to write to %s", path_) + ": " +
                        std::strerror(error));
        }
        return false;
    }
    return true;
}

void SettingsFile::LoadOptionValues(OptionValues& values) const {
    const OptionValues fresh;
    // An index of -1 (what an out-of-range stored value comes to) would reach
    // the engine as a switch it refuses, or leave a result empty; the option
    // takes its default instead.
    auto index = [&](const char* key, int def, int items) {
        const int stored = IndexFromStored(ini_.ReadInteger(kSection, key, def), items);
        return stored == -1 ? def : stored;
    };
    values.DateFormat = index("DateFormat", fresh.DateFormat, kDateFormatItems);
    values.TimeFormat = index("TimeFormat", fresh.TimeFormat, kTimeFormatItems);
    values.Lines = index("Lines", fresh.Lines, kLinesItems);
    values.YearFormat = index("Format", fresh.YearFormat, kFormatItems);
    values.DaylightTime = index("Time", fresh.DaylightTime, kTimeItems);
    values.SignDegrees = index("Aspect", fresh.SignDegrees, kAspectItems);
    values.Zodiac = index("Zodiac", fresh.Zodiac, kZodiacItems);
    values.HouseSystem = index("House System", fresh.HouseSystem, kHouseSystemItems);
    values.YearWord = index("Basic", fresh.YearWord, kBasicItems);
    values.ClearOutput = ini_.ReadBool(kSection, "Clear", fresh.ClearOutput);
    values.WheelChart = ini_.ReadBool(kSection, "Wheel Chart", fresh.WheelChart);
    values.AspectCharts = ini_.ReadBool(kSection, "Aspect Charts", fresh.AspectCharts);
    values.Hints = ini_.ReadBool(kSection, "Hints", fresh.Hints);
    ApplyShowHints(values.Hints);

    values.Long = ini_.ReadString(kSection, "Longitude", placeDefaults_.Long);
    values.Lat = ini_.ReadString(kSection, "Latitude", placeDefaults_.Lat);
    values.Zone = ini_.ReadString(kSection, "Time Zone", placeDefaults_.Zone);
}

void SettingsFile::SaveOptionValues(const OptionValues& values) const {
    if (!MaySave()) {
        return;
    }
    ini_.WriteValues(kSection, {
                                   {"DateFormat", Number(values.DateFormat)},
                                   {"TimeFormat", Number(values.TimeFormat)},
                                   {"Lines", Number(values.Lines)},
                                   {"Format", Number(values.YearFormat)},
                                   {"Time", Number(values.DaylightTime)},
                                   {"Aspect", Number(values.SignDegrees)},
                                   {"Zodiac", Number(values.Zodiac)},
                                   {"House System", Number(values.HouseSystem)},
                                   {"Basic", Number(values.YearWord)},
                                   {"Clear", Flag(values.ClearOutput)},
                                   {"Wheel Chart", Flag(values.WheelChart)},
                                   {"Aspect Charts", Flag(values.AspectCharts)},
                                   {"Hints", Flag(values.Hints)},
                               });
}

void SettingsFile::SavePlace(const OptionValues& values) const {
    if (!MaySave()) {
        return;
    }
    ini_.WriteValues(kSection, {
                                   {"Longitude", values.Long},
                                   {"Latitude", values.Lat},
                                   {"Time Zone", values.Zone},
                               });
}

MainWindowSettings SettingsFile::LoadMainWindowSettings() const {
    const MainWindowSettings fresh;
    MainWindowSettings settings;
    settings.ShowToolBar = ini_.ReadBool(kSection, "Tool Bar", fresh.ShowToolBar);
    settings.ShowStatusBar = ini_.ReadBool(kSection, "Status Bar", fresh.ShowStatusBar);
    settings.ClientHeight = ini_.ReadInteger(kSection, "ClientHeight", fresh.ClientHeight);
    settings.ClientWidth = ini_.ReadInteger(kSection, "ClientWidth", fresh.ClientWidth);
    settings.Top = ini_.ReadInteger(kSection, "Top", fresh.Top);
    settings.Left = ini_.ReadInteger(kSection, "Left", fresh.Left);
    return settings;
}

void SettingsFile::SaveMainWindowSettings(const MainWindowSettings& settings) const {
    if (!MaySave()) {
        return;
    }
    ini_.WriteValues(kSection, {
                                   {"Tool Bar", Flag(settings.ShowToolBar)},
                                   {"Status Bar", Flag(settings.ShowStatusBar)},
                                   {"ClientHeight", Number(settings.ClientHeight)},
                                   {"ClientWidth", Number(settings.ClientWidth)},
                                   {"Top", Number(settings.Top)},
                                   {"Left", Number(settings.Left)},
                               });
}

namespace {

const char* BatchFolderKey(bool output) {
    return output ? "Batch Output Folder" : "Batch Input Folder";
}

} // namespace

std::string SettingsFile::LoadBatchFolder(bool output) const {
    return ini_.ReadString(kSection, BatchFolderKey(output), "");
}

void SettingsFile::SaveBatchFolder(bool output, const std::string& folder) const {
    if (!MaySave()) {
        return;
    }
    ini_.WriteString(kSection, BatchFolderKey(output), folder);
}

} // namespace nivor
