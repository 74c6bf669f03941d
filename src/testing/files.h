#pragma once

// Whole files as bytes, for tests that write fixtures and compare outputs byte
// for byte. Qt-free, so that the core's tests use them as the windows' do.

#include <fstream>
#include <iterator>
#include <string>

namespace nivor::testing {

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with `bytes` (creating it when missing).
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace nivor::testing
