// astrolog.exe: the bundled engine. Reads the switch file named after -i in
// the working folder ("astrolog" below the current folder when it exists),
// writes the listings it asks for, and exits with 0, or with 1 and one line
// on standard error. With --serve it answers requests on standard input
// instead, for as long as that stays open (serve.h).
#include <cstdio>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "engine.h"
#include "serve.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The front end starts the engine from an open descriptor
    // (/proc/self/fd/3), which would otherwise be its name in ps and top.
    const bool serving = arguments.size() == 1 && arguments[0] == "--serve";
    ::prctl(PR_SET_NAME, serving ? "nivor-engine" : "astrolog.exe", 0, 0, 0);
    if (serving)
        return nivor::engine::serve(STDIN_FILENO, STDOUT_FILENO);

    nivor::engine::RunResult result = nivor::engine::runEngine(arguments, ".");
    if (result.exitCode != 0) {
        std::fprintf(stderr, "astrolog.exe: %s\n", result.errorMessage.c_str());
        return result.exitCode;
    }
    if (!result.standardOutput.empty() &&
        std::fwrite(result.standardOutput.data(), 1, result.standardOutput.size(), stdout) !=
            result.standardOutput.size()) {
        std::fprintf(stderr, "astrolog.exe: cannot write to standard output\n");
        return 1;
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "astrolog.exe: cannot write to standard output\n");
        return 1;
    }
    return 0;
}
