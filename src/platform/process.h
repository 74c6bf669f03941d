#pragma once

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace nivor {

struct ProcessResult {
    bool found = true;      // false: no executable file of that name was found
    bool started = false;   // false: the program was not found or could not start
    bool exited = false;    // true when the wait ended with the child's end
    int exitCode = 0;       // the child's exit code; 128 + N when ended by signal N
    bool timedOut = false;  // true when the child ran past the time limit and was killed
    std::string errorText;  // the start of what the child wrote to standard error
    std::string outputTail; // the end of what it wrote to standard output (at most 4 KiB)
    std::string refused;    // when not found: a file of that name passed over, and why
};

// How long a child may run before RunHiddenAndWait kills it.
inline constexpr std::chrono::milliseconds kChildTimeLimit{60'000};

// Runs a command line as a hidden child and blocks until it ends. The words of
// the command line are separated by blanks (a part in double quotes may hold
// blanks; the quotes are dropped); the first names the program, which
// is looked up as ProgramSearchFolders lists (a name with a "/" is taken as
// it is, relative to the current folder). The child inherits the environment
// and gets no terminal input (standard input is /dev/null) and no share of
// this process's output: its standard output goes to a pipe whose last 4 KiB
// are kept in outputTail; its current folder is `childFolder`, or
// this process's own when that is empty. Only an executable file counts as
// found, and only one that may be trusted is run: a regular file owned by this
// user or root that neither group nor others may write, in a folder with the
// same properties; in the current folder (or named relative to it) not a
// symbolic link either. The file is opened and checked, and that open file is
// what runs (through /proc/self/fd), so a file swapped meanwhile is not run. A text file without a
// "#!" line runs in /bin/sh, as a shell would run it. The child's standard error is captured (its
// first 4 KiB are kept in errorText, the rest is read and dropped). A child still running after
// `timeLimit` is killed (SIGKILL) and reported with timedOut. The child runs in a process group of
// its own, which is ended (SIGKILL) after every run: what a launcher left running in the background
// does not outlive it. A process that left the group (setsid) is beyond this.
ProcessResult RunHiddenAndWait(const std::string& commandLine,
                               const std::string& childFolder = std::string(),
                               std::chrono::milliseconds timeLimit = kChildTimeLimit);

// A program file opened for running, with the reason it was passed over when
// it was not.
struct OpenedProgram {
    int fd = -1;         // open, close-on-exec; -1 when none
    std::string path;    // as found
    std::string refused; // why a file of that name was not run
};

// The file to run for `name`, found and checked as RunHiddenAndWait does: as
// it stands when it holds a "/", else the first executable file of that name
// in ProgramSearchFolders. A program in the current folder (or named relative
// to it) is run only when it is no link and the current folder may be
// trusted. Returns no descriptor when there is none; `refused` then tells the
// first file that was passed over, and why. The caller closes the descriptor.
OpenedProgram FindProgram(const std::string& name);

// Where a program named without a "/" is looked for, in this order: the folder
// of the running program, "libexec/nivor/" beside that folder's parent (an
// installed tree: bin/nivor and libexec/nivor/astrolog.exe), the current
// folder ("./"), then each folder of PATH (an empty entry being the current
// folder). Each ends in "/".
std::vector<std::string> ProgramSearchFolders();

// Why a file or folder whose status is `st` may not be trusted with what is
// run or read from it, naming it `what` ("it", "its folder", "the current
// folder"): "WHAT belongs to another user" unless this user or root owns it,
// "others may write to WHAT" when its group or others may write it; empty
// when it may be trusted.
std::string OwnershipDistrust(const struct stat& st, const std::string& what);

// The first line of a child's standard error, without its line break, cut to
// at most `maxLength` bytes; empty when there is none.
std::string FirstErrorLine(const std::string& errorText, std::size_t maxLength = 200);

// The last `maxLines` lines of a child's standard output that hold more than
// blanks, without their line breaks and outer blanks, joined by " / ",
// control bytes shown as "?"; cut at the front to at most `maxLength` bytes
// (marked "..."). Empty when there are none.
std::string LastOutputLines(const std::string& outputTail, std::size_t maxLines = 3,
                            std::size_t maxLength = 200);

// The folder of the running program file, ending in "/" (read once, at the
// first call).
std::string ProgramFolder();

// The folder "libexec/nivor/" of the tree that holds the running program
// ("/usr/bin/" gives "/usr/libexec/nivor/"), ending in "/".
std::string InstalledEngineFolder();

} // namespace nivor
