#include "platform/process.h"

#include "platform/exit_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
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
        fd =
            ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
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

    bool Prepare(const std::string& childFolder, int outputPipe, int errorPipe, int programFd) {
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
        // Standard output goes to a pipe of its own, never to this process's
        // output: what the child prints must not end up inside a result
        // written there. Its end is kept for a failure's message.
        if (posix_spawn_file_actions_adddup2(&actions, outputPipe, STDOUT_FILENO) != 0) {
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
constexpr std::size_t kOutputTailLimit = 4096;

// What is kept of a pipe's text: its start (standard error) or its end
// (standard output), at most `limit` bytes.
struct PipeText {
    std::string* text;
    std::size_t limit;
    bool keepEnd;

    void Append(const char* bytes, std::size_t n) {
        if (!keepEnd) {
            if (text->size() < limit) {
                text->append(bytes, std::min(n, limit - text->size()));
            }
            return;
        }
        text->append(bytes, n);
        if (text->size() > limit) {
            text->erase(0, text->size() - limit);
        }
    }
};

// Reads what is in the pipe now, without waiting; false once it is closed.
bool DrainPipe(int fd, PipeText kept) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            return errno == EINTR || errno == EAGAIN;
        }
        if (n == 0) {
            return false;
        }
        kept.Append(buffer, static_cast<std::size_t>(n));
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

// Waits until the child has ended, reading its standard output and error
// meanwhile (`pipes`, -1 for one not there); false when the deadline came
// first. The child is not reaped: while it is a zombie its process id, and so
// its process group's, cannot be taken by another process, and the caller ends
// the group before reaping it. The wait wakes at the child's end itself (not
// when its pipes close, which a child it started may keep open), so an
// ordinary run costs no polling.
bool WaitReadingPipes(pid_t child, const int (&pipes)[2], const PipeText (&kept)[2],
                      std::int64_t deadline) {
    const int endFd = ChildEndDescriptor(child);
    bool open[2] = {pipes[0] >= 0, pipes[1] >= 0};
    bool ended = false;
    long pauseMilliseconds = 1;
    while (!ended) {
        siginfo_t info{};
        const int rc =
            ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if ((rc == 0 && info.si_pid == child) || (rc < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        const std::int64_t left = deadline - NowMilliseconds();
        if (left <= 0) {
            break;
        }
        pollfd entries[3];
        int which[3] = {-1, -1, -1}; // the pipe each entry reads, -1 for the child's end
        nfds_t count = 0;
        for (int i = 0; i < 2; ++i) {
            if (open[i]) {
                which[count] = i;
                entries[count++] = pollfd{pipes[i], POLLIN, 0};
            }
        }
        if (endFd >= 0) {
            entries[count++] = pollfd{endFd, POLLIN, 0};
        }
        // Without a child-end descriptor the pipes' ends or short pauses tell.
        const long wait = endFd >= 0 ? std::min<std::int64_t>(left, 1000)
                                     : std::min<std::int64_t>(left, pauseMilliseconds);
        if (endFd < 0 && !open[0] && !open[1]) {
            pauseMilliseconds = std::min(pauseMilliseconds * 2, 20L);
        }
        const int ready = ::poll(entries, count, static_cast<int>(wait));
        for (nfds_t e = 0; ready > 0 && e < count; ++e) {
            const int i = which[e];
            if (i >= 0 && (entries[e].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                open[i] = DrainPipe(pipes[i], kept[i]);
            }
        }
    }
    if (endFd >= 0) {
        ::close(endFd);
    }
    for (int i = 0; ended && i < 2; ++i) {
        if (open[i]) {
            DrainPipe(pipes[i], kept[i]); // what it wrote before its end
        }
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

std::string LastOutputLines(const std::string& outputTail, std::size_t maxLines,
                            std::size_t maxLength) {
    std::vector<std::string> lines;
    std::string line;
    const auto keep = [&lines, &line, maxLines] {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            lines.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
            if (lines.size() > maxLines) {
                lines.erase(lines.begin());
            }
        }
        line.clear();
    };
    for (const char c : outputTail) {
        if (c == '\n' || c == '\r') {
            keep();
        } else {
            const auto byte = static_cast<unsigned char>(c);
            line += (byte < 32 && c != '\t') || byte == 127 ? '?' : c;
        }
    }
    keep();
    std::string text;
    for (const std::string& kept : lines) {
        text += (text.empty() ? "" : " / ") + kept;
    }
    if (text.size() > maxLength) {
        // The end is what tells why the run stopped.
        text = "..." + text.substr(text.size() - maxLength);
    }
    return text;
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

    Pipe output;
    Pipe errors;
    SpawnSetup setup;
    if (output.read < 0 || errors.read < 0 ||
        !setup.Prepare(childFolder, output.write, errors.write, program.fd)) {
        return result;
    }
    pid_t child = 0;
    int rc =
        posix_spawn(&child, kProgramPath, &setup.actions, &setup.attributes, argv.data(), environ);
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
    output.CloseWrite();
    errors.CloseWrite();
    // A signal that ends this process ends the child's group too.
    SetRunningChildGroup(child);
    struct GroupForgetter {
        ~GroupForgetter() { SetRunningChildGroup(0); }
    } forgetter;

    const std::int64_t deadline = NowMilliseconds() + timeLimit.count();
    const int pipes[2] = {output.read, errors.read};
    const PipeText kept[2] = {{&result.outputTail, kOutputTailLimit, true},
                              {&result.errorText, kErrorTextLimit, false}};
    const bool finished = WaitReadingPipes(child, pipes, kept, deadline);
    // Whatever the engine (or its launcher) started in its process group ends
    // with it, after every run, not only when the time limit passes: the
    // child, ended but not yet reaped, still holds the group's id.
    ::kill(-child, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (!finished) {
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
