#pragma once

#include <string>
#include <vector>

#include "switch_file.h"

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
// What one checked request gives, in memory: the listing text (CR LF line
// ends) and, when the request asks for one, the wheel picture. Throws
// EngineError when the ephemeris cannot compute the request.
struct RequestOutput {
    std::string listing;
    std::string picture; // empty without a picture request
};
RequestOutput computeRequest(const ChartRequest& request);

RunResult runEngine(const std::vector<std::string>& arguments, const std::string& currentFolder);

} // namespace nivor::engine
