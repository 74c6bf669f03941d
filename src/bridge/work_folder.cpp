#include "bridge/work_folder.h"

#include "bridge/astrolog_job.h"
#include "platform/error.h"
#include "platform/exit_cleanup.h"
#include "platform/text_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nivor {

namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return path != nullptr && *path != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders a private folder may go in, in order of preference:
// $XDG_RUNTIME_DIR and $TMPDIR when they name folders, then /tmp; each
// without a trailing "/".
std::vector<std::string> BaseFolders() {
    std::vector<std::string> folders;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (IsFolder(value)) {
            std::string folder = value;
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            folders.push_back(folder);
        }
    }
    folders.emplace_back("/tmp");
    return folders;
}

// Makes "BASE/nivor-PID", or a fresh "BASE/nivor-PID-XXXXXX" when that name is
// taken; mode 0700. Empty when neither can be made.
std::string MakeProcessFolder(const std::string& base) {
    const std::string name = base + "/nivor-" + std::to_string(::getpid());
    if (::mkdir(name.c_str(), 0700) == 0) {
        return name;
    }
    if (errno != EEXIST) {
        return {};
    }
    std::vector<char> pattern(name.begin(), name.end());
    for (const char c : std::string("-XXXXXX")) {
        pattern.push_back(c);
    }
    pattern.push_back('\0');
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern.data();
}

// Why a folder with these properties may not hold the engine's files, or
// empty: it must be a real folder, this user's, that neither group nor others
// may write.
std::string FolderDistrust(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        return "is a symbolic link";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "is not a folder";
    }
    if (st.st_uid != ::geteuid()) {
        return "belongs to another user";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "may be written by others";
    }
    return {};
}

