#include "platform/process.h"

#include "platform/exit_cleanup.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nivor {

namespace {

// The words of a command line: separated by blanks or tabs; a double quote
// starts or ends a part in which blanks belong to the word (the quotes are
// dropped).
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// The folder of the running program, from /proc/self/exe.
std::string ReadProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return "./";
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<size_t>(n));
            const auto slash = path.rfind('/');
            return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folders of PATH, each ending in "/"; an empty entry is the current
// folder.
std::vector<std::string> PathFolders() {
    std::vector<std::string> result;
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return result;
    }
    const std::string folders = path;
    size_t start = 0;
    for (;;) {
        const auto end = folders.find(':', start);
        const std::string folder = folders.substr(start, end - start);
        result.push_back(folder.empty() ? std::string("./") : folder + "/");
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return result;
}

// Why the folder holding a program may not be trusted, or empty: it must be
// a folder owned by this user or root that neither group nor others may
// write (else anyone could have put the program there).
std::string ProgramFolderDistrust(const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        return "its folder is no folder";
    }
    return OwnershipDistrust(st, "its folder");
}

std::string FolderOfPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Opens `path` for running and checks the opened file itself: a regular,
// executable file owned by this user or root that neither group nor others
// may write, in a folder with the same properties. `followLink` false refuses
// a symbolic link (a file in the current folder). The check is made on the
// descriptor that is then run, so a file swapped after the check is not run.
OpenedProgram OpenProgram(const std::string& path, bool followLink) {
    OpenedProgram program;
    program.path = path;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP) {
            program.refused = path + " is ignored: it is a symbolic link";
        }
        return program;
    }
    struct stat st {};
    std::string reason;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
    } else if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        ::close(fd);
        return program; // not a program: looked for further, as a shell would
    } else {
        reason = OwnershipDistrust(st, "it");
        if (reason.empty()) {
            // The folder the opened file really lies in.
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            std::vector<char> real(PATH_MAX + 1);
            const ssize_t n = ::readlink(link, real.data(), real.size() - 1);
            const std::string realPath =
                n > 0 ? std::string(real.data(), static_cast<std::size_t>(n)) : path;
            struct stat folder {};
            if (::stat(FolderOfPath(realPath).c_str(), &folder) != 0) {
                reason = "its folder cannot be read";
            } else {
                reason = ProgramFolderDistrust(folder);
            }
        }
    }
    if (!reason.empty()) {
        ::close(fd);
        program.refused = path + " is ignored: " + reason;
        return program;
    }
    // Clear O_NONBLOCK (it only kept a FIFO from stopping the open).
    ::fcntl(fd, F_SETFL, 0);
    // Kept away from the low numbers the child's standard files take.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    program.fd = high;
    return program;
}

} // namespace

OpenedProgram FindProgram(const std::string& name) {
    OpenedProgram none;
    if (name.empty()) {
        return none;
    }
    if (name.find('/') != std::string::npos) {
        return OpenProgram(name, name[0] == '/');
    }
    for (const std::string& folder : ProgramSearchFolders()) {
        const bool current = folder == "./";
        OpenedProgram candidate = OpenProgram(folder + name, !current);
        if (candidate.fd >= 0) {
            return candidate;
        }
        if (none.refused.empty()) {
            none.refused = candidate.refused;
        }
    }
    return none;
}

namespace {

// Whether the start of a file holds no byte 0, as a script's does and a
// program's for another system does not.
bool IsTextFile(int fd) {
    char buffer[512];
    ssize_t n;
    do {
        n = ::pread(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    return n >= 0 && std::memchr(buffer, '\0', static_cast<size_t>(n)) == nullptr;
}

// The descriptor number the program has in the child while it starts: the
// child runs "/proc/self/fd/3", the very file that was checked.
constexpr int kProgramDescriptor = 3;
constexpr const char* kProgramPath = "/proc/self/fd/3";

// Spawn settings released when they go out of scope.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false;
    bool attributesReady = false;

    SpawnSetup() = default;
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (actionsReady) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (attributesReady) {
            posix_spawnattr_destroy(&attributes);
        }
    }

    bool Prepare(const std::string& childFolder, int errorPipe, int programFd) {
        actionsReady = posix_spawn_file_actions_init(&actions) == 0;
        attributesReady = posix_spawnattr_init(&attributes) == 0;
        if (!actionsReady || !attributesReady) {
            return false;
        }
        // No terminal input.
        if (posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0) {
            return false;
        }
        // Standard output is the child's own, never this process's: what it
        // prints must not end up inside a result written there.
        if (posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) !=
            0) {
            return false;
        }
        if (!childFolder.empty() &&
            posix_spawn_file_actions_addchdir_np(&actions, childFolder.c_str()) != 0) {
            return false;
        }
        // Standard error goes to the parent's pipe.
        if (errorPipe >= 0 &&
            posix_spawn_file_actions_adddup2(&actions, errorPipe, STDERR_FILENO) != 0) {
            return false;
        }
        // The checked program file, at the number its path names.
        if (posix_spawn_file_actions_adddup2(&actions, programFd, kProgramDescriptor) != 0) {
            return false;
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // No inherited handles beyond the standard three and the program's.
        if (posix_spawn_file_actions_addclosefrom_np(&actions, kProgramDescriptor + 1) != 0) {
            return false;
        }
#endif
        // The child starts with default signal handling and nothing blocked,
        // whatever this process ignores or blocks.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        // Its own process group, so that a child past its time limit is
        // ended together with whatever it started.
        return posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
               posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF |
                                                         POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETPGROUP) == 0;
    }
};

// A pipe whose ends close when it goes out of scope.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            // Read without waiting; the child's end is what the wait follows.
            ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
            read = ends[0];
            write = ends[1];
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void CloseWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

