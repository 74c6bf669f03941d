/*
 * Tests IniFile against real files in a temporary folder: each case writes exact bytes with
 * WriteBytes, opens an IniFile on the path, and checks what ReadString, ReadInteger or ReadBool
 * return, or the bytes ReadBytes finds after a write. The read cases fix the lookup rules: names
 * match in any case, blanks around names and values are dropped, quotes keep inner blanks, and the
 * first of a repeated key wins. The write cases show that a write changes only its key's line and
 * keeps every other byte. The failure cases use FileSizeLimit to make a write run out of room,
 * then check that the old file is still whole.
 */
#include "options/ini_file.h"

#include "platform/error.h"
#include "settings_test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace nivor {
namespace {

using testing::FileSizeLimit;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(IniFileTest, ReadsValuesByTheInitializationFileRules) {
    struct Case {
        const char* name;
        std::string text;
        std::string section;
        std::string key;
        std::string expected; // with the default "DEF"
    };
    // At 1500 characters the value runs past the 1023-character cut, so the case expects only its
    // first 1023.
    const std::string longValue(1500, 'x');
    const Case cases[] = {
        {"plain", "[nivor]\r\nTop=12\r\n", "nivor", "Top", "12"},
        {"section and key in other case", "[NiVoR]\r\nTOP=12\r\n", "nivor", "Top", "12"},
        {"blanks inside the key", "[nivor]\r\nHouse System=5\r\n", "nivor", "House System", "5"},
        {"blanks around names and value", " [ nivor ] \n\tTime Zone = -5 \n", "nivor", "Time Zone",
         "-5"},
        {"empty value is not the default", "[nivor]\nLongitude=\n", "nivor", "Longitude", ""},
        {"quotes around the value", "[nivor]\nLatitude=\" 45N05 \"\n", "nivor", "Latitude",
         " 45N05 "},
        {"single quote only", "[nivor]\nLatitude='45N05\n", "nivor", "Latitude", "'45N05"},
        {"first of a repeated key", "[nivor]\nTop=1\nTop=2\n", "nivor", "Top", "1"},
        {"key in a repeated section", "[nivor]\nLeft=1\n[x]\n[NIVOR]\nTop=3\n", "nivor", "Top",
         "3"},
        {"key of another section", "[other]\nTop=1\n[nivor]\nLeft=2\n", "nivor", "Top", "DEF"},
        {"key before any section", "Top=1\n[nivor]\n", "nivor", "Top", "DEF"},
        {"missing section", "[other]\nTop=1\n", "nivor", "Top", "DEF"},
        {"comment line", "[nivor]\n;Top=1\n", "nivor", "Top", "DEF"},
        {"line without equals", "[nivor]\nTop\n", "nivor", "Top", "DEF"},
        {"value holding equals", "[nivor]\nTop=a=b\n", "nivor", "Top", "a=b"},
        {"lone CR line ends", "[nivor]\rLeft=1\rTop=7", "nivor", "Top", "7"},
        {"byte order mark", "\xEF\xBB\xBF[nivor]\r\nTop=4\r\n", "nivor", "Top", "4"},
        {"Windows-1252 bytes pass", "[nivor]\nLongitude=93\xB0W21\n", "nivor", "Longitude",
         "93\xB0W21"},
        {"value cut at 1023 characters", "[nivor]\nLongitude=" + longValue + "\n", "nivor",
         "Longitude", longValue.substr(0, 1023)},
        {"empty file", "", "nivor", "Top", "DEF"},
    };
    // One path serves every case: WriteBytes replaces the whole file and a new IniFile is made
    // each time, so each case sees only its own text.
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    for (const Case& c : cases) {
        WriteBytes(path, c.text);
        EXPECT_EQ(IniFile(path).ReadString(c.section, c.key, "DEF"), c.expected) << c.name;
    }
}

// Accepted forms are decimal with an optional sign, 0x or 0X hex, and $ hex, which may follow a
// minus sign ("-$10" gives -16). Trailing letters, missing digits or a value outside the 32-bit
// signed range give the default 1. For example, "2147483648" is one past the int maximum, and
// "$80000000" is the same number, so both give 1.
TEST(IniFileTest, ReadsIntegersAndBooleans) {
    struct Case {
        const char* value; // nullptr: key missing
        int expected;      // with the default 1
    };
    const Case cases[] = {
        {"2", 2},
        {"0x2", 2},
        {"0X1f", 31},
        {"$2", 2},
        {"$ff", 255},
        {"-3", -3},
        {"+4", 4},
        {"-$10", -16},
        {"two", 1},
        {"", 1},
        {"12abc", 1},
        {"0x", 1},
        {"$", 1},
        {"-", 1},
        {"1 2", 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 1},
        {"$80000000", 1},
        {"0x7fffffff", 2147483647},
        {nullptr, 1},
    };
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    for (const Case& c : cases) {
        // A null value writes only the section header, so the key is absent and the default
        // applies.
        WriteBytes(path, c.value ? std::string("[nivor]\nKey=") + c.value + "\n" : "[nivor]\n");
        EXPECT_EQ(IniFile(path).ReadInteger("nivor", "Key", 1), c.expected)
            << (c.value ? c.value : "(missing)");
    }

    // A non-zero number reads as true and zero as false. A value that is not a number ("yes", or
    // the empty D) gives the default, which is why C reads true or false depending on the default
    // passed.
    WriteBytes(path, "[nivor]\nA=5\nB=0\nC=yes\nD=\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("nivor", "A", false));
    EXPECT_FALSE(ini.ReadBool("nivor", "B", true));
    EXPECT_TRUE(ini.ReadBool("nivor", "C", true));
    EXPECT_FALSE(ini.ReadBool("nivor", "C", false));
    EXPECT_TRUE(ini.ReadBool("nivor", "D", true));
    EXPECT_FALSE(ini.ReadBool("nivor", "Missing", false));
}

// A missing file, a file under a missing folder and a folder standing at the path all read as
// holding no keys.
TEST(IniFileTest, MissingOrUnreadableFileGivesDefaults) {
    TempFolder folder;
    EXPECT_EQ(IniFile(folder.File("none.ini")).ReadString("nivor", "Top", "d"), "d");
    EXPECT_EQ(IniFile(folder.File("none/x.ini")).ReadInteger("nivor", "Top", 10), 10);
    std::filesystem::create_directory(folder.File("dir.ini"));
    EXPECT_EQ(IniFile(folder.File("dir.ini")).ReadInteger("nivor", "Top", 10), 10);
}

// A write edits only the key's line, keeping its spelling, case and leading blanks, while the text
// after the value (" ; old") is dropped. A new key goes after the section's last non-blank line. A
// new section uses the file's LF ends when the file has them, and CRLF otherwise.
TEST(IniFileTest, WritesOneKeyAndKeepsEveryOtherLineAsItWas) {
    struct Case {
        const char* name;
        std::optional<std::string> before; // nullopt: no file
        std::string key;
        std::string value;
        std::string after;
    };
    const Case cases[] = {
        {"missing file is made", std::nullopt, "Top", "10", "[nivor]\r\nTop=10\r\n"},
        {"empty file", "", "Top", "10", "[nivor]\r\nTop=10\r\n"},
        {"value replaced in place, spelling and blanks kept",
         "; mine\r\n[NIVOR]\r\n  TOP = 3 ; old\r\nLeft=1\r\n", "Top", "-1",
         "; mine\r\n[NIVOR]\r\n  TOP = -1\r\nLeft=1\r\n"},
        {"key added after the section's last line, before the blank line",
         "[nivor]\nLeft=1\n\n[other]\nTop=5\n", "Top", "2",
         "[nivor]\nLeft=1\nTop=2\n\n[other]\nTop=5\n"},
        {"key added to an empty section at the end without a break", "[a]\r\nx=1\r\n[nivor]",
         "House System", "13", "[a]\r\nx=1\r\n[nivor]\r\nHouse System=13\r\n"},
        {"section added, LF file stays LF", "[other]\nk=v", "Top", "1",
         "[other]\nk=v\n[nivor]\nTop=1\n"},
        {"mixed line ends and odd bytes kept",
         "\xEF\xBB\xBFx\ry\r\n[nivor]\nLongitude=1\r\n\x01\xFF\n", "Longitude", "93\xB0W21",
         "\xEF\xBB\xBFx\ry\r\n[nivor]\nLongitude=93\xB0W21\r\n\x01\xFF\n"},
        {"empty value", "[nivor]\r\nLongitude=93W21\r\n", "Longitude", "",
         "[nivor]\r\nLongitude=\r\n"},
        {"value that reading would change is quoted", "[nivor]\r\n", "Time Zone", " 6 ",
         "[nivor]\r\nTime Zone=\" 6 \"\r\n"},
        {"value cut at a line break", "[nivor]\r\n", "Longitude", "93W21\r\n[x]",
         "[nivor]\r\nLongitude=93W21\r\n"},
    };
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    for (const Case& c : cases) {
        // The file is removed first so that the nullopt case starts with no file and the others
        // start only from their own text.
        std::filesystem::remove(path);
        if (c.before) {
            WriteBytes(path, *c.before);
        }
        IniFile(path).WriteString("nivor", c.key, c.value);
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
}

// Each value has edge blanks, quotes, an equals sign, a semicolon or brackets, which would read
// differently if stored bare; each must read back exactly as written.
TEST(IniFileTest, WrittenValuesReadBackExactly) {
    TempFolder folder;
    IniFile ini(folder.File("Nivor.ini"));
    const std::vector<std::string> values = {"",    " ",   "  x  ", "\"q\"",   "'q'",      "\"",
                                             "a=b", "; c", "[s]",   "\t93W21", "45\xB0N05"};
    for (const std::string& value : values) {
        ini.WriteString("nivor", "Longitude", value);
        EXPECT_EQ(ini.ReadString("nivor", "Longitude", "DEF"), value);
    }
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before it is negated.
    ini.WriteInteger("nivor", "Top", -2147483647 - 1);
    EXPECT_EQ(ini.ReadInteger("nivor", "Top", 0), -2147483647 - 1);
    ini.WriteBool("nivor", "Hints", false);
    EXPECT_EQ(ini.ReadString("nivor", "Hints", ""), "0");
}

TEST(IniFileTest, FailedWriteRaisesAndLeavesTheOldFileWhole) {
    TempFolder folder;

    // The folder cannot hold files: its name is taken by a regular file.
    WriteBytes(folder.File("plain"), "x");
    const std::string inFile = folder.File("plain/Nivor.ini");
    try {
        IniFile(inFile).WriteString("nivor", "Top", "1");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message is "Unable to write to", then the path, then the system's text for the
        // failure.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + inFile + ": Not a directory");
    }

    // The disk fills up while the new file is written.
    const std::string path = folder.File("Nivor.ini");
    const std::string old = "[nivor]\r\nTop=1\r\nLeft=2\r\n";
    WriteBytes(path, old);
    {
        // Rewriting Top=1 as Top=123456 makes the file 5 bytes longer, so it cannot fit under a
        // limit equal to the old file's size.
        FileSizeLimit full(old.size());
        EXPECT_THROW(IniFile(path).WriteString("nivor", "Top", "123456"), Error);
    }
    EXPECT_EQ(ReadBytes(path), old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // The names are sorted because directory_iterator gives them in no set order. Exactly two
    // names left means the failed write kept no other file in the folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Nivor.ini", "plain"})) << "no temporary left";

    // A settings path that cannot be read is not replaced.
    const std::string dir = folder.File("dir.ini");
    std::filesystem::create_directory(dir);
    // A directory at the path makes the write fail, and the directory is still there afterwards.
    EXPECT_THROW(IniFile(dir).WriteString("nivor", "Top", "1"), Error);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// A settings file that is no regular file, or is too long, is never waited on
// or read: reading gives the defaults at once, writing raises its reason.
TEST(IniFileTest, FifoOrOversizedFileGivesDefaultsAndCannotBeWritten) {
    TempFolder folder;
    const std::string fifo = folder.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = folder.File("big.ini");
    WriteBytes(big, "[nivor]\r\nTop=5\r\n");
    // Growing the file to one byte over kIniFileLimit pads it with zero bytes after the text.
    std::filesystem::resize_file(big, kIniFileLimit + 1);
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c :
         {Case{fifo, fifo + " is not a regular file"}, Case{big, big + " is too large"}}) {
        const IniFile ini(c.path);
        // Although big.ini holds Top=5, the read gives the default 7, since neither file is read.
        EXPECT_EQ(ini.ReadInteger("nivor", "Top", 7), 7) << c.path;
        try {
            ini.WriteString("nivor", "Top", "1");
            ADD_FAILURE() << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A writable settings file in a folder that may not be written can be saved.
TEST(IniFileTest, WritableFileInAReadOnlyFolderIsSaved) {
    TempFolder folder;
    const std::filesystem::path sub = folder.Path() / "ro";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "Nivor.ini").string();
    WriteBytes(path, "[nivor]\r\nTop=5\r\n");
    // With mode 0555 no new file can be made in the folder, so WriteValues must succeed by
    // rewriting the existing file in place.
    std::filesystem::permissions(sub, std::filesystem::perms(0555));
    const IniFile ini(path);
    ini.WriteValues("nivor", {{"Top", "6"}, {"Left", "7"}});
    std::filesystem::permissions(sub, std::filesystem::perms(0755));
    EXPECT_EQ(ReadBytes(path), "[nivor]\r\nTop=6\r\nLeft=7\r\n");
}

} // namespace
} // namespace nivor
