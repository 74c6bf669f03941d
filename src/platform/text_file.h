#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nivor {

// Text files as lines of single-byte text; bytes pass unchanged.

// A line ends at CR, LF or CR LF; a last line without a break counts; a break
// at the very end starts no further line; a byte of value 0 ends the text.
std::vector<std::string> SplitLines(std::string_view text);

bool FileExists(const std::string& path);

// Reads the whole file. Raises Error("Cannot open file %s: REASON") with `path`
// and the system's reason when it cannot be opened or read.
std::vector<std::string> ReadTextLines(const std::string& path);

// "Cannot open file PATH: REASON", REASON being the system's text for the
// error number ("No such file or directory").
std::string CannotOpenMessage(const std::string& path, int error);

// The bytes of a regular file of at most `limit` bytes. Never waits on what is
// no regular file: raises Error("%s is not a regular file") for it, Error("%s
// is too large") for a longer file, and the CannotOpenMessage otherwise.
std::string ReadRegularFile(const std::string& path, std::size_t limit);

// Writes every line followed by CR LF, replacing the whole file. Raises
// Error("Cannot create file %s") with `path` when it cannot be written.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// As WriteTextLines, but the lines go to a temporary file beside `path` that
// then replaces it, so a crash or a full disk never leaves a truncated file
// in its place (by ReplaceFileAtomic's rules). `path` may name a file that was
// just read; "-" names standard output.
void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

// Writes `bytes` to a temporary file beside `path`, syncs it and renames it
// over `path`. A symbolic link is followed (the link stays); an existing file
// keeps its permissions, and one that may not be written is left alone. What
// the path leads to is written in place, never replaced, when it is no regular
// file (a FIFO, a terminal, a device, /dev/stdout), and when it is a regular
// file in a folder that may not be written (cut, written and synced). Returns
// false (nothing replaced, no temporary left) on any failure.
bool ReplaceFileAtomic(const std::string& path, std::string_view bytes);

// Deletes the file if it exists; a missing file is no error.
void DeleteFileIfExists(const std::string& path);

} // namespace nivor
