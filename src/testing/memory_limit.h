#pragma once

// Running a piece of a test with a bound on the memory it may take: a child
// process whose address space (RLIMIT_AS) may grow by a given number of bytes
// beyond what it holds when it starts. A reader that holds what hostile input
// makes it hold fails there with std::bad_alloc. Address and leak sanitizers
// reserve vast address space up front, so under them the caller skips.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nivor::testing {

// Empty when a memory limit can be set here, else why not.
inline std::string MemoryLimitUnavailableReason() {
#if defined(__SANITIZE_ADDRESS__)
    return "the address sanitizer reserves more address space than any limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) ||                         \
    __has_feature(thread_sanitizer)
    return "a sanitizer reserves more address space than any limit allows";
#endif
#endif
    return {};
}

// Runs `part` in a child whose address space may grow by at most `extra`
// bytes; returns its result (0 to 255), 250 when it ran out of memory
// (std::bad_alloc), or -1 when it ended otherwise.
inline int RunWithMemoryLimit(std::size_t extra, const std::function<int()>& part) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        if (pages == 0) {
            ::_exit(251);
        }
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE)) + extra;
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(252);
        }
        int code = 255;
        try {
            code = part();
        } catch (const std::bad_alloc&) {
            code = 250;
        } catch (...) {
            code = 253;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace nivor::testing
