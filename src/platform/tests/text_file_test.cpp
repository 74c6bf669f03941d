#include "platform/text_file.h"

#include "platform/error.h"
#include "testing/other_user.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SplitLines, BreaksAtCrLfOrCrLf) {
    struct {
        const char* name;
        std::string text;
        Lines lines;
    } const cases[] = {
        {"empty", "", {}},
        {"one line without break", "abc", {"abc"}},
        {"break at the end starts no line", "abc\r\n", {"abc"}},
        {"CR LF, CR and LF", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"NUL ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
        {"high bytes pass", "Lun\xE6 6\xB0", {"Lun\xE6 6\xB0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
    }
}

TEST(TextFile, WritesCrLfAfterEveryLineAndReadsBytesUnchanged) {
    TempFolder folder;
    const std::string path = folder.File("out.csv");
    std::string every;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            every += static_cast<char>(b);
        }
    }
    WriteTextLines(path, {"a,b,", "", every});
    EXPECT_EQ(ReadBytes(path), "a,b,\r\n\r\n" + every + "\r\n");
    EXPECT_EQ(ReadTextLines(path), (Lines{"a,b,", "", every}));

    WriteTextLines(path, {});
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_TRUE(ReadTextLines(path).empty());
}

TEST(TextFile, ReportsFilesThatCannotBeOpenedOrCreated) {
    TempFolder folder;
    const std::string missing = folder.File("missing.csv");
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(FileExists(folder.Path().string()));
    try {
        ReadTextLines(missing);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file " + missing + ": No such file or directory");
    }
    EXPECT_THROW(ReadTextLines(folder.Path().string()), Error);

    const std::string noFolder = folder.File("no/such/folder.txt");
    try {
        WriteTextLines(noFolder, {"x"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file " + noFolder + ": No such file or directory");
    }
    try {
        WriteTextLinesAtomic(noFolder, {"x"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file " + noFolder + ": No such file or directory");
    }
    EXPECT_THROW(WriteTextLines(folder.Path().string(), {"x"}), Error);
    EXPECT_FALSE(ReplaceFileAtomic(folder.Path().string(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST(TextFile, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string path = folder.File("same.csv");
    WriteBytes(path, "old 1\r\nold 2\r\n");
    ::chmod(path.c_str(), 0640);

    // Read and write the same file, as a batch with one name for input and output.
    Lines lines = ReadTextLines(path);
    lines.push_back("new");
    WriteTextLinesAtomic(path, lines);

    EXPECT_EQ(ReadBytes(path), "old 1\r\nold 2\r\nnew\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), (Lines{"same.csv"}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_TRUE(ReplaceFileAtomic(folder.File("fresh.ini"), "[nivor]\r\n"));
    EXPECT_EQ(ReadBytes(folder.File("fresh.ini")), "[nivor]\r\n");
}

TEST(TextFile, AtomicWriteThroughASymbolicLinkKeepsTheLink) {
    TempFolder folder;
    const std::string real = folder.File("real.csv");
    const std::string link = folder.File("link.csv");
    WriteBytes(real, "old\r\n");
    ASSERT_EQ(::symlink("real.csv", link.c_str()), 0);

    WriteTextLinesAtomic(link, {"new"});

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), (Lines{"link.csv", "real.csv"}));
}

TEST(TextFile, FailedAtomicWriteKeepsTheOldFile) {
    TempFolder folder;
    const std::string path = folder.File("out.csv");
    WriteBytes(path, "precious\r\n");

    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool replaced = ReplaceFileAtomic(path, std::string(1000, 'x'));
    bool threw = false;
    try {
        WriteTextLinesAtomic(path, Lines(100, "a long line of text"));
    } catch (const Error& e) {
        threw = std::string(e.what()) == "Cannot create file " + path + ": File too large";
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(replaced);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(path), "precious\r\n");
    EXPECT_EQ(FolderEntries(folder.Path()), (Lines{"out.csv"}));
}

TEST(TextFile, AtomicWriteLeavesAReadOnlyFileAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    TempFolder folder;
    const std::string path = folder.File("locked.csv");
    WriteBytes(path, "locked\r\n");
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(ReplaceFileAtomic(path, "new\r\n"));
    EXPECT_THROW(WriteTextLines(path, {"new"}), Error);
    EXPECT_EQ(ReadBytes(path), "locked\r\n");
}

TEST(TextFile, DeleteFileIfExistsIgnoresMissingFiles) {
    TempFolder folder;
    const std::string path = folder.File("chart.txt");
    WriteBytes(path, "x");
    EXPECT_TRUE(FileExists(path));
    DeleteFileIfExists(path);
    EXPECT_FALSE(FileExists(path));
    DeleteFileIfExists(path);
    DeleteFileIfExists(folder.File("no/such/file"));
}

// What is no regular file is written into, never replaced: a FIFO keeps its
// reader and stays a FIFO.
TEST(TextFile, AtomicWriteToAFifoWritesIntoIt) {
    TempFolder folder;
    const std::string fifo = folder.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = ReadBytes(fifo); });
    WriteTextLinesAtomic(fifo, {"a", "b"});
    reader.join();
    EXPECT_EQ(got, "a\r\nb\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A writable file in a folder that may not be written is rewritten in place.
// Root may write any folder, so there the file is replaced as usual; the
// content is checked either way.
TEST(TextFile, AtomicWriteInAReadOnlyFolderRewritesTheFileInPlace) {
    TempFolder folder;
    const std::filesystem::path sub = folder.Path() / "ro";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "Nivor.ini").string();
    WriteBytes(path, "a much longer old content\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::filesystem::permissions(sub, std::filesystem::perms(0555));
    const bool ok = ReplaceFileAtomic(path, "new\r\n");
    std::filesystem::permissions(sub, std::filesystem::perms(0755));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    if (::geteuid() != 0) {
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
    }
}

// The temporary beside a file fits whenever the file's own name does.
TEST(TextFile, AtomicWriteOfTheLongestNameWorks) {
    TempFolder folder;
    const std::string path = folder.File(std::string(255, 'n'));
    WriteTextLinesAtomic(path, {"x"});
    EXPECT_EQ(ReadBytes(path), "x\r\n");
    WriteTextLinesAtomic(path, {"y"});
    EXPECT_EQ(ReadBytes(path), "y\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A bounded read refuses what is no regular file and what is too long, at
// once and without waiting for a writer.
TEST(TextFile, RegularFileReadIsBounded) {
    TempFolder folder;
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = folder.File("big");
    WriteBytes(big, "12345");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {fifo, fifo + " is not a regular file"},
        {folder.Path().string(), folder.Path().string() + " is not a regular file"},
        {big, big + " is too large"},
        {folder.File("missing"),
         "Cannot open file " + folder.File("missing") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            ReadRegularFile(c.path, 4);
            ADD_FAILURE() << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(ReadRegularFile(big, 5), "12345");
}

// Runs `part` in a child process whose standard output is `fd`; returns its
// exit status.
int WithStandardOutput(int fd, const std::function<int()>& part) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, STDOUT_FILENO);
        int code = 1;
        try {
            code = part();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "/dev/stdout" and its kin name a file this process already holds: the
// output goes into it after what is there, as "-" does, and the file is
// neither cut nor replaced (before, a journal that standard output appended to
// lost its earlier lines).
TEST(TextFile, DescriptorNamesWriteIntoTheHeldFile) {
    TempFolder folder;
    const std::string journal = folder.File("journal.txt");
    for (const std::string name : {"/dev/stdout", "/dev/fd/N", "/proc/self/fd/N"}) {
        SCOPED_TRACE(name);
        WriteBytes(journal, "HEADER\n");
        const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        std::string path = name;
        if (const auto n = path.find('N'); n != std::string::npos) {
            path.replace(n, 1, std::to_string(fd));
        }
        const int status = WithStandardOutput(fd, [&] {
            WriteTextLinesAtomic(path, {"row"});
            return ::write(STDOUT_FILENO, "FOOTER\n", 7) == 7 ? 0 : 2;
        });
        ::close(fd);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(journal), "HEADER\nrow\r\nFOOTER\n");
        EXPECT_EQ(FolderEntries(folder.Path()), (Lines{"journal.txt"}));
    }
}

// A file rewritten in place (its folder may not be written) stays whole when
// the disk has no room for the new content: the new length is reserved before
// the old content is touched. A file-size limit stands in for the full disk.
// Before, the file was cut first and the write then failed half-way.
TEST(TextFile, InPlaceWriteOnAFullDiskKeepsTheOldFile) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why << " (root may write any folder, so the in-place path needs a user)";
    }
    TempFolder folder;
    const std::filesystem::path sub = folder.Path() / "ro";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "out.csv").string();
    const std::string old(3000, 'o');
    WriteBytes(path, old);
    ASSERT_EQ(::chown(path.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(sub.c_str(), 0755), 0); // root's: the user may not write it
    const int result = testing::RunAsUser(testing::kOtherUser, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        small.rlim_cur = 4096;
        small.rlim_max = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
            return 3;
        }
        std::string reason;
        if (ReplaceFileAtomic(path, std::string(100'000, 'n'), &reason)) {
            return 1;
        }
        if (reason != "File too large") {
            return 2;
        }
        // A content that fits is written, in place.
        return ReplaceFileAtomic(path, "new\r\n", &reason) ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    WriteBytes(path, old);
    const int full = testing::RunAsUser(testing::kOtherUser, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        small.rlim_cur = 4096;
        small.rlim_max = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        return ReplaceFileAtomic(path, std::string(100'000, 'n')) ? 1 : 0;
    });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(ReadBytes(path), old) << "the old content is whole";
}

// The temporary file of a replacement is never more open than the file it
// replaces: a watcher that looks at it the moment it appears finds the
// private file's mode (before, it was made 0644 and set to 0600 only after the
// data was written).
TEST(TextFile, TemporaryFileHasTheFinalModeFromTheStart) {
    TempFolder folder;
    const std::string path = folder.File("private.csv");
    WriteBytes(path, "secret\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.Path().c_str(), IN_CREATE), 0);
    std::vector<mode_t> seen;
    std::thread watcher([&] {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            struct stat st {};
            if (event->len > 0 && ::stat(folder.File(event->name).c_str(), &st) == 0) {
                seen.push_back(st.st_mode & 0777);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    });
    ASSERT_TRUE(ReplaceFileAtomic(path, std::string(64 << 20, 's')));
    watcher.join();
    ::close(watch);
    for (const mode_t mode : seen) {
        EXPECT_EQ(mode, 0600u);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Another user's FIFO or file in a shared sticky folder (/tmp) is refused, as
// the kernel's protected FIFOs and regular files rules would (before, the FIFO
// got the rows and the file was replaced); a FIFO no program reads from is an
// error at once, not a wait without end; a link whose target is missing gets
// its target made and stays a link; another user's link in a sticky folder is
// not followed.
TEST(TextFile, OutputsOthersCouldHaveLaidOut) {
    TempFolder folder;
    const std::string shared = folder.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string theirFifo = shared + "/fifo.csv";
    const std::string theirFile = shared + "/file.csv";
    const std::string theirLink = shared + "/link.csv";
    ASSERT_EQ(::mkfifo(theirFifo.c_str(), 0666), 0);
    WriteBytes(theirFile, "theirs\r\n");
    ASSERT_EQ(::chmod(theirFile.c_str(), 0666), 0);
    const std::string mine = folder.File("mine.csv");
    WriteBytes(mine, "mine\r\n");
    ASSERT_EQ(::symlink(mine.c_str(), theirLink.c_str()), 0);
    const bool switched = ::geteuid() == 0;
    if (switched) {
        for (const std::string& p : {theirFifo, theirFile}) {
            ASSERT_EQ(::chown(p.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
        }
        ASSERT_EQ(::lchown(theirLink.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    }

    // Each in a child with a time limit: a write that waits for ever fails.
    const auto attempt = [](const std::string& path, const std::string& expected) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(10);
            std::string reason;
            const bool ok = ReplaceFileAtomic(path, "rows\r\n", &reason);
            ::_exit(!ok && reason == expected ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    if (switched) {
        EXPECT_TRUE(attempt(theirFifo, "it belongs to another user in a shared folder"));
        EXPECT_TRUE(attempt(theirFile, "it belongs to another user in a shared folder"));
        EXPECT_TRUE(attempt(theirLink, "it is another user's link in a shared folder"));
        EXPECT_EQ(ReadBytes(theirFile), "theirs\r\n");
        EXPECT_EQ(ReadBytes(mine), "mine\r\n");
    }
    const std::string lonelyFifo = folder.File("lonely.csv");
    ASSERT_EQ(::mkfifo(lonelyFifo.c_str(), 0600), 0);
    EXPECT_TRUE(attempt(lonelyFifo, "no program reads from it"));

    const std::string dangling = folder.File("dangling.csv");
    ASSERT_EQ(::symlink("made.csv", dangling.c_str()), 0);
    ASSERT_TRUE(ReplaceFileAtomic(dangling, "made\r\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(folder.File("made.csv")), "made\r\n");
}

} // namespace
} // namespace nivor
