#pragma once

#include <string>
#include <vector>

namespace nivor::engine {

// The folder the engine works in: "astrolog" below `currentFolder` when that
// is a folder, else `currentFolder` itself.
std::string workingFolder(const std::string& currentFolder);

// Reads a whole file of at most 1 MiB; throws EngineError when it cannot.
std::string readSmallFile(const std::string& path, const std::string& shownName);

// Output files written together: each goes to a temporary file beside its
// target and is renamed into place only when all of them were written, so an
// error leaves no output file (and never half a file) behind.
class OutputFiles {
public:
    explicit OutputFiles(std::string folder) : folder_(std::move(folder)) {}
    void add(const std::string& name, std::string content);
    // Throws EngineError (and removes what it wrote) when a file cannot be written.
    void commit();

private:
    struct File {
        std::string name;
        std::string content;
    };
    std::string folder_;
    std::vector<File> files_;
};

} // namespace nivor::engine
