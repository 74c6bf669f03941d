#include "bridge/work_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nivor {

namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return path != nullptr && *path != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders a private folder may go in, in order of preference:
// $XDG_RUNTIME_DIR and $TMPDIR when they name folders, then /tmp; each
// without a trailing "/".
std::vector<std::string> BaseFolders() {
    std::vector<std::string> folders;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (IsFolder(value)) {
            std::string folder = value;
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            folders.push_back(folder);
        }
    }
    folders.emplace_back("/tmp");
    return folders;
}

// Makes "BASE/nivor-PID", or a fresh "BASE/nivor-PID-XXXXXX" when that name is
// taken; mode 0700. Empty when neither can be made.
std::string MakeProcessFolder(const std::string& base) {
    const std::string name = base + "/nivor-" + std::to_string(::getpid());
    if (::mkdir(name.c_str(), 0700) == 0) {
        return name;
    }
    if (errno != EEXIST) {
        return {};
    }
    std::vector<char> pattern(name.begin(), name.end());
    for (const char c : std::string("-XXXXXX")) {
        pattern.push_back(c);
    }
    pattern.push_back('\0');
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern.data();
}

} // namespace

WorkFolder WorkFolder::Choose() {
    WorkFolder folder;
    if (IsFolder("astrolog")) {
        return folder;
    }
    // A base that cannot be written (a runtime folder of another user after
    // su) gives way to the next.
    for (const std::string& base : BaseFolders()) {
        const std::string parent = MakeProcessFolder(base);
        if (parent.empty()) {
            continue;
        }
        const std::string path = parent + "/astrolog";
        if (::mkdir(path.c_str(), 0700) != 0) {
            ::rmdir(parent.c_str());
            continue;
        }
        folder.path_ = path;
        folder.engineFolder_ = parent;
        break;
    }
    return folder;
}

WorkFolder::~WorkFolder() {
    Remove();
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::exchange(other.path_, "astrolog")),
      engineFolder_(std::exchange(other.engineFolder_, std::string())) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, "astrolog");
        engineFolder_ = std::exchange(other.engineFolder_, std::string());
    }
    return *this;
}

void WorkFolder::Remove() {
    if (engineFolder_.empty()) {
        return;
    }
    // remove_all removes links themselves, never what they point to.
    std::error_code ignored;
    std::filesystem::remove_all(engineFolder_, ignored);
    path_ = "astrolog";
    engineFolder_.clear();
}

} // namespace nivor