std::atomic<bool> distrustTold{false};

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Opens a working folder for work inside it: never through a link in its
// place, and only when it may be trusted. -1 with `reason` set otherwise.
int OpenWorkingFolder(const std::string& folder, std::string& reason) {
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = errno == ELOOP || errno == ENOTDIR ? "it is no real folder" : std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    reason = FolderDistrust(st);
    if (!reason.empty()) {
        reason = "it " + reason;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// The process number a private folder's name holds ("nivor-123" or
// "nivor-123-Ab3dEf"), or 0 when the name is none of these.
pid_t PrivateFolderProcess(const std::string& name) {
    const std::string prefix = "nivor-";
    if (name.rfind(prefix, 0) != 0) {
        return 0;
    }
    std::size_t at = prefix.size();
    long long pid = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < 1'000'000'000) {
        pid = pid * 10 + (name[at] - '0');
        ++at;
    }
    if (at == prefix.size()) {
        return 0;
    }
    if (at != name.size() && !(name[at] == '-' && name.size() - at == 7)) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

} // namespace

std::string StartFolderDistrust() {
    struct stat st {};
    if (::lstat(kDefaultWorkingFolder, &st) != 0) {
        return {};
    }
    const std::string reason = FolderDistrust(st);
    return reason.empty() ? reason : std::string("./") + kDefaultWorkingFolder + " " + reason;
}

WorkFolder WorkFolder::Choose() {
    WorkFolder folder;
    struct stat st {};
    if (::lstat(kDefaultWorkingFolder, &st) == 0) {
        const std::string reason = StartFolderDistrust();
        if (reason.empty()) {
            return folder;
        }
        if (!distrustTold.exchange(true)) {
            std::fprintf(stderr, "nivor: %s; using a private folder\n", reason.c_str());
            std::fflush(stderr);
        }
    }
    // A base that cannot be written (a runtime folder of another user after
    // su) gives way to the next.
    for (const std::string& base : BaseFolders()) {
        const std::string parent = MakeProcessFolder(base);
        if (parent.empty()) {
            continue;
        }
        const std::string path = parent + "/astrolog";
        if (::mkdir(path.c_str(), 0700) != 0) {
            ::rmdir(parent.c_str());
            continue;
        }
        folder.workingFolder_ = path;
        folder.engineCurrentFolder_ = parent;
        folder.cleanupSlot_ = RegisterCleanupFolder(parent.c_str());
        break;
    }
    return folder;
}

WorkFolder::~WorkFolder() {
    Remove();
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : workingFolder_(std::exchange(other.workingFolder_, kDefaultWorkingFolder)),
      engineCurrentFolder_(std::exchange(other.engineCurrentFolder_, std::string())),
      cleanupSlot_(std::exchange(other.cleanupSlot_, -1)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        workingFolder_ = std::exchange(other.workingFolder_, kDefaultWorkingFolder);
        engineCurrentFolder_ = std::exchange(other.engineCurrentFolder_, std::string());
        cleanupSlot_ = std::exchange(other.cleanupSlot_, -1);
    }
    return *this;
}

void WorkFolder::Remove() {
    if (engineCurrentFolder_.empty()) {
        return;
    }
    // remove_all removes links themselves, never what they point to.
    std::error_code ignored;
    std::filesystem::remove_all(engineCurrentFolder_, ignored);
    UnregisterCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    workingFolder_ = kDefaultWorkingFolder;
    engineCurrentFolder_.clear();
}

void RemoveStaleWorkFolders(const std::string& base) {
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t pid = PrivateFolderProcess(name);
        if (pid <= 0 || pid == ::getpid()) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        // A process of that number that runs (or that this user may not
        // signal) may be the folder's own: it stays.
        if (::kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        stale.push_back(base + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored); // links are removed, never followed
    }
}

void PrepareWorkFolders() {
    InstallExitCleanup();
    for (const std::string& base : BaseFolders()) {
        RemoveStaleWorkFolders(base);
    }
}

void WriteEngineFile(const std::string& workingFolder, const std::string& name,
                     const std::vector<std::string>& lines) {
    const std::string path = workingFolder + "/" + name;
    std::string reason;
    const Descriptor dir(OpenWorkingFolder(workingFolder, reason));
    if (dir.fd < 0) {
        throw Error(FormatMessage("Cannot create file %s", path) + ": " + reason);
    }
    // Every run writes a new file: deleting the old one first also costs less
    // than cutting it (ext4 flushes a cut file at once).
    ::unlinkat(dir.fd, name.c_str(), 0);
    int fd;
    do {
        fd = ::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw Error(CannotCreateMessage(path, errno));
    }
    const Descriptor file(fd);
    const std::string bytes = JoinedLines(lines);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Error(CannotCreateMessage(path, errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

void DeleteEngineFiles(const std::string& workingFolder, const std::vector<std::string>& names) {
    std::string reason;
    const Descriptor dir(OpenWorkingFolder(workingFolder, reason));
    if (dir.fd < 0) {
        return; // nothing of ours can be there; the run that follows says why
    }
    for (const std::string& name : names) {
        ::unlinkat(dir.fd, name.c_str(), 0);
    }
}

std::optional<std::vector<std::string>> ReadEngineListing(const std::string& workingFolder,
                                                          const std::string& name) {
    const std::optional<std::string> bytes =
        ReadEngineFile(workingFolder, name, kListingLimit, "The engine's listing %s is too large");
    if (!bytes) {
        return std::nullopt;
    }
    // Counted before any line is made: a file of line ends alone would make
    // millions of empty lines.
    std::size_t lines = 0;
    const std::string_view text(bytes->data(), std::min(bytes->find('\0'), bytes->size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            if (++lines > kListingLineLimit) {
                throw Error(FormatMessage("The engine's listing %s", workingFolder + "/" + name) +
                            " has more than " + std::to_string(kListingLineLimit) + " lines");
            }
        }
    }
    return SplitLines(*bytes);
}

std::optional<std::string> ReadEngineFile(const std::string& workingFolder,
                                          const std::string& name, std::size_t limit,
                                          const char* tooLargeFormat) {
    const std::string path = workingFolder + "/" + name;
    std::string reason;
    const Descriptor dir(OpenWorkingFolder(workingFolder, reason));
    if (dir.fd < 0) {
        struct stat st {};
        if (::lstat(workingFolder.c_str(), &st) != 0 && errno == ENOENT) {
            return std::nullopt; // no workingFolder: no listing either
        }
        throw Error(FormatMessage("Cannot open file %s", path) + ": " + reason);
    }
    int fd;
    do {
        fd = ::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        if (errno == ELOOP) {
            throw Error(FormatMessage("%s is not a regular file", path));
        }
        throw Error(CannotOpenMessage(path, errno));
    }
    const Descriptor file(fd);
    return ReadOpenRegularFile(fd, path, limit, tooLargeFormat);
}

void CheckEnginePlace(const EnginePlace& place) {
    const auto check = [](const std::string& folder) {
        std::string reason;
        const Descriptor dir(OpenWorkingFolder(folder, reason));
        if (dir.fd < 0) {
            throw Error(FormatMessage("Cannot use the working folder %s", folder) + ": " + reason);
        }
    };
    if (!place.engineCurrentFolder.empty()) {
        check(place.engineCurrentFolder);
        check(place.workingFolder);
    }
}

} // namespace nivor