std::int64_t NowMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

constexpr std::size_t kErrorTextLimit = 4096;

// Reads what is in the pipe now, without waiting; false once it is closed.
bool DrainPipe(int fd, std::string& text) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            return errno == EINTR || errno == EAGAIN;
        }
        if (n == 0) {
            return false;
        }
        if (text.size() < kErrorTextLimit) {
            text.append(buffer,
                        std::min(static_cast<std::size_t>(n), kErrorTextLimit - text.size()));
        }
    }
}

// A descriptor that becomes readable when the child ends (-1 where the system
// has none).
int ChildEndDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

// Waits until the child has ended and been reaped, reading its standard error
// meanwhile; false when the deadline came first. The wait wakes at the child's
// end itself (not when its standard error closes, which a child it started
// may keep open), so an ordinary run costs no polling.
bool WaitReadingErrors(pid_t child, int errorFd, std::int64_t deadline, std::string& text,
                       int& status) {
    const int endFd = ChildEndDescriptor(child);
    bool pipeOpen = true;
    bool ended = false;
    long pauseMilliseconds = 1;
    while (!ended) {
        const pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child || (waited < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        const std::int64_t left = deadline - NowMilliseconds();
        if (left <= 0) {
            break;
        }
        pollfd entries[2];
        nfds_t count = 0;
        if (pipeOpen) {
            entries[count++] = pollfd{errorFd, POLLIN, 0};
        }
        if (endFd >= 0) {
            entries[count++] = pollfd{endFd, POLLIN, 0};
        }
        // Without a child-end descriptor the pipe's end or short pauses tell.
        const long wait = endFd >= 0 ? std::min<std::int64_t>(left, 1000)
                                     : std::min<std::int64_t>(left, pauseMilliseconds);
        if (endFd < 0 && !pipeOpen) {
            pauseMilliseconds = std::min(pauseMilliseconds * 2, 20L);
        }
        const int ready = ::poll(entries, count, static_cast<int>(wait));
        if (ready > 0 && pipeOpen && (entries[0].revents & (POLLIN | POLLHUP)) != 0) {
            pipeOpen = DrainPipe(errorFd, text);
        }
    }
    if (endFd >= 0) {
        ::close(endFd);
    }
    if (ended && pipeOpen) {
        DrainPipe(errorFd, text); // what it wrote before its end
    }
    return ended;
}

} // namespace

std::string OwnershipDistrust(const struct stat& st, const std::string& what) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        return what + " belongs to another user";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "others may write to " + what;
    }
    return {};
}

std::string FirstErrorLine(const std::string& errorText, std::size_t maxLength) {
    std::string line = errorText.substr(0, errorText.find_first_of("\r\n"));
    if (line.size() > maxLength) {
        line.resize(maxLength);
    }
    return line;
}

// Read once: every engine run looks for the engine here first, and a fresh
// reading could not give a better answer later (after a rename or a removal
// of the program file the link names the new path, or one marked
// " (deleted)").
std::string ProgramFolder() {
    static const std::string folder = ReadProgramFolder();
    return folder;
}

std::string InstalledEngineFolder() {
    std::string folder = ProgramFolder(); // ends in "/"
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "." || folder == "..") {
        return ProgramFolder() + "../libexec/nivor/";
    }
    return folder.substr(0, slash + 1) + "libexec/nivor/";
}

std::vector<std::string> ProgramSearchFolders() {
    std::vector<std::string> folders{ProgramFolder(), InstalledEngineFolder(), "./"};
    for (std::string& folder : PathFolders()) {
        folders.push_back(std::move(folder));
    }
    return folders;
}

ProcessResult RunHiddenAndWait(const std::string& commandLine, const std::string& childFolder,
                               std::chrono::milliseconds timeLimit) {
    ProcessResult result;
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        return result;
    }
    const OpenedProgram program = FindProgram(words[0]);
    if (program.fd < 0) {
        result.found = false;
        result.refused = program.refused;
        return result;
    }
    struct ProgramCloser {
        int fd;
        ~ProgramCloser() { ::close(fd); }
    } closer{program.fd};

    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const auto& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    Pipe errors;
    SpawnSetup setup;
    if (errors.read < 0 || !setup.Prepare(childFolder, errors.write, program.fd)) {
        return result;
    }
    pid_t child = 0;
    int rc = posix_spawn(&child, kProgramPath, &setup.actions, &setup.attributes, argv.data(),
                         environ);
    if (rc == ENOEXEC && IsTextFile(program.fd)) {
        // A script without a "#!" line runs in the standard shell, as a shell
        // or execvp would run it (a launcher may be a plain two-line script).
        std::vector<char*> shellArgv{const_cast<char*>("sh"), const_cast<char*>(kProgramPath)};
        shellArgv.insert(shellArgv.end(), argv.begin() + 1, argv.end());
        rc = posix_spawn(&child, "/bin/sh", &setup.actions, &setup.attributes, shellArgv.data(),
                         environ);
    }
    if (rc != 0) {
        return result;
    }
    result.started = true;
    errors.CloseWrite();
    // A signal that ends this process ends the child's group too.
    SetRunningChildGroup(child);
    struct GroupForgetter {
        ~GroupForgetter() { SetRunningChildGroup(0); }
    } forgetter;

    const std::int64_t deadline = NowMilliseconds() + timeLimit.count();
    int status = 0;
    const bool finished = WaitReadingErrors(child, errors.read, deadline, result.errorText, status);
    if (!finished) {
        ::kill(-child, SIGKILL);
        pid_t waited;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        result.timedOut = true;
        return result;
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exited = true;
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

} // namespace nivor
