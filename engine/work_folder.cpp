#include "work_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_error.h"

namespace nivor::engine {

namespace {

constexpr long kMaxInputBytes = 1L << 20;

std::string systemError() {
    return std::strerror(errno);
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string workingFolder(const std::string& currentFolder) {
    std::string candidate = currentFolder + "/astrolog";
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return candidate;
    return currentFolder;
}

std::string readSmallFile(const std::string& path, const std::string& shownName) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EngineError("cannot open switch file '" + shownName + "': " + systemError());
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::string reason = systemError();
            ::close(fd);
            throw EngineError("cannot read switch file '" + shownName + "': " + reason);
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<long>(text.size()) > kMaxInputBytes) {
            ::close(fd);
            throw EngineError("switch file '" + shownName + "' is larger than 1 MiB");
        }
    }
    ::close(fd);
    return text;
}

void OutputFiles::add(const std::string& name, std::string content) {
    files_.push_back(File{name, std::move(content)});
}

void OutputFiles::commit() {
    std::vector<std::string> temporaries;
    auto removeTemporaries = [&] {
        for (const auto& t : temporaries)
            ::unlink(t.c_str());
    };
    for (const auto& file : files_) {
        // A folder in the way would only fail at the rename, after other
        // files were already in place.
        struct stat info {};
        std::string target = folder_ + "/" + file.name;
        if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            throw EngineError("cannot write file '" + file.name + "': it is a folder");
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& file : files_) {
        std::string pattern = folder_ + "/." + file.name + ".XXXXXX";
        std::vector<char> path(pattern.begin(), pattern.end());
        path.push_back('\0');
        int fd = ::mkstemp(path.data());
        if (fd < 0) {
            std::string reason = systemError();
            removeTemporaries();
            throw EngineError("cannot create file '" + file.name + "': " + reason);
        }
        temporaries.emplace_back(path.data());
        bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, file.content);
        std::string reason = ok ? std::string() : systemError();
        if (::close(fd) != 0 && ok) {
            ok = false;
            reason = systemError();
        }
        if (!ok) {
            removeTemporaries();
            throw EngineError("cannot write file '" + file.name + "': " + reason);
        }
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        std::string target = folder_ + "/" + files_[i].name;
        // Removing the old file first is not needed for correctness, but a
        // rename over an existing file makes ext4 flush the new data at once,
        // which costs more than the whole computation.
        ::unlink(target.c_str());
        if (::rename(temporaries[i].c_str(), target.c_str()) != 0) {
            std::string reason = systemError();
            // Cannot happen after the checks above short of a race; files
            // already renamed are complete, the rest go.
            for (std::size_t j = i; j < temporaries.size(); ++j)
                ::unlink(temporaries[j].c_str());
            throw EngineError("cannot write file '" + files_[i].name + "': " + reason);
        }
    }
}

} // namespace nivor::engine
