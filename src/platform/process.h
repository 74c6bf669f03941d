#pragma once

#include <string>
#include <vector>

namespace nivor {

struct ProcessResult {
    bool found = true;    // false: no executable file of that name was found
    bool started = false; // false: the program was not found or could not start
    bool exited = false;  // true when the wait ended with the child's end
    int exitCode = 0;     // the child's exit code; 128 + N when ended by signal N
};

// Runs a command line as a hidden child and blocks until it ends. The words of
// the command line are separated by blanks (a part in double quotes may hold
// blanks; the quotes are dropped); the first names the program, which
// is looked up as ProgramSearchFolders lists (a name with a "/" is taken as
// it is, relative to the current folder). The child inherits the environment
// and gets no terminal input (standard input is /dev/null); its current folder
// is `childFolder`, or this process's own when that is empty. Only an
// executable file counts as found. A text file without a "#!" line runs in
// /bin/sh, as a shell would run it.
ProcessResult RunHiddenAndWait(const std::string& commandLine,
                               const std::string& childFolder = std::string());

// Where a program named without a "/" is looked for, in this order: the folder
// of the running program, "libexec/nivor/" beside that folder's parent (an
// installed tree: bin/nivor and libexec/nivor/astrolog.exe), the current
// folder ("./"), then each folder of PATH (an empty entry being the current
// folder). Each ends in "/".
std::vector<std::string> ProgramSearchFolders();

// The folder of the running program file, ending in "/" (read once, at the
// first call).
std::string ProgramFolder();

// The folder "libexec/nivor/" of the tree that holds the running program
// ("/usr/bin/" gives "/usr/libexec/nivor/"), ending in "/".
std::string InstalledEngineFolder();

} // namespace nivor
