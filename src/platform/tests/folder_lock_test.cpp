#include "platform/folder_lock.h"

#include "platform/error.h"
#include "testing/other_user.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <vector>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nivor {
namespace {

using testing::TempFolder;

// Another process holds the folder for `holdMilliseconds`; the pipe tells when
// it has taken the hold.
pid_t HoldInChild(const std::string& folder, int holdMilliseconds) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int fd = ::open((folder + "/nivor.lock").c_str(), O_RDWR | O_CREAT, 0666);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::usleep(static_cast<useconds_t>(holdMilliseconds) * 1000);
        _exit(0);
    }
    ::close(ready[1]);
    char c;
    (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    return pid;
}

TEST(FolderLock, SecondHolderWaitsRepaintingThenGoesOn) {
    TempFolder folder;
    const pid_t holder = HoldInChild(folder.Path().string(), 300);
    ASSERT_GT(holder, 0);
    int waits = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        const FolderLock hold(folder.Path().string(), [&] { ++waits; });
        EXPECT_TRUE(hold.Held());
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_GT(waits, 0) << "the window repaints while it waits";
    ::waitpid(holder, nullptr, 0);
}

TEST(FolderLock, GivesUpAfterItsPatienceAndIsReleasedOnEveryWayOut) {
    TempFolder folder;
    const std::string path = folder.Path().string();
    const pid_t holder = HoldInChild(path, 2000);
    ASSERT_GT(holder, 0);
    try {
        const FolderLock hold(path, {}, std::chrono::milliseconds(200));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Another Nivor is using " + path);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    // A hold ended by an error is released: the next one is taken at once.
    try {
        const FolderLock hold(path);
        throw Error("calculation failed");
    } catch (const Error&) {
    }
    const auto start = std::chrono::steady_clock::now();
    const FolderLock again(path, {}, std::chrono::milliseconds(0));
    EXPECT_TRUE(again.Held());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// A lock that cannot be taken is an error, never a calculation without a
// hold (before, each of these went on unlocked).
TEST(FolderLock, LockThatCannotBeTakenIsAnError) {
    TempFolder folder;
    const std::string base = folder.Path().string();
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no folder", [](const std::string&) {}, "No such file or directory"},
        {"lock is a folder",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::mkdir((f + "/nivor.lock").c_str(), 0700);
         },
         "Is a directory"},
        {"dangling link",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             (void)!::symlink("nowhere", (f + "/nivor.lock").c_str());
         },
         "nivor.lock is a symbolic link"},
        {"a FIFO",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             ::mkfifo((f + "/nivor.lock").c_str(), 0600);
         },
         "nivor.lock is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = base + "/" + c.name;
        c.make(path);
        try {
            const FolderLock hold(path);
            ADD_FAILURE() << "taken without a hold";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot lock " + path + ": " + c.reason);
        }
    }
}

// Another user's 0600 lock file in the folder: the lock cannot be taken, and
// that is said.
TEST(FolderLock, AnotherUsersLockFileIsAnError) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempFolder folder;
    const std::string path = folder.Path().string();
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const int fd = ::open((path + "/nivor.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const int result = testing::RunAsUser(testing::kOtherUser, [&] {
        try {
            const FolderLock hold(path);
            return 1;
        } catch (const Error& e) {
            return std::string(e.what()) == "Cannot lock " + path + ": Permission denied" ? 0 : 2;
        }
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace nivor
