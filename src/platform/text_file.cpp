#include "platform/text_file.h"

#include "platform/error.h"
#include "platform/exit_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace nivor {

namespace {

// Closes a descriptor when it goes out of scope, unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    ~FileDescriptor() { Close(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

    // Closes now; false when the close reported an error (for files being
    // written, a late write error can surface here).
    bool Close() {
        if (fd_ < 0) {
            return true;
        }
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 || errno == EINTR;
    }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const auto& line : lines) {
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// A name for a temporary file beside `path` that no other writer uses. It is
// the file's name with a dot before and a suffix after, the name cut short
// where that would pass the longest file name allowed (255 bytes), so that a
// temporary fits whenever the file's own name does.
std::string TemporaryName(const std::string& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    static const unsigned long long salt = std::random_device{}();
    constexpr std::size_t kNameMax = 255;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++) + "-" +
                               std::to_string((salt + attempt) % 1'000'000);
    if (1 + name.size() + suffix.size() > kNameMax) {
        name.resize(kNameMax - 1 - suffix.size());
    }
    return folder + "." + name + suffix;
}

bool FolderWritable(const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string Reason(int error) {
    return std::strerror(error);
}

void SyncFolder(const std::string& folder) {
    // Best effort: makes the rename itself durable where the file system
    // allows a folder to be synced.
    FileDescriptor fd(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.Valid()) {
        ::fsync(fd.Get());
    }
}


// The descriptor a name such as "/dev/stdout", "/dev/fd/1" or
// "/proc/self/fd/1" stands for: such a name means the file this process
// already holds, which must be written into, never opened anew (that would
// cut a file that standard output appends to) nor replaced. -1 for any other
// name.
int HeldDescriptor(const std::string& path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string start = prefix;
        if (path.rfind(start, 0) != 0 || path.size() == start.size() ||
            path.size() > start.size() + 9) {
            continue;
        }
        int fd = 0;
        for (std::size_t i = start.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') {
                return -1;
            }
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

// A descriptor this process holds open for writing on the very file `st`
// describes, or -1: standard output (then standard error, then any other)
// whatever name leads to it ("/dev//stdout", "/proc/thread-self/fd/1", the
// journal's own path). Decided by device and inode, not by spelling. A
// descriptor open only for reading (the batch input) is no such file: the
// output may replace its input.
int HeldDescriptorFor(const struct stat& st) {
    const auto writesTo = [&st](int fd) {
        struct stat held {};
        if (::fstat(fd, &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        return flags >= 0 && ((flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR);
    };
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        if (writesTo(fd)) {
            return fd;
        }
    }
    DIR* listing = ::opendir("/proc/self/fd");
    if (listing == nullptr) {
        return -1;
    }
    int found = -1;
    while (const dirent* entry = ::readdir(listing)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd > INT_MAX ||
            fd == ::dirfd(listing)) {
            continue;
        }
        if (writesTo(static_cast<int>(fd))) {
            found = static_cast<int>(fd);
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// Whether the kernel's protected_fifos and protected_regular rules (level 2)
// would refuse this process opening `st` in `folder` for writing: a FIFO or a
// regular file in a sticky folder that group or others may write, owned
// neither by this user nor by the folder's owner. Applied whatever the
// system's own setting is.
bool AnotherUsersFileInSharedFolder(const struct stat& st, const struct stat& folder) {
    return (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode)) && (folder.st_mode & S_ISVTX) != 0 &&
           (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && st.st_uid != ::geteuid() &&
           st.st_uid != folder.st_uid;
}

// As protected_symlinks: a link in a sticky folder that others may write is
// followed only when it is this user's or the folder owner's.
// Unlike the kernel's rule (world-writable folders only), a folder that the
// group may write counts too: a team folder of mode 3770 is as shared.
bool AnotherUsersLinkInSharedFolder(const struct stat& link, const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 &&
           link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

constexpr const char* kOthersLink = "it is another user's link in a shared folder";

// The file that a write to `path` really changes: a symbolic link is followed
// (also one whose target does not exist yet: the target is made), so that
// replacing the file keeps the link and changes what it points to. Empty, with
// `reason` set, when a link may not be followed.
std::string ResolveTarget(const std::string& path, std::string& reason) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        struct stat folder {};
        if (::stat(FolderOf(current).c_str(), &folder) == 0 &&
            AnotherUsersLinkInSharedFolder(st, folder)) {
            reason = kOthersLink;
            return {};
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (n <= 0) {
            reason = Reason(errno);
            return {};
        }
        const std::string target(buffer.data(), static_cast<std::size_t>(n));
        current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
    }
    reason = Reason(ELOOP);
    return {};
}

// Writes all of `bytes` to `fd` from offset 0 with pwrite.
bool WriteAllAt(int fd, std::string_view bytes) {
    off_t offset = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

// Writes `bytes` into what is no regular file (a FIFO, a terminal, a device).
// A FIFO is opened without waiting: one that no program reads from is an
// error after a short grace (a reader started beside this one may come a
// moment later), never a wait without end.
bool WriteIntoSpecialFile(const std::string& target, std::string_view bytes,
                          std::string& reason) {
    int raw = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        raw = OpenRetrying(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW);
        if (raw >= 0 || errno != ENXIO) {
            break;
        }
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    if (raw < 0) {
        reason = errno == ENXIO ? "no program reads from it" : Reason(errno);
        return false;
    }
    FileDescriptor fd(raw);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (!WriteAll(fd.Get(), bytes)) {
        reason = Reason(errno);
        return false;
    }
    if (!fd.Close()) {
        reason = Reason(errno);
        return false;
    }
    return true;
}

// Rewrites a regular file in place, for one in a folder that may not be
// written. The new length is reserved first, so that a full disk fails while
// the old content is still whole; only then are the bytes written from the
// start, the rest cut off and the file synced. A kill during the writing
// itself still leaves a mix of new and old bytes: only a replacement can
// promise that.
bool RewriteInPlace(const std::string& target, std::string_view bytes, std::string& reason) {
    FileDescriptor fd(OpenRetrying(target.c_str(), O_WRONLY | O_NOFOLLOW));
    if (!fd.Valid()) {
        reason = Reason(errno);
        return false;
    }
    if (!bytes.empty()) {
        const int rc = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(bytes.size()));
        // A file system that cannot reserve space is written without.
        if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
            reason = Reason(rc);
            return false;
        }
    }
    if (!WriteAllAt(fd.Get(), bytes) ||
        ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.Get()) != 0) {
        reason = Reason(errno);
        return false;
    }
    if (!fd.Close()) {
        reason = Reason(errno);
        return false;
    }
    return true;
}

// Removes a temporary file when it goes out of scope, unless kept; a signal
// that ends the process meanwhile removes it too.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path)
        : path_(std::move(path)), slot_(RegisterCleanupFile(path_.c_str())) {}
    ~TemporaryFile() {
        if (!kept_) {
            ::unlink(path_.c_str());
        }
        UnregisterCleanup(slot_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    int slot_;
    bool kept_ = false;
};

// Removes this user's temporary files of earlier replacements of `target`
// whose process is gone (a kill during the final write leaves one): regular
// files named as TemporaryName names them, owned by this user, whose process
// id names no running process. Another user's, and a running process's, are
// left alone.
void RemoveStaleTemporaries(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : FolderOf(target);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        const auto tmp = entryName.rfind(".tmp-");
        if (entryName.size() < 2 || entryName[0] != '.' || tmp == std::string_view::npos ||
            tmp < 2 || name.compare(0, tmp - 1, entryName.substr(1, tmp - 1)) != 0) {
            continue;
        }
        // ".tmp-PID-COUNTER-SALT"
        const std::string_view suffix = entryName.substr(tmp + 5);
        int dashes = 0;
        bool digits = !suffix.empty();
        for (const char c : suffix) {
            if (c == '-') {
                ++dashes;
            } else if (c < '0' || c > '9') {
                digits = false;
            }
        }
        if (!digits || dashes != 2) {
            continue;
        }
        const long pid = std::strtol(std::string(suffix).c_str(), nullptr, 10);
        struct stat st {};
        if (pid <= 0 || pid == ::getpid() || pid > INT_MAX ||
            ::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Gives the new file `fd` the group and permissions of the file `existing`
// it is to replace, before any byte is written. False when the group cannot
// be given (this user is not in it): the replacement would then be read by
// another group, so the caller writes in place instead.
bool TakeOldGroupAndMode(int fd, const struct stat& existing) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return false;
    }
    if (made.st_gid != existing.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
        return false;
    }
    // Where the file system keeps no modes, what it has stays.
    ::fchmod(fd, existing.st_mode & 07777);
    return true;
}

} // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    const auto nul = text.find('\0');
    if (nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        lines.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r') {
            ++end;
        }
        if (end < text.size() && text[end] == '\n') {
            ++end;
        }
        start = end;
    }
    return lines;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    FileDescriptor fd(OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw Error(CannotOpenMessage(path, errno));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        throw Error(CannotOpenMessage(path, errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw Error(CannotOpenMessage(path, EISDIR));
    }
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes)) {
        throw Error(CannotOpenMessage(path, errno));
    }
    return SplitLines(bytes);
}

int OpenInputFile(const std::string& path, std::string& refusal) {
    refusal.clear();
    const int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd >= 0 || errno != ELOOP) {
        return fd;
    }
    // The name is a link: followed unless another user laid it out in a
    // shared sticky folder (nor any link it leads through).
    std::string reason;
    if (ResolveTarget(path, reason).empty() && reason == kOthersLink) {
        refusal = reason;
        errno = EACCES;
        return -1;
    }
    return OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

std::string CannotOpenMessage(const std::string& path, int error) {
    return FormatMessage("Cannot open file %s", path) + ": " + Reason(error);
}

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    // Opened without waiting, so that a FIFO cannot block the program before
    // it is known to be one.
    FileDescriptor fd(OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw Error(CannotOpenMessage(path, errno));
    }
    return ReadOpenRegularFile(fd.Get(), path, limit);
}

std::string ReadOpenRegularFile(int fd, const std::string& path, std::size_t limit,
                                const char* tooLargeFormat) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw Error(CannotOpenMessage(path, errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw Error(FormatMessage("%s is not a regular file", path));
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        throw Error(FormatMessage(tooLargeFormat, path));
    }
    try {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw Error(CannotOpenMessage(path, errno));
            }
            if (n == 0) {
                return bytes;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > limit) { // it grew while being read
                throw Error(FormatMessage(tooLargeFormat, path));
            }
        }
    } catch (const std::bad_alloc&) {
        throw Error(CannotOpenMessage(path, ENOMEM));
    }
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    FileDescriptor fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!fd.Valid() || !WriteAll(fd.Get(), JoinLines(lines)) || !fd.Close()) {
        throw Error(CannotCreateMessage(path, errno));
    }
}

