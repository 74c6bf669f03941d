#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nivor {

// Text files as lines of single-byte text; bytes pass unchanged.

// A line ends at CR, LF or CR LF; a last line without a break counts; a break
// at the very end starts no further line; a byte of value 0 ends the text.
std::vector<std::string> SplitLines(std::string_view text);

bool FileExists(const std::string& path);

// Reads the whole file. Raises Error("Cannot open file %s") with `path` when
// it cannot be opened or read.
std::vector<std::string> ReadTextLines(const std::string& path);

// Writes every line followed by CR LF, replacing the whole file. Raises
// Error("Cannot create file %s") with `path` when it cannot be written.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// As WriteTextLines, but the lines go to a temporary file beside `path` that
// then replaces it, so a crash or a full disk never leaves a truncated file
// in its place. `path` may name a file that was just read.
void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

// Writes `bytes` to a temporary file beside `path`, syncs it and renames it
// over `path`. A symbolic link is followed (the link stays); an existing file
// keeps its permissions, and one that may not be written is left alone.
// Returns false (nothing replaced, no temporary left) on any failure.
bool ReplaceFileAtomic(const std::string& path, std::string_view bytes);

// Deletes the file if it exists; a missing file is no error.
void DeleteFileIfExists(const std::string& path);

} // namespace nivor
