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

// $XDG_RUNTIME_DIR when it names a folder, else $TMPDIR when it does, else /tmp;
// without a trailing "/".
std::string BaseFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (IsFolder(value)) {
            std::string folder = value;
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            return folder;
        }
    }
    return "/tmp";
}

// Makes "BASE/nivor-PID", or a fresh "BASE/nivor-PID-XXXXXX" when that name is
// taken; mode 0700. Empty when neither can be made.
std::string MakeProcessFolder() {
    const std::string name = BaseFolder() + "/nivor-" + std::to_string(::getpid());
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
    const std::string parent = MakeProcessFolder();
    if (parent.empty()) {
        return folder;
    }
    const std::string path = parent + "/astrolog";
    if (::mkdir(path.c_str(), 0700) != 0) {
        ::rmdir(parent.c_str());
        return folder;
    }
    folder.path_ = path;
    folder.engineFolder_ = parent;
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
