#include "platform/text_file.h"

#include "platform/error.h"
#include "testing/other_user.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The file standard output writes is known by its device and inode, not by
// how its name is spelled: every name that leads to it (and the journal's own
// path) writes after what is there (before, all but "/dev/stdout" and the
// exact "/proc/self/fd/N" replaced the journal). A file held only for reading
// (a batch's input) is no such file: the output still replaces it.
TEST(TextFile, HeldStandardOutputIsKnownByItsFileNotItsName) {
    TempFolder folder;
    const std::string journal = folder.File("journal.txt");
    for (const std::string name : {"/dev//stdout", "/dev/./stdout", "//dev/stdout",
                                   "/proc/thread-self/fd/1", "/proc/self/./fd/1", "JOURNAL"}) {
        SCOPED_TRACE(name);
        WriteBytes(journal, "HEADER\n");
        const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        const std::string path = name == "JOURNAL" ? journal : name;
        const int status = WithStandardOutput(fd, [&] {
            std::string reason;
            if (!ReplaceFileAtomic(path, "row\r\n", &reason)) {
                return 3;
            }
            return ::write(STDOUT_FILENO, "FOOTER\n", 7) == 7 ? 0 : 2;
        });
        ::close(fd);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadBytes(journal), "HEADER\nrow\r\nFOOTER\n");
        EXPECT_EQ(FolderEntries(folder.Path()), (Lines{"journal.txt"}));
    }
    const std::string input = folder.File("in.csv");
    WriteBytes(input, "old\r\n");
    const int reading = ::open(input.c_str(), O_RDONLY);
    ASSERT_GE(reading, 0);
    EXPECT_TRUE(ReplaceFileAtomic(input, "new\r\n"));
    ::close(reading);
    EXPECT_EQ(ReadBytes(input), "new\r\n");
}

// A team folder: setgid, mode 2770, group kTeamGroup, inside a folder others
// may pass through. Empty when it cannot be made.
std::string MakeTeamFolder(const TempFolder& folder, mode_t mode = 02770) {
    const std::string team = folder.File("team");
    if (::chmod(folder.Path().c_str(), 0755) != 0 || ::mkdir(team.c_str(), 0700) != 0 ||
        ::chown(team.c_str(), 0, testing::kTeamGroup) != 0 || ::chmod(team.c_str(), mode) != 0) {
        return {};
    }
    return team;
}

// In a setgid team folder, a member's private file (group her own, mode 0640)
// replaced by her keeps its group and mode, so the other member still cannot
// read it (before, the new file took the folder's group: readable by the
// team). Where she cannot give the file its group (she is not in it), the
// file is rewritten in place and keeps it too.
TEST(TextFile, ReplacedFileKeepsItsGroupAndMode) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempFolder folder;
    const std::string team = MakeTeamFolder(folder);
    ASSERT_FALSE(team.empty());
    const std::vector<gid_t> member{testing::kTeamGroup};
    struct Case {
        const char* name;
        gid_t group;
    };
    const Case cases[] = {
        {"her own group", testing::kOtherUser},
        {"a group she is not in", testing::kThirdUser + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = team + "/private.csv";
        WriteBytes(path, "old\r\n");
        ASSERT_EQ(::chown(path.c_str(), testing::kOtherUser, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const int wrote = testing::RunAsUser(
            testing::kOtherUser, [&] { return ReplaceFileAtomic(path, "secret\r\n") ? 0 : 1; },
            member);
        EXPECT_EQ(wrote, 0);
        EXPECT_EQ(ReadBytes(path), "secret\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        const int peeked = testing::RunAsUser(
            testing::kThirdUser,
            [&] {
                const int fd = ::open(path.c_str(), O_RDONLY);
                return fd < 0 ? 0 : 1;
            },
            member);
        EXPECT_EQ(peeked, 0) << "the other member reads the replaced file";
        EXPECT_EQ(FolderEntries(team), (Lines{"private.csv"}));
        ::unlink(path.c_str());
    }
}

// In a group-writable sticky folder (mode 3770), another member's link is
// not followed, for an output as for an input (before, both were followed:
// the victim's file was overwritten, or her private file read as input). Her
// own link in the same folder is followed.
TEST(TextFile, AnotherUsersLinkInATeamStickyFolderIsRefused) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempFolder folder;
    const std::string team = MakeTeamFolder(folder, 03770);
    ASSERT_FALSE(team.empty());
    const std::vector<gid_t> member{testing::kTeamGroup};
    const std::string victims = folder.File("victim");
    ASSERT_EQ(::mkdir(victims.c_str(), 0700), 0);
    ASSERT_EQ(::chown(victims.c_str(), testing::kThirdUser, testing::kThirdUser), 0);
    const std::string decoy = victims + "/decoy.txt";
    WriteBytes(decoy, "decoy\r\n");
    ASSERT_EQ(::chown(decoy.c_str(), testing::kThirdUser, testing::kThirdUser), 0);
    ASSERT_EQ(::chmod(decoy.c_str(), 0600), 0);
    const std::string theirLink = team + "/out.csv";
    const std::string ownLink = team + "/mine.csv";
    ASSERT_EQ(testing::RunAsUser(
                  testing::kOtherUser,
                  [&] { return ::symlink(decoy.c_str(), theirLink.c_str()) == 0 ? 0 : 1; }, member),
              0);
    ASSERT_EQ(testing::RunAsUser(
                  testing::kThirdUser,
                  [&] { return ::symlink(decoy.c_str(), ownLink.c_str()) == 0 ? 0 : 1; }, member),
              0);

    const int victim = testing::RunAsUser(
        testing::kThirdUser,
        [&] {
            std::string reason;
            if (ReplaceFileAtomic(theirLink, "rows\r\n", &reason) ||
                reason != "it is another user's link in a shared folder") {
                return 1;
            }
            const int fd = OpenInputFile(theirLink, reason);
            if (fd >= 0 || errno != EACCES ||
                reason != "it is another user's link in a shared folder") {
                return 2;
            }
            const int own = OpenInputFile(ownLink, reason);
            if (own < 0 || !reason.empty()) {
                return 3;
            }
            ::close(own);
            return 0;
        },
        member);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(ReadBytes(decoy), "decoy\r\n");
}

// A kill during the final write left a named temporary beside the output that
// no later run removed. A replacement removes this user's temporaries of the
// same file whose process is gone, and leaves a running process's, another
// user's and another file's alone.
TEST(TextFile, ReplacementRemovesStaleTemporaries) {
    TempFolder folder;
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string stale = ".out.csv.tmp-" + dead + "-0-123";
    const std::string running = ".out.csv.tmp-1-0-123";
    const std::string otherFile = ".in.csv.tmp-" + dead + "-0-123";
    const std::string theirs = ".out.csv.tmp-" + dead + "-1-123";
    Lines kept{running, otherFile};
    for (const std::string& name : {stale, running, otherFile, theirs}) {
        WriteBytes(folder.File(name), std::string(1000, 'x'));
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.File(theirs).c_str(), testing::kOtherUser, testing::kOtherUser),
                  0);
        kept.push_back(theirs);
    } else {
        ::unlink(folder.File(theirs).c_str());
    }
    kept.push_back("out.csv");
    std::sort(kept.begin(), kept.end());
    ASSERT_TRUE(ReplaceFileAtomic(folder.File("out.csv"), "rows\r\n"));
    EXPECT_EQ(FolderEntries(folder.Path()), kept);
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