std::string CannotCreateMessage(const std::string& path, int error) {
    return FormatMessage("Cannot create file %s", path) + ": " + Reason(error);
}

void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
    std::string reason;
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, JoinLines(lines))) {
            throw Error(CannotCreateMessage(path, errno));
        }
        return;
    }
    if (!ReplaceFileAtomic(path, JoinLines(lines), &reason)) {
        throw Error(FormatMessage("Cannot create file %s", path) + ": " + reason);
    }
}

bool CanReplaceFile(const std::string& path, std::string* reasonOut) {
    std::string ignored;
    std::string& reason = reasonOut != nullptr ? *reasonOut : ignored;
    reason.clear();
    if (path.empty()) {
        reason = Reason(ENOENT);
        return false;
    }
    if (const int held = HeldDescriptor(path); held >= 0) {
        if (::fcntl(held, F_GETFD) < 0) {
            reason = Reason(errno);
            return false;
        }
        return true;
    }
    const std::string target = ResolveTarget(path, reason);
    if (target.empty()) {
        return false;
    }
    // The checks ReplaceFileAtomic makes before it writes, in its order.
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        reason = Reason(EISDIR);
        return false;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        reason = Reason(errno);
        return false;
    }
    struct stat folder {};
    if (exists && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
        AnotherUsersFileInSharedFolder(existing, folder)) {
        reason = "it belongs to another user in a shared folder";
        return false;
    }
    if (exists) {
        return true; // replaced, written into or rewritten in place
    }
    if (!FolderWritable(FolderOf(target))) {
        reason = Reason(errno);
        return false;
    }
    return true;
}

