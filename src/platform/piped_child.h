#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nivor {

// A child program that lives for many exchanges: its standard input and
// output are one end of a socket pair (a pipe both ways) whose other end this
// process holds, its standard error is /dev/null, and it runs in its own
// process group. Writing to a child that has ended never raises SIGPIPE here.
// Every read and write takes a deadline on the monotonic clock (milliseconds,
// MonotonicMilliseconds), so a child that hangs cannot stop the caller.
class PipedChild {
public:
    enum class Io {
        Done,     // all of it
        Ended,    // the child closed its end (it ended, or is ending)
        TimedOut, // the deadline came first
    };

    // Starts `program`, found and checked as RunHiddenAndWait does (the checked
    // file is what runs), with `arguments` (the first is the name it sees as
    // argv[0]), in `folder` (this process's current folder when empty).
    // Returns nothing when it cannot be started; `refused` then says why, when
    // a file of that name was passed over.
    static std::unique_ptr<PipedChild> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::string& folder, std::string* refused);

    // Ends the child (SIGKILL to its group) and reaps it.
    ~PipedChild();
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    Io Write(const std::string& bytes, std::int64_t deadline);
    // One line without its "\n", at most `limit` bytes before it (a longer one
    // reads as Ended: the child does not speak as expected).
    Io ReadLine(std::string& line, std::size_t limit, std::int64_t deadline);
    // Exactly `count` bytes, appended to `into`.
    Io Read(std::size_t count, std::string& into, std::int64_t deadline);

    // After Ended: waits a moment for the child's end and gives its exit code
    // (128 + N when a signal N ended it), or -1 when it has not ended yet
    // (it is then killed).
    int EndCode();

    // Whether the child has ended (it is then reaped), without waiting.
    bool HasEnded();

    pid_t Pid() const { return pid_; }

private:
    PipedChild(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
    bool Fill(std::int64_t deadline, Io& failure);
    void Kill();

    pid_t pid_;
    int fd_;
    bool reaped_ = false;
    int status_ = 0;
    std::string buffer_;
    std::size_t position_ = 0;
};

// Milliseconds of the monotonic clock.
std::int64_t MonotonicMilliseconds();

} // namespace nivor
