#include "platform/text_file.h"

#include "platform/error.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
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
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + noFolder);
    }
    try {
        WriteTextLinesAtomic(noFolder, {"x"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + noFolder);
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
        threw = std::string(e.what()) == "Cannot create file " + path;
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

} // namespace
} // namespace nivor
