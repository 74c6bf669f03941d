#include "platform/folder_lock.h"

#include "platform/error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace nivor {

namespace {

int OpenLockFile(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder others made: a lock file that is there may still be read.
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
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
        return;
    }
    if (TryLock(fd)) {
        fd_ = fd;
        return;
    }
    if (errno != EWOULDBLOCK) {
        ::close(fd); // a file system without locks: go on without a hold
        return;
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
