#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nivor {

class PipedChild;
class UserMessages;

// The bundled engine as one process that answers many requests over a pipe
// (`astrolog.exe --serve`): the ephemeris is opened once, and no file is
// written or read in any folder for a calculation. Each request is a switch
// file's text; each answer holds the files that request names ("chart.txt",
// "chart.wmf" ...), which stand here, in memory, as the working folder would
// hold them: a later answer replaces a file of the same name, and the readers
// take them from Files().
//
// Only Nivor's own engine serves: it answers the start with a handshake that
// names this program's version. Any other program (the real Astrolog, an
// older engine) fails the handshake, and the caller uses the file interface.
//
// Not for more than one thread at a time; each batch worker has its own.
class ServingEngine {
public:
    // Starts `program` (looked up and checked as every engine is) with
    // --serve in this process's current folder and checks its handshake
    // within `limit`. Nothing when it cannot be started or is not Nivor's
    // own engine of this version.
    static std::unique_ptr<ServingEngine> Start(const std::string& program,
                                                std::chrono::milliseconds limit);
    ~ServingEngine();
    ServingEngine(const ServingEngine&) = delete;
    ServingEngine& operator=(const ServingEngine&) = delete;

    // One run, as the file interface's run of the same switch file would go,
    // with the same messages: the files answered go into Files(); a request
    // the engine refuses shows "Astrolog return code 1: astrolog.exe: REASON";
    // an engine that ends while answering (a crash) shows "Astrolog return
    // code N" (128 + the signal) and is started afresh for the next request.
    // No answer within `limit` raises Error("Astrolog did not finish within
    // %d seconds"), an answer that is not in the engine's framing raises
    // Error("The engine's answer could not be read: ..."); both end the
    // process, and the next request starts a fresh one. An engine that
    // cannot be started again raises Error.
    void Run(const std::vector<std::string>& switchLines, UserMessages& messages,
             std::chrono::milliseconds limit);

    // The files of the answers so far, by name ("" for a listing that names
    // no file), Windows-1252 bytes with CR LF line ends as the engine wrote.
    std::map<std::string, std::string>& Files() { return files_; }

    // The serving process's id (tests end it from outside).
    int ProcessId() const;

private:
    ServingEngine(std::string program, std::unique_ptr<PipedChild> child);
    bool Restart(std::chrono::milliseconds limit);

    std::string program_;
    std::unique_ptr<PipedChild> child_;
    std::map<std::string, std::string> files_;
};

// The first line a serving engine of this program's version writes.
std::string ServingHandshake();

} // namespace nivor
