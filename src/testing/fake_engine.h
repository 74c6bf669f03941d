#pragma once

// Test helpers around the fake engine (fake_engine.sh beside this file), for
// GoogleTest and Qt Test alike: standard library and POSIX only, failures
// raised as std::runtime_error.
//
//   nivor::testing::ScopedWorkFolder work;          // temp folder with astrolog/, now current
//   nivor::testing::InstallFakeEngine();            // ./astrolog.exe is the fake
//   nivor::testing::ScopedEnv chart("NIVOR_FAKE_CHART", "/abs/path/chart.txt");
//   nivor::testing::ScopedEnv code("NIVOR_FAKE_EXIT", "3");

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace nivor::testing {

// The fake engine script in the source tree: found through NIVOR_SOURCE_DIR
// (set by CTest), else beside this header.
inline std::string FakeEngineScript() {
    if (const char* source = std::getenv("NIVOR_SOURCE_DIR"); source && *source) {
        return (std::filesystem::path(source) / "src/testing/fake_engine.sh").string();
    }
    return (std::filesystem::path(__FILE__).parent_path() / "fake_engine.sh").string();
}

// Puts the fake engine into the current folder under the launcher's name
// ("astrolog.exe" or "astrolog.exe.pif"): a small script of this user's, mode
// 0755 (a program in the current folder runs only when it is no link and
// others may not write it), that runs the fake under that name.
inline void InstallFakeEngine(const std::string& launcher = "astrolog.exe") {
    const std::filesystem::path script = FakeEngineScript();
    if (!std::filesystem::exists(script)) {
        throw std::runtime_error("fake engine not found: " + script.string());
    }
    std::filesystem::remove(launcher);
    {
        std::ofstream out(launcher, std::ios::binary);
        out << "#!/bin/sh\nNIVOR_FAKE_NAME=" << launcher << " exec '" << script.string()
            << "' \"$@\"\n";
    }
    std::filesystem::permissions(launcher, std::filesystem::perms(0755));
}

// Puts a copy of the program `program` into the current folder as `name`,
// mode 0755 (see InstallFakeEngine).
inline void InstallEngineCopy(const std::string& program, const std::string& name) {
    std::filesystem::remove(name);
    std::filesystem::copy_file(program, name);
    std::filesystem::permissions(name, std::filesystem::perms(0755));
}

// A fresh temporary folder holding an empty astrolog/ folder; it is the
// current folder while this object lives, and is removed afterwards.
class ScopedWorkFolder {
public:
    ScopedWorkFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nivor-work-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
        std::filesystem::create_directory(path_ / "astrolog");
        std::filesystem::current_path(path_);
    }
    ~ScopedWorkFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScopedWorkFolder(const ScopedWorkFolder&) = delete;
    ScopedWorkFolder& operator=(const ScopedWorkFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // An absolute path inside the folder.
    std::string File(const std::string& relative) const { return (path_ / relative).string(); }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Sets (or, with std::nullopt, removes) an environment variable while this
// object lives.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> old_;
};

} // namespace nivor::testing
