#pragma once

#include <string>
#include <vector>

namespace nivor::engine {

struct RunResult {
    int exitCode = 0;           // 0 success, 1 any error
    std::string errorMessage;   // the stderr line without "astrolog.exe: "; empty on success
    std::string standardOutput; // the listing when the switch file names no output file
};

// One run of the program: `arguments` without the program name (expected:
// "-i" and the switch file's name), `currentFolder` the folder it started
// in. Everything is read and checked before any file is written; on error
// nothing is written.
RunResult runEngine(const std::vector<std::string>& arguments, const std::string& currentFolder);

} // namespace nivor::engine
