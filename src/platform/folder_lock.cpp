#include "platform/folder_lock.h"

#include "platform/error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace nivor {

namespace {

// Opens (or makes) the lock file: never through a link, and only a regular
// file. -1 with errno set when it cannot be had.
int OpenLockFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string LockFailure(const std::string& folder, int error) {
    const char* reason = error == ELOOP   ? "nivor.lock is a symbolic link"
                         : error == EINVAL ? "nivor.lock is not a regular file"
                                           : std::strerror(error);
    return FormatMessage("Cannot lock %s", folder) + ": " + reason;
}

bool TryLock(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

FolderLock::FolderLock(const std::string& folder, const std::function<void()>& whileWaiting,
                       std::chrono::milliseconds patience) {
    const int fd = OpenLockFile(folder + "/nivor.lock");
    if (fd < 0) {
        throw Error(LockFailure(folder, errno));
    }
    if (TryLock(fd)) {
        fd_ = fd;
        return;
    }
    if (errno != EWOULDBLOCK) {
        const int error = errno;
        ::close(fd);
        throw Error(LockFailure(folder, error));
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (whileWaiting) {
            whileWaiting();
        }
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
        if (TryLock(fd)) {
            fd_ = fd;
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw Error(FormatMessage("Another Nivor is using %s", folder));
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the last descriptor releases the lock
    }
}

} // namespace nivor
