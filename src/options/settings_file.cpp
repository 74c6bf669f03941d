#include "options/settings_file.h"

#include "options/option_table.h"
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
    // An index of -1 (what a stored value below the range comes to) matches
    // none of the items: it takes the item the readers give such a value, or
    // the default where they would give a broken result (ChoiceOption).
    for (const ChoiceOption& option : kChoiceOptions) {
        option.set(values, ChoiceFromStored(option, ini_.ReadInteger(kSection, option.key,
                                                                     option.defaultIndex)));
    }
    for (const FlagOption& option : kFlagOptions) {
        values.*option.field = ini_.ReadBool(kSection, option.key, option.defaultValue);
    }
    ApplyShowHints(values.Hints);

    // The machine's zone and place serve only a start without any settings
    // file; an older file without place keys keeps the defaults it had.
    struct stat st {};
    const bool noFile = ::lstat(Path().c_str(), &st) != 0 && errno == ENOENT;
    const PlaceDefaults fixed;
    const PlaceDefaults& defaults = noFile ? placeDefaults_ : fixed;
    freshPlace_ = noFile && (placeDefaults_.Zone != fixed.Zone ||
                             placeDefaults_.Longitude != fixed.Longitude ||
                             placeDefaults_.Latitude != fixed.Latitude);
    values.Longitude = ini_.ReadString(kSection, "Longitude", defaults.Longitude);
    values.Latitude = ini_.ReadString(kSection, "Latitude", defaults.Latitude);
    values.Zone = ini_.ReadString(kSection, "Time Zone", defaults.Zone);
    storedPlace_ = PlaceDefaults{values.Zone, values.Longitude, values.Latitude};
}

IniValues SettingsFile::WithFreshPlace(IniValues values) const {
    if (!freshPlace_) {
        return values;
    }
    // A control byte cannot be stored, so it marks a key the file lacks.
    const std::string missing = "\x01";
    const std::pair<const char*, const std::string*> place[] = {
        {"Longitude", &placeDefaults_.Longitude},
        {"Latitude", &placeDefaults_.Latitude},
        {"Time Zone", &placeDefaults_.Zone}};
    for (const auto& [key, value] : place) {
        if (ini_.ReadString(kSection, key, missing) == missing) {
            values.push_back({key, *value});
        }
    }
    return values;
}

void SettingsFile::SaveOptionValues(const OptionValues& values) const {
    if (!MaySave()) {
        return;
    }
    IniValues keys;
    for (const ChoiceOption& option : kChoiceOptions) {
        keys.emplace_back(option.key, Number(option.get(values)));
    }
    for (const FlagOption& option : kFlagOptions) {
        keys.emplace_back(option.key, Flag(values.*option.field));
    }
    ini_.WriteValues(kSection, WithFreshPlace(std::move(keys)));
}

void SettingsFile::SavePlace(const OptionValues& values) const {
    if (!MaySave()) {
        return;
    }
    ini_.WriteValues(kSection, {
                                   {"Longitude", values.Longitude},
                                   {"Latitude", values.Latitude},
                                   {"Time Zone", values.Zone},
                               });
    storedPlace_ = PlaceDefaults{values.Zone, values.Longitude, values.Latitude};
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
    ini_.WriteValues(kSection, WithFreshPlace({
                                   {"Tool Bar", Flag(settings.ShowToolBar)},
                                   {"Status Bar", Flag(settings.ShowStatusBar)},
                                   {"ClientHeight", Number(settings.ClientHeight)},
                                   {"ClientWidth", Number(settings.ClientWidth)},
                                   {"Top", Number(settings.Top)},
                                   {"Left", Number(settings.Left)},
                               }));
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
