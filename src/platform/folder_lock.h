#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace nivor {

// An exclusive hold on a working folder for one calculation, so that two
// processes never mix their switch files and listings: an advisory flock on
// the file "nivor.lock" inside the folder, held while this object lives and
// released on every way out, errors included.
//
// A second holder waits, calling `whileWaiting` (a window repaints there) about
// twenty times a second; after `patience` it gives up with
// Error("Another Nivor is using FOLDER"). A lock that cannot be taken at all
// (the lock file cannot be made or opened, is a link or no regular file, or the
// file system has no locks) is an error, Error("Cannot lock FOLDER: REASON"),
// never a calculation without a hold. One process must not nest two holds on
// the same folder.
class FolderLock {
public:
    static constexpr std::chrono::milliseconds kPatience{30'000};

    explicit FolderLock(const std::string& folder, const std::function<void()>& whileWaiting = {},
                        std::chrono::milliseconds patience = kPatience);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace nivor
