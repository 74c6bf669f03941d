#include "options/settings_file.h"

#include "options/option_table.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

enum class SettingsState { Missing, Read, Unreadable, NotRegular, TooLarge };

// The settings file as read once from descriptors checked with fstat: the
// folder, opened first, and the file opened through it. A link in the folder
// is followed only when it is this user's (or root's).
struct CheckedRead {
    SettingsState state = SettingsState::Missing;
    std::string bytes;
    std::string distrust; // what makes it another user's, found on the descriptors
    int folder = -1;      // the folder's descriptor, for a save through it
    CheckedRead() = default;
    CheckedRead(const CheckedRead&) = delete;
    CheckedRead& operator=(const CheckedRead&) = delete;
    ~CheckedRead() {
        if (folder >= 0) {
            ::close(folder);
        }
    }
};

int OpenRetrying(int at, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(at, name, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ReadChecked(const std::string& path, CheckedRead& read) {
    const std::string folderPath = FolderOfPath(path);
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    read.folder = OpenRetrying(AT_FDCWD, folderPath.c_str(), O_RDONLY | O_DIRECTORY);
    if (read.folder < 0) {
        read.state = errno == ENOENT || errno == ENOTDIR ? SettingsState::Missing
                                                         : SettingsState::Unreadable;
        return;
    }
    struct stat st {};
    if (::fstat(read.folder, &st) != 0) {
        read.state = SettingsState::Unreadable;
        return;
    }
    if (!OwnedByUserOrRoot(st)) {
        read.distrust = folderPath + " belongs to another user";
        return;
    }
    constexpr int kRead = O_RDONLY | O_NONBLOCK | O_NOCTTY;
    int fd = OpenRetrying(read.folder, name.c_str(), kRead | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        if (::fstatat(read.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            read.state = SettingsState::Unreadable;
            return;
        }
        if (!OwnedByUserOrRoot(st)) {
            read.distrust = path + " is another user's link";
            return;
        }
        fd = OpenRetrying(read.folder, name.c_str(), kRead);
    }
    if (fd < 0) {
        read.state = errno == ENOENT || errno == ENOTDIR ? SettingsState::Missing
                                                         : SettingsState::Unreadable;
        return;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) {
        read.state = SettingsState::Unreadable;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        read.state = SettingsState::NotRegular;
        return;
    }
    if (!OwnedByUserOrRoot(st)) {
        read.distrust = path + " belongs to another user";
        return;
    }
    if (static_cast<unsigned long long>(st.st_size) > kIniFileLimit) {
        read.state = SettingsState::TooLarge;
        return;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            read.state = SettingsState::Unreadable;
            return;
        }
        if (n == 0) {
            break;
        }
        read.bytes.append(buffer, static_cast<std::size_t>(n));
        if (read.bytes.size() > kIniFileLimit) {
            read.state = SettingsState::TooLarge;
            return;
        }
    }
    read.state = SettingsState::Read;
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
    : path_(std::move(path)), distrust_(SettingsFileDistrust(path_)) {
    struct stat st {};
    noFile_ = ::lstat(path_.c_str(), &st) != 0 && errno == ENOENT;
    // Settings another user could have laid out are neither read nor written.
    // Every key comes from this one read of the checked file.
    if (distrust_.empty()) {
        CheckedRead read;
        ReadChecked(path_, read);
        distrust_ = read.distrust;
        if (read.state == SettingsState::Read && distrust_.empty()) {
            bytes_ = std::move(read.bytes);
        }
    }
}

void SettingsFile::Save(IniValues values) const {
    if (!MaySave()) {
        return;
    }
    // The file is read again, by the same rule, so that what was edited by
    // hand meanwhile is kept; it is replaced through the checked folder.
    CheckedRead current;
    ReadChecked(path_, current);
    if (!current.distrust.empty()) {
        distrust_ = current.distrust;
        MaySave();
        return;
    }
    switch (current.state) {
    case SettingsState::Missing:
    case SettingsState::Read:
        break;
    case SettingsState::NotRegular:
        throw Error(FormatMessage("%s is not a regular file", path_));
    case SettingsState::TooLarge:
        throw Error(FormatMessage("%s is too large", path_));
    case SettingsState::Unreadable:
        // A file that is there but cannot be read is left alone rather than
        // replaced by one that holds only these keys.
        throw Error(FormatMessage("Unable to write to %s", path_));
    }
    std::string text = IniTextWithValues(current.bytes, kSection,
                                         WithFreshPlace(std::move(values), current.bytes));
    std::string through = path_;
    if (current.folder >= 0 && ::access("/proc/self/fd", X_OK) == 0) {
        const auto slash = path_.rfind('/');
        through = "/proc/self/fd/" + std::to_string(current.folder) + "/" +
                  (slash == std::string::npos ? path_ : path_.substr(slash + 1));
    }
    std::string reason;
    if (!ReplaceFileAtomic(through, text, &reason)) {
        throw Error(FormatMessage("Unable to write to %s", path_) + ": " + reason);
    }
    bytes_ = std::move(text);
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
        option.set(values, ChoiceFromStored(option, IniTextInteger(bytes_, kSection, option.key,
                                                                   option.defaultIndex)));
    }
    for (const FlagOption& option : kFlagOptions) {
        values.*option.field = IniTextBool(bytes_, kSection, option.key, option.defaultValue);
    }
    ApplyShowHints(values.Hints);

    // The machine's zone and place serve only a start without any settings
    // file; an older file without place keys keeps the defaults it had.
    const bool noFile = noFile_;
    const PlaceDefaults fixed;
    const PlaceDefaults& defaults = noFile ? placeDefaults_ : fixed;
    freshPlace_ = noFile && (placeDefaults_.Zone != fixed.Zone ||
                             placeDefaults_.Longitude != fixed.Longitude ||
                             placeDefaults_.Latitude != fixed.Latitude);
    values.Longitude = IniTextValue(bytes_, kSection, "Longitude", defaults.Longitude);
    values.Latitude = IniTextValue(bytes_, kSection, "Latitude", defaults.Latitude);
    values.Zone = IniTextValue(bytes_, kSection, "Time Zone", defaults.Zone);
    storedPlace_ = PlaceDefaults{values.Zone, values.Longitude, values.Latitude};
}

IniValues SettingsFile::WithFreshPlace(IniValues values, const std::string& bytes) const {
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
        if (IniTextValue(bytes, kSection, key, missing) == missing) {
            values.push_back({key, *value});
        }
    }
    return values;
}

void SettingsFile::SaveOptionValues(const OptionValues& values) const {
    IniValues keys;
    for (const ChoiceOption& option : kChoiceOptions) {
        keys.emplace_back(option.key, Number(option.get(values)));
    }
    for (const FlagOption& option : kFlagOptions) {
        keys.emplace_back(option.key, Flag(values.*option.field));
    }
    Save(std::move(keys));
}

void SettingsFile::SavePlace(const OptionValues& values) const {
    if (!MaySave()) {
        return;
    }
    Save({
        {"Longitude", values.Longitude},
        {"Latitude", values.Latitude},
        {"Time Zone", values.Zone},
    });
    storedPlace_ = PlaceDefaults{values.Zone, values.Longitude, values.Latitude};
}

MainWindowSettings SettingsFile::LoadMainWindowSettings() const {
    const MainWindowSettings fresh;
    MainWindowSettings settings;
    settings.ShowToolBar = IniTextBool(bytes_, kSection, "Tool Bar", fresh.ShowToolBar);
    settings.ShowStatusBar = IniTextBool(bytes_, kSection, "Status Bar", fresh.ShowStatusBar);
    settings.ClientHeight = IniTextInteger(bytes_, kSection, "ClientHeight", fresh.ClientHeight);
    settings.ClientWidth = IniTextInteger(bytes_, kSection, "ClientWidth", fresh.ClientWidth);
    settings.Top = IniTextInteger(bytes_, kSection, "Top", fresh.Top);
    settings.Left = IniTextInteger(bytes_, kSection, "Left", fresh.Left);
    return settings;
}

void SettingsFile::SaveMainWindowSettings(const MainWindowSettings& settings) const {
    Save({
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
    return IniTextValue(bytes_, kSection, BatchFolderKey(output), "");
}

void SettingsFile::SaveBatchFolder(bool output, const std::string& folder) const {
    Save({{BatchFolderKey(output), folder}});
}

} // namespace nivor
