#include "options/settings_file.h"

#include "options/option_table.h"

#include "platform/error.h"
#include "platform/process.h"
#include "settings_test_files.h"
#include "testing/other_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nivor {
namespace {

using testing::FileSizeLimit;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(SettingsFileTest, LoadsStoredValuesByTheirRules) {
    struct Case {
        const char* name;
        std::string lines; // after "[nivor]"
        std::function<std::string(const OptionValues&, const MainWindowSettings&)> field;
        std::string expected;
    };
    auto dateFormat = [](const OptionValues& o, const MainWindowSettings&) {
        return std::to_string(static_cast<int>(o.DateFormat));
    };
    auto hints = [](const OptionValues& o, const MainWindowSettings&) {
        return std::string(o.Hints ? "true" : "false");
    };
    auto longitude = [](const OptionValues& o, const MainWindowSettings&) { return o.Longitude; };
    auto lines = [](const OptionValues& o, const MainWindowSettings&) {
        return std::to_string(static_cast<int>(o.Lines));
    };
    auto house = [](const OptionValues& o, const MainWindowSettings&) {
        return std::to_string(static_cast<int>(o.HouseSystem));
    };
    auto aspect = [](const OptionValues& o, const MainWindowSettings&) {
        return std::to_string(static_cast<int>(o.SignDegrees));
    };
    auto top = [](const OptionValues&, const MainWindowSettings& w) {
        return std::to_string(w.Top);
    };
    auto toolBar = [](const OptionValues&, const MainWindowSettings& w) {
        return std::string(w.ShowToolBar ? "true" : "false");
    };
    const Case cases[] = {
        {"hexadecimal 0x", "DateFormat=0x2", dateFormat, "2"},
        {"hexadecimal $", "DateFormat=$2", dateFormat, "2"},
        {"decimal", "DateFormat=2", dateFormat, "2"},
        {"a word", "DateFormat=two", dateFormat, "1"},
        {"empty", "DateFormat=", dateFormat, "1"},
        {"trailing letters", "DateFormat=12abc", dateFormat, "1"},
        {"missing", "", dateFormat, "1"},
        {"boolean 5", "Hints=5", hints, "true"},
        {"boolean 0", "Hints=0", hints, "false"},
        {"boolean word", "Hints=yes", hints, "true"},
        {"present empty text", "Longitude=", longitude, ""},
        {"missing text", "", longitude, "93W21"},
        {"index beyond the last item", "Lines=9", lines, "2"},
        // No item chosen (-1, also from below -1) gives the option's default,
        // which the engine accepts and the Options window shows.
        {"index below -1", "Lines=-3", lines, "1"},
        {"no item chosen", "House System=-1", house, "0"},
        {"house system far below", "House System=-7", house, "0"},
        {"sign form below", "Aspect=-1", aspect, "1"},
        {"key in other capitals", "TOP=33", top, "33"},
        {"negative position", "Top=-20", top, "-20"},
        {"tool bar hidden", "Tool Bar=0", toolBar, "false"},
    };
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    for (const Case& c : cases) {
        WriteBytes(path, "[nivor]\r\n" + c.lines + "\r\n");
        SettingsFile settings(path);
        OptionValues options;
        settings.LoadOptionValues(options);
        EXPECT_EQ(c.field(options, settings.LoadMainWindowSettings()), c.expected) << c.name;
    }
}

// The one table of keys drives loading: for every choice, stored values
// below the range (and -1, no item chosen) give its below-range item, those
// above it the last item, those within it themselves; its default is the
// fresh start's.
TEST(SettingsFileTest, EveryChoiceMapsStoredValuesByTheTable) {
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    const OptionValues fresh;
    for (const ChoiceOption& option : kChoiceOptions) {
        SCOPED_TRACE(option.key);
        EXPECT_EQ(option.get(fresh), option.defaultIndex);
        const int last = option.items - 1;
        const std::pair<int, int> rows[] = {
            {-7, option.belowRangeIndex},
            {-2, option.belowRangeIndex},
            {-1, option.belowRangeIndex},
            {0, 0},
            {last, last},
            {last + 1, last},
            {99, last},
        };
        for (const auto& [stored, expected] : rows) {
            WriteBytes(path, "[nivor]\r\n" + std::string(option.key) + "=" +
                                 std::to_string(stored) + "\r\n");
            OptionValues options;
            SettingsFile(path).LoadOptionValues(options);
            EXPECT_EQ(option.get(options), expected) << "stored " << stored;
        }
    }
    for (const FlagOption& option : kFlagOptions) {
        EXPECT_EQ(fresh.*option.field, option.defaultValue) << option.key;
    }
}

// A value below the range matches none of the items: it gives what the
// calculation gives any such value (no date, no time, no word before the
// year, the "IVv" numerals, standard time, the tropical zodiac), and the
// default only where that would be a broken result (no result line, no sign,
// a house system the engine refuses).
TEST(SettingsFileTest, ValuesBelowTheRangeTakeTheItemTheCalculationGivesThem) {
    const std::pair<const char*, int> expected[] = {
        {"DateFormat", static_cast<int>(DateFormat::None)},
        {"TimeFormat", static_cast<int>(TimeFormat::None)},
        {"Lines", static_cast<int>(LineCount::Two)},
        {"Format", static_cast<int>(YearFormat::AllRoman)},
        {"Time", static_cast<int>(DaylightTime::Standard)},
        {"Aspect", static_cast<int>(SignDegrees::Degrees)},
        {"Zodiac", static_cast<int>(Zodiac::Tropical)},
        {"House System", static_cast<int>(HouseSystem::Placidus)},
        {"Basic", static_cast<int>(YearWord::None)},
    };
    ASSERT_EQ(std::size(expected), kChoiceOptions.size());
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    for (std::size_t i = 0; i < kChoiceOptions.size(); ++i) {
        const ChoiceOption& option = kChoiceOptions[i];
        ASSERT_STREQ(option.key, expected[i].first);
        for (const char* stored : {"-1", "-5"}) {
            WriteBytes(path, "[nivor]\r\n" + std::string(option.key) + "=" + stored + "\r\n");
            OptionValues options;
            SettingsFile(path).LoadOptionValues(options);
            EXPECT_EQ(option.get(options), expected[i].second) << option.key << "=" << stored;
        }
    }
}

TEST(SettingsFileTest, MissingFileGivesTheFreshStartValues) {
    TempFolder folder;
    SettingsFile settings(folder.File("Nivor.ini"));
    OptionValues loaded;
    loaded.YearFormat = YearFormat::AllRoman;
    loaded.Longitude = "x";
    loaded.Hints = false;
    settings.LoadOptionValues(loaded);
    const OptionValues fresh;
    EXPECT_EQ(loaded.YearFormat, fresh.YearFormat);
    EXPECT_EQ(loaded.Longitude, fresh.Longitude);
    EXPECT_TRUE(loaded.Hints);

    MainWindowSettings window = settings.LoadMainWindowSettings();
    EXPECT_TRUE(window.ShowToolBar && window.ShowStatusBar);
    EXPECT_EQ(window.ClientHeight, 150);
    EXPECT_EQ(window.ClientWidth, 400);
    EXPECT_EQ(window.Top, 10);
    EXPECT_EQ(window.Left, 10);
    EXPECT_FALSE(std::filesystem::exists(settings.Path())) << "reading makes no file";
}

TEST(SettingsFileTest, LoadingAppliesTheHintsSwitch) {
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    bool shown = true;
    SetShowHintsHandler([&shown](bool show) { shown = show; });
    WriteBytes(path, "[nivor]\nHints=0\n");
    OptionValues values;
    SettingsFile(path).LoadOptionValues(values);
    EXPECT_FALSE(shown);
    SetShowHintsHandler(nullptr);
    ApplyShowHints(true);
}

TEST(SettingsFileTest, EachGroupWritesItsKeysInOrder) {
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    SettingsFile settings(path);
    OptionValues values;
    values.ResetToDefaults();
    values.HouseSystem = HouseSystem::None;
    values.Hints = false;
    settings.SaveOptionValues(values);
    const std::string optionGroup =
        "[nivor]\r\nDateFormat=1\r\nTimeFormat=0\r\nLines=1\r\nFormat=0\r\nTime=0\r\n"
        "Aspect=1\r\nZodiac=0\r\nHouse System=13\r\nBasic=1\r\nClear=1\r\nWheel Chart=0\r\n"
        "Aspect Charts=0\r\nHints=0\r\n";
    EXPECT_EQ(ReadBytes(path), optionGroup);

    values.Longitude = "0E10";
    values.Latitude = "";
    settings.SavePlace(values);
    MainWindowSettings window{false, true, 200, 500, -5, 30};
    settings.SaveMainWindowSettings(window);
    EXPECT_EQ(ReadBytes(path),
              optionGroup +
                  "Longitude=0E10\r\nLatitude=\r\nTime Zone=6\r\nTool Bar=0\r\nStatus Bar=1\r\n"
                  "ClientHeight=200\r\nClientWidth=500\r\nTop=-5\r\nLeft=30\r\n");

    OptionValues loaded;
    settings.LoadOptionValues(loaded);
    EXPECT_EQ(loaded.YearFormat, YearFormat::AllRoman);
    EXPECT_EQ(loaded.YearWord, YearWord::Anno);
    EXPECT_EQ(loaded.HouseSystem, HouseSystem::None);
    EXPECT_FALSE(loaded.Hints);
    EXPECT_EQ(loaded.Longitude, "0E10");
    EXPECT_EQ(loaded.Latitude, "");
    MainWindowSettings loadedWindow = settings.LoadMainWindowSettings();
    EXPECT_FALSE(loadedWindow.ShowToolBar);
    EXPECT_EQ(loadedWindow.Top, -5);
    ApplyShowHints(true);
}

TEST(SettingsFileTest, BatchFoldersHaveTheirOwnKeysInTheSection) {
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    WriteBytes(path, "[nivor]\r\nTop=5\r\n");
    SettingsFile settings(path);
    EXPECT_EQ(settings.LoadBatchFolder(false), "");
    settings.SaveBatchFolder(false, "/home/u/in");
    settings.SaveBatchFolder(true, "/home/u/out put");
    EXPECT_EQ(ReadBytes(path), "[nivor]\r\nTop=5\r\nBatch Input Folder=/home/u/in\r\n"
                               "Batch Output Folder=/home/u/out put\r\n");
    EXPECT_EQ(settings.LoadBatchFolder(false), "/home/u/in");
    EXPECT_EQ(settings.LoadBatchFolder(true), "/home/u/out put");
}

// One save is one replacement of the file: a save that fails part-way (the
// disk is full) leaves every key as it was, none half new.
TEST(SettingsFileTest, FailedSaveLeavesEveryKeyAsItWas) {
    TempFolder folder;
    const std::string path = folder.File("Nivor.ini");
    const std::string before = "[nivor]\r\nDateFormat=0\r\nLines=0\r\n";
    WriteBytes(path, before);
    OptionValues values;
    values.DateFormat = DateFormat::None;
    values.TimeFormat = TimeFormat::None;
    values.Lines = LineCount::Three;
    values.DaylightTime = DaylightTime::Daylight;
    try {
        FileSizeLimit full(before.size() + 30);
        SettingsFile(path).SaveOptionValues(values);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + ": File too large");
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(SettingsFileTest, PlaceDoesNotDependOnTheCurrentFolder) {
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    const std::string path = SettingsFilePath();
    std::filesystem::current_path(folder.Path());
    EXPECT_EQ(SettingsFilePath(), path);
    std::filesystem::current_path(before);
}

// Where the settings go: beside the program only where a Nivor.ini already
// stands (a portable copy), else in the user's XDG folder (made as needed,
// mode 0700). A folder that may be written is no reason: for root every
// folder may (before, a run as root wrote /usr/bin/Nivor.ini).
TEST(SettingsFileTest, ChoosesBesideTheProgramOrTheUsersConfigFolder) {
    TempFolder folder;
    const std::string program = folder.File("program") + "/";
    const std::string config = folder.File("config");
    const std::string home = folder.File("home");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(home);

    EXPECT_EQ(ChooseSettingsFilePath(program, config.c_str(), home.c_str()),
              config + "/nivor/Nivor.ini")
        << "a writable program folder is no reason";
    EXPECT_FALSE(std::filesystem::exists(program + "Nivor.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(config + "/nivor"));
    EXPECT_EQ(std::filesystem::status(config + "/nivor").permissions(),
              std::filesystem::perms::owner_all);
    EXPECT_EQ(ChooseSettingsFilePath(program, nullptr, home.c_str()),
              home + "/.config/nivor/Nivor.ini")
        << "XDG_CONFIG_HOME unset";
    EXPECT_EQ(ChooseSettingsFilePath(program, "relative", home.c_str()),
              home + "/.config/nivor/Nivor.ini")
        << "a relative XDG_CONFIG_HOME is ignored";

    // A Nivor.ini beside the program (a portable copy) is the choice, also a
    // read-only one in a read-only folder.
    WriteBytes(program + "Nivor.ini", "[nivor]\n");
    EXPECT_EQ(ChooseSettingsFilePath(program, config.c_str(), home.c_str()), program + "Nivor.ini");
    std::filesystem::permissions(program + "Nivor.ini", std::filesystem::perms::owner_read);
    std::filesystem::permissions(program, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_exec);
    EXPECT_EQ(ChooseSettingsFilePath(program, config.c_str(), home.c_str()), program + "Nivor.ini");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// A read-only Nivor.ini is read; saving says once that it cannot be written,
// and leaves it as it is.
TEST(SettingsFileTest, ReadOnlyFileIsReadAndSavingSaysSoOnce) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why << " (permissions do not bind root)";
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string path = folder.File("Nivor.ini");
    const std::string stored = "[nivor]\r\nLines=2\r\n";
    WriteBytes(path, stored);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const int result = testing::RunAsUser(testing::kOtherUser, [&] {
        SettingsFile settings(path);
        OptionValues values;
        settings.LoadOptionValues(values);
        if (values.Lines != LineCount::Three) {
            return 1;
        }
        try {
            settings.SaveOptionValues(values);
            return 2;
        } catch (const Error& e) {
            if (std::string(e.what()) != "Unable to write to " + path + ": Permission denied") {
                return 3;
            }
        }
        settings.SaveOptionValues(values); // said once: no second error
        settings.SavePlace(values);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), stored);
}

// A settings file on a full disk, rewritten in place (its folder may not be
// written): the old file stays whole. A file-size limit stands in for the
// full disk; root may write any folder, so an ordinary user saves.
TEST(SettingsFileTest, InPlaceSaveOnAFullDiskKeepsTheFile) {
    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string path = folder.File("Nivor.ini");
    const std::string stored = "[nivor]\r\nLines=2\r\n" + std::string(3000, ';') + "\r\n";
    WriteBytes(path, stored);
    ASSERT_EQ(::chown(path.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    const int result = testing::RunAsUser(testing::kOtherUser, [&] {
        FileSizeLimit full(stored.size() + 10);
        try {
            SettingsFile(path).SaveBatchFolder(false, std::string(900, 'x'));
            return 1;
        } catch (const Error& e) {
            return std::string(e.what()) == "Unable to write to " + path + ": File too large" ? 0
                                                                                            : 2;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), stored);
}

// Settings another user could have laid out are neither read nor written:
// their folder under a shared XDG_CONFIG_HOME, their link in one's own folder
// (before, a save appended a [nivor] section to the file it led to). A link
// of one's own whose target is missing gets its target made, and stays.
TEST(SettingsFileTest, OnlyOnesOwnSettingsAreUsed) {
    TempFolder folder;
    const std::string victim = folder.File("victim.txt");
    WriteBytes(victim, "precious\n");
    const std::string config = folder.File("config");
    std::filesystem::create_directories(config + "/mine");

    const std::string dangling = config + "/mine/Nivor.ini";
    ASSERT_EQ(::symlink("real.ini", dangling.c_str()), 0);
    EXPECT_EQ(SettingsFileDistrust(dangling), "");
    SettingsFile(dangling).SaveBatchFolder(false, "/in");
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(config + "/mine/real.ini"), "[nivor]\r\nBatch Input Folder=/in\r\n");

    if (const std::string why = testing::CanSwitchUsersReason(); !why.empty()) {
        GTEST_SKIP() << why << " (another user's files need a second user)";
    }
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0777), 0);
    const uid_t other = testing::kOtherUser;
    // Their folder, with a link to the victim's file and values of theirs.
    ASSERT_EQ(testing::RunAsUser(other,
                                 [&] {
                                     return ::mkdir((config + "/nivor").c_str(), 0755) == 0 &&
                                                    ::symlink(victim.c_str(),
                                                              (config + "/nivor/Nivor.ini").c_str()) ==
                                                        0
                                                ? 0
                                                : 1;
                                 }),
              0);
    const std::string theirs = ChooseSettingsFilePath(folder.File("program/"), config.c_str(), "/");
    EXPECT_EQ(theirs, config + "/nivor/Nivor.ini");
    EXPECT_EQ(SettingsFileDistrust(theirs), config + "/nivor belongs to another user");
    // Their link in one's own folder.
    const std::string link = config + "/mine/Linked.ini";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), other, other), 0);
    EXPECT_EQ(SettingsFileDistrust(link), link + " is another user's link");
    for (const std::string& path : {theirs, link}) {
        SCOPED_TRACE(path);
        SettingsFile settings(path);
        OptionValues values;
        settings.LoadOptionValues(values);
        try {
            settings.SaveOptionValues(values);
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + path + ": ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(ReadBytes(victim), "precious\n");
    }
}

} // namespace
} // namespace nivor
