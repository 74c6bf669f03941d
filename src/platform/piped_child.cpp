#include "platform/piped_child.h"

#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace nivor {

namespace {

// The child runs the checked file through this descriptor number.
constexpr int kProgramDescriptor = 3;
constexpr const char* kProgramPath = "/proc/self/fd/3";

struct SpawnSettings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false;
    bool attributesReady = false;
    SpawnSettings() = default;
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings() {
        if (actionsReady) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (attributesReady) {
            posix_spawnattr_destroy(&attributes);
        }
    }

    bool Prepare(int channel, int programFd, const std::string& folder) {
        actionsReady = posix_spawn_file_actions_init(&actions) == 0;
        attributesReady = posix_spawnattr_init(&attributes) == 0;
        if (!actionsReady || !attributesReady ||
            posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO) != 0 ||
            posix_spawn_file_actions_adddup2(&actions, channel, STDOUT_FILENO) != 0 ||
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) !=
                0 ||
            posix_spawn_file_actions_adddup2(&actions, programFd, kProgramDescriptor) != 0) {
            return false;
        }
        if (!folder.empty() &&
            posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) != 0) {
            return false;
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        if (posix_spawn_file_actions_addclosefrom_np(&actions, kProgramDescriptor + 1) != 0) {
            return false;
        }
#endif
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        return posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF |
                                                         POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETPGROUP) == 0;
    }
};

// Waits until `fd` is ready for `events` or the deadline passes.
PipedChild::Io WaitFor(int fd, short events, std::int64_t deadline) {
    for (;;) {
        const std::int64_t left = deadline - MonotonicMilliseconds();
        if (left <= 0) {
            return PipedChild::Io::TimedOut;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, 60'000)));
        if (ready > 0) {
            return PipedChild::Io::Done;
        }
        if (ready < 0 && errno != EINTR) {
            return PipedChild::Io::Ended;
        }
    }
}

} // namespace

std::int64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::unique_ptr<PipedChild> PipedChild::Start(const std::string& program,
                                              const std::vector<std::string>& arguments,
                                              const std::string& folder, std::string* refused) {
    const OpenedProgram opened = FindProgram(program);
    if (refused != nullptr) {
        *refused = opened.refused;
    }
    if (opened.fd < 0) {
        return nullptr;
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } programCloser{opened.fd};

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return nullptr;
    }
    Closer ours{ends[0]};
    Closer theirs{ends[1]};
    SpawnSettings settings;
    if (!settings.Prepare(ends[1], opened.fd, folder)) {
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, kProgramPath, &settings.actions, &settings.attributes, argv.data(),
                    environ) != 0) {
        return nullptr;
    }
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    ours.fd = -1;
    return std::unique_ptr<PipedChild>(new PipedChild(pid, ends[0]));
}

PipedChild::~PipedChild() {
    Kill();
    ::close(fd_);
}

void PipedChild::Kill() {
    if (reaped_) {
        return;
    }
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

PipedChild::Io PipedChild::Write(const std::string& bytes, std::int64_t deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Io waited = WaitFor(fd_, POLLOUT, deadline);
            if (waited != Io::Done) {
                return waited;
            }
            continue;
        }
        return Io::Ended;
    }
    return Io::Done;
}

bool PipedChild::Fill(std::int64_t deadline, Io& failure) {
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::recv(fd_, block, sizeof block, MSG_DONTWAIT);
        if (n > 0) {
            buffer_.erase(0, position_);
            position_ = 0;
            buffer_.append(block, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) {
            failure = Io::Ended;
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = Io::Ended;
            return false;
        }
        const Io waited = WaitFor(fd_, POLLIN, deadline);
        if (waited != Io::Done) {
            failure = waited;
            return false;
        }
    }
}

PipedChild::Io PipedChild::ReadLine(std::string& line, std::size_t limit, std::int64_t deadline) {
    line.clear();
    for (;;) {
        const std::size_t end = buffer_.find('\n', position_);
        const std::size_t available = (end == std::string::npos ? buffer_.size() : end) - position_;
        if (available > limit) {
            return Io::Ended;
        }
        if (end != std::string::npos) {
            line.assign(buffer_, position_, end - position_);
            position_ = end + 1;
            return Io::Done;
        }
        Io failure = Io::Ended;
        if (!Fill(deadline, failure)) {
            return failure;
        }
    }
}

PipedChild::Io PipedChild::Read(std::size_t count, std::string& into, std::int64_t deadline) {
    while (count > 0) {
        if (position_ == buffer_.size()) {
            Io failure = Io::Ended;
            if (!Fill(deadline, failure)) {
                return failure;
            }
        }
        const std::size_t n = std::min(count, buffer_.size() - position_);
        into.append(buffer_, position_, n);
        position_ += n;
        count -= n;
    }
    return Io::Done;
}

bool PipedChild::HasEnded() {
    if (!reaped_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return reaped_;
}

int PipedChild::EndCode() {
    if (!reaped_) {
        // The child closed its end; give it a moment to be gone.
        const std::int64_t deadline = MonotonicMilliseconds() + 1000;
        for (;;) {
            const pid_t waited = ::waitpid(pid_, &status_, WNOHANG);
            if (waited == pid_) {
                reaped_ = true;
                break;
            }
            if (waited < 0 && errno != EINTR) {
                return -1;
            }
            if (MonotonicMilliseconds() >= deadline) {
                Kill();
                return -1;
            }
            ::usleep(2000);
        }
    }
    if (WIFEXITED(status_)) {
        return WEXITSTATUS(status_);
    }
    if (WIFSIGNALED(status_)) {
        return 128 + WTERMSIG(status_);
    }
    return -1;
}

} // namespace nivor
