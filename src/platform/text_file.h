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

// Opens `path` for reading without waiting on what is no regular file
// (O_NONBLOCK; no controlling terminal). A symbolic link is followed, except
// another user's link in a shared sticky folder (one its group or others may
// write; any link on the way counts), by the rule outputs follow: -1 then,
// with errno EACCES and the reason in `refusal`. Otherwise -1 with errno for
// a file that cannot be opened, `refusal` empty.
int OpenInputFile(const std::string& path, std::string& refusal);

// "Cannot open file PATH: REASON", REASON being the system's text for the
// error number ("No such file or directory").
std::string CannotOpenMessage(const std::string& path, int error);

// The bytes of a regular file of at most `limit` bytes. Never waits on what is
// no regular file: raises Error("%s is not a regular file") for it, Error("%s
// is too large") for a longer file, and the CannotOpenMessage otherwise.
std::string ReadRegularFile(const std::string& path, std::size_t limit);
// The same for a file already open as `fd` (named `path` in messages), read
// from where it stands; `tooLargeFormat` words the message for a file past
// the limit. Running out of memory raises the CannotOpenMessage.
std::string ReadOpenRegularFile(int fd, const std::string& path, std::size_t limit,
                                const char* tooLargeFormat = "%s is too large");

// "Cannot create file PATH: REASON".
std::string CannotCreateMessage(const std::string& path, int error);

// Writes every line followed by CR LF, replacing the whole file. Raises
// Error("Cannot create file %s: REASON") with `path` when it cannot be
// written.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// As WriteTextLines, but the lines go to a temporary file beside `path` that
// then replaces it, by ReplaceFileAtomic's rules. `path` may name a file that
// was just read; "-" names standard output. Raises Error("Cannot create file
// %s: REASON").
void WriteTextLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

// Writes `bytes` to a temporary file beside `path`, syncs it and renames it
// over `path`, so that a crash or a full disk leaves the old file whole. The
// temporary file is unnamed (O_TMPFILE) where the file system allows, until
// the rename; it is this user's alone from its creation and gets an existing
// file's group and permissions before any byte is written, so it is never
// readable by more users than the old one (in a setgid folder too). Where the
// old group cannot be given (this user is not in it), the file is rewritten
// in place instead. A named temporary is removed when the process is ended by
// a signal meanwhile; one that a kill left behind (this user's, beside the same
// file, of a process that is gone) is removed by the next replacement.
//
// A symbolic link is followed (the link stays; a link whose target is missing
// gets the target made), except another user's link in a shared sticky
// folder (one its group or others may write). An existing file that may not be
// written is left alone, as is another user's FIFO or file in a sticky folder
// that others may write (the kernel's protected FIFOs and regular files
// rules). A file this process already holds open for writing (standard output
// or error, or any other descriptor), whatever name leads to it
// ("/dev/stdout", "/dev//stdout", "/proc/thread-self/fd/1", its own path),
// and "/dev/fd/N" and "/proc/self/fd/N" are written into through the held
// descriptor, never reopened or replaced. What the path
// leads to is written into, never replaced, when it is no regular file (a
// FIFO, a terminal, a device; a FIFO without a reader is an error, not a
// wait). A regular file in a folder that may not be written is rewritten in
// place: its new length is reserved first, so a full disk leaves it whole,
// but a kill while it is written leaves it part new and part old.
//
// Returns false (nothing replaced, no temporary left) on any failure, with
// the reason in `reason` when given.
bool ReplaceFileAtomic(const std::string& path, std::string_view bytes,
                       std::string* reason = nullptr);

// Whether ReplaceFileAtomic(path, ...) would find what it needs, checked
// without writing: a folder that takes a new file, or an existing file it may
// write. False with the reason in `reason` otherwise. A batch asks this before
// its first record, so that an output that cannot be written is found before
// any work is done.
bool CanReplaceFile(const std::string& path, std::string* reason = nullptr);

// Deletes the file if it exists; a missing file is no error.
void DeleteFileIfExists(const std::string& path);

} // namespace nivor
