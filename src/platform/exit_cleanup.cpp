#include "platform/exit_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nivor {

namespace {

constexpr int kSlots = 8;

// A slot is claimed by a compare-and-swap of `state` from kFree to kWriting,
// filled, then published as kFolder or kFile; the handler reads only
// published slots.
enum SlotState : int { kFree = 0, kWriting = 1, kFolder = 2, kFile = 3 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX]{};
};

Slot slots[kSlots];
std::atomic<pid_t> childGroup{0};
std::atomic<bool> installed{false};

int Register(const char* path, SlotState kind) {
    if (path == nullptr || std::strlen(path) >= PATH_MAX) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kWriting)) {
            std::strcpy(slots[i].path, path);
            slots[i].state.store(kind);
            return i;
        }
    }
    return -1;
}

// Removes every entry of the open folder `fd`; entries that are folders are
// emptied one level further when `depth` allows. Links are removed, never
// followed. Only raw system calls: this runs in a signal handler.
void EmptyFolder(int fd, int depth) {
    alignas(8) char buffer[4096];
    // Reads the listing in passes from the top until a pass removes nothing
    // (entries removed during a read may shift the rest).
    for (int pass = 0; pass < 64; ++pass) {
        bool removed = false;
        for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (long offset = 0; offset < n;) {
            struct Entry {
                unsigned long long ino;
                long long off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + offset);
            offset += entry->reclen;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            if (::unlinkat(fd, name, 0) == 0) {
                removed = true;
                continue;
            }
            if (depth > 0) {
                const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    EmptyFolder(sub, depth - 1);
                    ::close(sub);
                }
                removed = ::unlinkat(fd, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
        }
        if (!removed) {
            return;
        }
        ::lseek(fd, 0, SEEK_SET);
    }
}

void RemoveFolder(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        EmptyFolder(fd, 2);
        ::close(fd);
    }
    ::rmdir(path);
}

void CleanUpAndEnd(int signal) {
    const int savedErrno = errno;
    const pid_t group = childGroup.load();
    if (group > 0) {
        ::kill(-group, SIGKILL);
    }
    for (Slot& slot : slots) {
        const int state = slot.state.load();
        if (state == kFile) {
            ::unlink(slot.path);
        } else if (state == kFolder) {
            RemoveFolder(slot.path);
        }
    }
    // End with the signal itself, so that the caller sees how the process
    // ended.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    ::sigaction(signal, &deflt, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

void InstallExitCleanup() {
    if (installed.exchange(true)) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = CleanUpAndEnd;
    sigfillset(&action.sa_mask); // one handler at a time
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        struct sigaction old {};
        ::sigaction(signal, nullptr, &old);
        // A signal ignored at start (nohup, a shell's background job) stays
        // ignored.
        if (old.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

int RegisterCleanupFolder(const char* path) {
    return Register(path, kFolder);
}

int RegisterCleanupFile(const char* path) {
    return Register(path, kFile);
}

void UnregisterCleanup(int slot) {
    if (slot >= 0 && slot < kSlots) {
        slots[slot].state.store(kFree);
    }
}

void SetRunningChildGroup(pid_t group) {
    childGroup.store(group);
}

} // namespace nivor