bool ReplaceFileAtomic(const std::string& path, std::string_view bytes, std::string* reasonOut) {
    std::string ignored;
    std::string& reason = reasonOut != nullptr ? *reasonOut : ignored;
    reason.clear();
    if (path.empty()) {
        reason = Reason(ENOENT);
        return false;
    }
    // A name for a descriptor this process holds: written into, as "-" is.
    if (const int held = HeldDescriptor(path); held >= 0) {
        if (::fcntl(held, F_GETFD) < 0 || !WriteAll(held, bytes)) {
            reason = Reason(errno);
            return false;
        }
        return true;
    }
    // Whatever the name, a file this process already writes to (standard
    // output appending to a journal) is written into, never replaced.
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (const int held = HeldDescriptorFor(st); held >= 0) {
            if (!WriteAll(held, bytes)) {
                reason = Reason(errno);
                return false;
            }
            return true;
        }
    }
    const std::string target = ResolveTarget(path, reason);
    if (target.empty()) {
        return false;
    }

    // An existing file that may not be written stays as it is, as it would
    // with a write in place; a folder is never replaced. What is not a regular
    // file (a FIFO, a terminal, a device) is written into, never replaced: its
    // reader or the device gets the bytes. A regular file whose folder may not
    // be written is rewritten in place. Another user's FIFO or file in a
    // shared sticky folder (/tmp) is left alone, as the kernel's protected
    // FIFOs and regular files rules would.
    struct stat existing {};
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        reason = Reason(EISDIR);
        return false;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        reason = Reason(errno);
        return false;
    }
    struct stat folder {};
    if (exists && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
        AnotherUsersFileInSharedFolder(existing, folder)) {
        reason = "it belongs to another user in a shared folder";
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        return WriteIntoSpecialFile(target, bytes, reason);
    }
    if (exists && !FolderWritable(FolderOf(target))) {
        return RewriteInPlace(target, bytes, reason);
    }

    RemoveStaleTemporaries(target);

    // The new file is this user's alone from its creation, and gets the old
    // file's group and permissions before any byte is written, so it is never
    // readable by more users than the old one (in a setgid folder it would
    // otherwise take the folder's group). Where the old group cannot be given,
    // the file is rewritten in place. It is made unnamed (O_TMPFILE) where the
    // file system allows, so that a kill while it is written leaves nothing;
    // it gets a name only for the rename that replaces the old file.
    const std::string folderPath = FolderOf(target);
    const mode_t mode = exists ? S_IRUSR | S_IWUSR : 0666;
    FileDescriptor fd(OpenRetrying(folderPath.c_str(), O_TMPFILE | O_WRONLY, mode));
    const bool unnamed = fd.Valid();
    std::string temporary;
    std::optional<TemporaryFile> cleanup;
    if (!unnamed) {
        int raw = -1;
        for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
            temporary = TemporaryName(target, attempt);
            raw = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
            if (raw < 0 && errno != EEXIST) {
                reason = Reason(errno);
                return false;
            }
        }
        if (raw < 0) {
            reason = Reason(EEXIST);
            return false;
        }
        cleanup.emplace(temporary);
        fd = FileDescriptor(raw);
    }
    if (exists && !TakeOldGroupAndMode(fd.Get(), existing)) {
        fd.Close();
        cleanup.reset();
        return RewriteInPlace(target, bytes, reason);
    }

    bool ok = WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    if (!ok) {
        reason = Reason(errno);
        return false;
    }
    if (unnamed) {
        // A name beside the target, then the rename over it.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.Get());
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            temporary = TemporaryName(target, attempt);
            linked = ::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!linked && errno != EEXIST) {
                reason = Reason(errno);
                return false;
            }
        }
        if (!linked) {
            reason = Reason(EEXIST);
            return false;
        }
        cleanup.emplace(temporary);
    }
    if (!fd.Close()) {
        reason = Reason(errno);
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        reason = Reason(errno);
        return false;
    }
    cleanup->Keep();
    SyncFolder(folderPath);
    return true;
}

void DeleteFileIfExists(const std::string& path) {
    // A missing file is the wanted state; any other failure leaves the file,
    // and the reader that follows finds out on its own.
    ::unlink(path.c_str());
}

} // namespace nivor
