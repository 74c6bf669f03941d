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
// Error("Another Nivor is using FOLDER"). A folder in which the lock file can
// neither be made nor opened is used without a hold (nothing there can be
// shared safely either way, and the engine run reports the folder's fault).
// One process must not nest two holds on the same folder.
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
