#include "platform/text_file.h"

#include "platform/error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace nivor {

namespace {

// Closes a descriptor when it goes out of scope, unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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

// The file that a write to `path` really changes: a symbolic link is followed,
// so that replacing the file keeps the link and changes what it points to.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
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

// Writes `bytes` into the existing file itself: for what is no regular file (a
// FIFO, a terminal, a device) and for a regular file in a folder that may not
// be written. A regular file is cut to the new length and synced.
bool WriteInPlace(const std::string& target, std::string_view bytes, bool regular) {
    FileDescriptor fd(OpenRetrying(target.c_str(), O_WRONLY | (regular ? O_TRUNC : 0)));
    if (!fd.Valid() || !WriteAll(fd.Get(), bytes)) {
        return false;
    }
    if (regular && ::fsync(fd.Get()) != 0) {
        return false;
    }
    return fd.Close();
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
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        throw Error(CannotOpenMessage(path, errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw Error(FormatMessage("%s is not a regular file", path));
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        throw Error(FormatMessage("%s is too large", path));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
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
            throw Error(FormatMessage("%s is too large", path));
        }
    }
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    FileDescriptor fd(OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!fd.Valid() || !WriteAll(fd.Get(), JoinLines(lines)) || !fd.Close()) {
        throw Error(FormatMessage("Cannot create file %s", path));
    }
}

void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines) {
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, JoinLines(lines))) {
            throw Error(FormatMessage("Cannot create file %s", path));
        }
        return;
    }
    if (!ReplaceFileAtomic(path, JoinLines(lines))) {
        throw Error(FormatMessage("Cannot create file %s", path));
    }
}

bool ReplaceFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    const std::string target = ResolveTarget(path);

    // An existing file that may not be written stays as it is, as it would
    // with a write in place; a folder is never replaced. What is not a regular
    // file (a FIFO, a terminal, a device) is written into, never replaced: its
    // reader or the device gets the bytes. A regular file whose folder may not
    // be written is rewritten in place.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        return WriteInPlace(target, bytes, false);
    }
    if (exists && !FolderWritable(FolderOf(target))) {
        return WriteInPlace(target, bytes, true);
    }

    std::string temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = TemporaryName(target, attempt);
        raw = OpenRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (raw < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (raw < 0) {
        return false;
    }
    FileDescriptor fd(raw);

    bool ok = WriteAll(fd.Get(), bytes);
    if (ok && exists) {
        // Keep the permissions of the file being replaced, where the file
        // system has them.
        ::fchmod(fd.Get(), existing.st_mode & 07777);
    }
    ok = ok && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

void DeleteFileIfExists(const std::string& path) {
    // A missing file is the wanted state; any other failure leaves the file,
    // and the reader that follows finds out on its own.
    ::unlink(path.c_str());
}

} // namespace nivor
