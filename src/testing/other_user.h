#pragma once

// Running a piece of a test as another user, for the cases where who owns a
// file or folder is what matters (an attacker's link, a victim's file). The
// tests run as root in CI; a child process drops to a spare user id, does its
// part and reports through its exit status. Without root (no way to change
// user) the caller skips, with CanSwitchUsers()'s reason.

#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace nivor::testing {

// Spare ids with no account behind them: the "attacker" and the "victim".
inline constexpr uid_t kOtherUser = 54321;
inline constexpr uid_t kThirdUser = 54322;
// A spare group id both may be given as a supplementary group: a "team".
inline constexpr gid_t kTeamGroup = 54330;

// Empty when this process may act as other users, else why not.
inline std::string CanSwitchUsersReason() {
    if (::geteuid() != 0) {
        return "needs root to act as a second user (setresuid); run the tests as root";
    }
    return {};
}

// Runs `part` in a child process as user and group `uid`, with `groups` as
// its supplementary groups (none by default); returns its result (0 to 255), or -1 when the child
// could not become that user or ended otherwise. The child never returns into
// the test framework.
inline int RunAsUser(uid_t uid, const std::function<int()>& part,
                     const std::vector<gid_t>& groups = {}) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(uid, uid, uid) != 0 ||
            ::setresuid(uid, uid, uid) != 0) {
            ::_exit(254);
        }
        int code = 255;
        try {
            code = part();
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
