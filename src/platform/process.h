#pragma once

#include <string>

namespace nivor {

struct ProcessResult {
    bool started = false; // false: the program was not found or could not start
    bool exited = false;  // true when the wait ended with the child's end
    int exitCode = 0;     // the child's exit code; 128 + N when ended by signal N
};

// Runs a command line as a hidden child and blocks until it ends. The words of
// the command line are separated by blanks (a part in double quotes may hold
// blanks; the quotes are dropped); the first names the program, which
// is looked up as Windows does: the folder of the running program, then the
// current folder, then PATH (a name with a "/" is taken as it is). The child
// inherits the current folder and the environment and gets no terminal input
// (standard input is /dev/null); only an executable file counts as found. A
// text file without a "#!" line runs in /bin/sh, as a shell would run it.
ProcessResult RunHiddenAndWait(const std::string& commandLine);

// The folder of the running program file, ending in "/" (read once, at the
// first call).
std::string ProgramFolder();

} // namespace nivor
