// Zone texts: numbers pass, names resolve to the offset of each moment, with
// the skipped and the doubled wall-clock times of a change.
#include "calc/time_zone.h"

#include "testing/fake_zone_rules.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace nivor {
namespace {

using testing::FakeZoneRules;

ChartMoment Moment(int year, int month, int day, int hour, int minute, const std::string& zone) {
    ChartMoment moment;
    moment.Year = static_cast<std::uint16_t>(year);
    moment.Month = static_cast<std::uint16_t>(month);
    moment.Day = static_cast<std::uint16_t>(day);
    moment.Hour = static_cast<std::uint16_t>(hour % 12 == 0 ? 12 : hour % 12);
    moment.Meridiem = hour < 12 ? "AM" : "PM";
    moment.Minute = static_cast<std::uint16_t>(minute);
    moment.Zone = zone;
    moment.Longitude = "87W39";
    moment.Latitude = "41N51";
    return moment;
}

TEST(OffsetSwitchTextTest, HoursWestWithMinutesWhereNeeded) {
    const struct {
        int secondsEast;
        const char* text;
    } cases[] = {
        {-5 * 3600, "5"},
        {3600, "-1"},
        {19800, "-5:30"},
        {37800, "-10:30"},
        {45900, "-12:45"},
        {0, "0"},
        {-(9 * 3600 + 1800), "9:30"},
        {-21036, "5:51"}, // LMT seconds round to the minute
        {-20, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OffsetSwitchText(c.secondsEast), c.text) << c.secondsEast;
    }
}

// A name holds a "/" or is "UTC"; any other text is in the engine's own forms
// ("CET", "CST", "H6W") and goes to the engine as it stands, even where the
// tz database has a zone of the same name (CET, EST, MST, HST, EET, WET).
TEST(IsZoneNameTest, OnlyASlashOrUtcMakesAName) {
    const std::pair<const char*, bool> cases[] = {
        {"America/Chicago", true},
        {"Mars/Olympus", true},
        {"Etc/GMT+6", true},
        {"UTC", true},
        {"utc", true},
        {"CET", false},
        {"EST", false},
        {"MST", false},
        {"HST", false},
        {"EET", false},
        {"WET", false},
        {"CST6CDT", false},
        {"CST", false},
        {"CDT", false},
        {"UT", false},
        {"GMT", false},
        {"H6W", false},
        {"America", false},
        {"6", false},
        {"-5:30", false},
        {"+1", false},
        {".5", false},
        {"", false},
    };
    for (const auto& [zone, name] : cases) {
        EXPECT_EQ(IsZoneName(zone), name) << zone;
    }
}

// A text in the engine's own forms reaches the engine unchanged, with the
// Daylight Time option in force, even when rules are at hand.
TEST(ResolveZoneTest, EngineFormsPassUnchanged) {
    const FakeZoneRules rules = FakeZoneRules::Chicago2024AndKolkata();
    for (const char* zone : {"CST", "CDT", "UT", "H6W", "CET", "EST"}) {
        const EngineMoment engine =
            ResolveZone(Moment(2024, 7, 4, 12, 0, zone), &rules, GapRule::Refuse, FormatSettings{});
        EXPECT_EQ(engine.Moment.Zone, zone);
        EXPECT_FALSE(engine.StandardTimeOnly) << zone;
    }
}

TEST(WallClockSecondsTest, CountsFromTheEpoch) {
    EXPECT_EQ(WallClockSeconds({1970, 1, 1, 0, 0}), 0);
    EXPECT_EQ(WallClockSeconds({2000, 3, 1, 12, 30}), 951913800);
    EXPECT_EQ(WallClockSeconds({1904, 3, 20, 0, 0}), -2076019200);
}

// The fake's Chicago 2024: the spring gap 2:00 to 2:59 on 10 March and the
// autumn overlap 1:00 to 1:59 on 3 November.
TEST(OffsetAtLocalTest, UniqueGapAndOverlap) {
    const FakeZoneRules rules = FakeZoneRules::Chicago2024AndKolkata();
    const struct {
        const char* name;
        LocalClock clock;
        int offset;
        LocalTimeKind kind;
    } cases[] = {
        {"winter", {2024, 1, 15, 12, 0}, -6 * 3600, LocalTimeKind::Unique},
        {"before gap", {2024, 3, 10, 1, 59}, -6 * 3600, LocalTimeKind::Unique},
        {"gap start", {2024, 3, 10, 2, 0}, -5 * 3600, LocalTimeKind::Gap},
        {"gap end", {2024, 3, 10, 2, 59}, -5 * 3600, LocalTimeKind::Gap},
        {"after gap", {2024, 3, 10, 3, 0}, -5 * 3600, LocalTimeKind::Unique},
        {"before overlap", {2024, 11, 3, 0, 59}, -5 * 3600, LocalTimeKind::Unique},
        {"overlap start", {2024, 11, 3, 1, 0}, -5 * 3600, LocalTimeKind::Overlap},
        {"overlap end", {2024, 11, 3, 1, 59}, -5 * 3600, LocalTimeKind::Overlap},
        {"after overlap", {2024, 11, 3, 2, 0}, -6 * 3600, LocalTimeKind::Unique},
    };
    for (const auto& c : cases) {
        const LocalOffset offset = rules.OffsetAtLocal("America/Chicago", c.clock);
        EXPECT_EQ(offset.SecondsEast, c.offset) << c.name;
        EXPECT_EQ(offset.Kind, c.kind) << c.name;
    }
}

TEST(ResolveZoneTest, NamesBecomeTheOffsetOfTheMomentInStandardTime) {
    const FakeZoneRules rules = FakeZoneRules::Chicago2024AndKolkata();
    const struct {
        ChartMoment moment;
        const char* zone;
        bool standardOnly;
    } cases[] = {
        {Moment(2024, 1, 15, 23, 50, "America/Chicago"), "6", true},
        {Moment(2024, 7, 4, 12, 0, "america/CHICAGO"), "5", true},
        {Moment(2024, 11, 3, 1, 30, "America/Chicago"), "5", true}, // the earlier moment
        {Moment(2024, 3, 20, 5, 30, "Asia/Kolkata"), "-5:30", true},
        {Moment(2024, 7, 4, 12, 0, "6"), "6", false},
        {Moment(2024, 7, 4, 12, 0, "-5:30"), "-5:30", false},
    };
    for (const auto& c : cases) {
        const EngineMoment engine =
            ResolveZone(c.moment, &rules, GapRule::Refuse, FormatSettings{});
        EXPECT_EQ(engine.Moment.Zone, c.zone) << c.moment.Zone;
        EXPECT_EQ(engine.StandardTimeOnly, c.standardOnly) << c.moment.Zone;
        EXPECT_EQ(engine.Moment.Hour, c.moment.Hour);
        EXPECT_EQ(engine.Moment.Longitude, "87W39");
    }
    // Without rules a name goes on as it is.
    const ChartMoment named = Moment(2024, 7, 4, 12, 0, "America/Chicago");
    EXPECT_EQ(ResolveZone(named, nullptr, GapRule::Refuse, FormatSettings{}).Moment.Zone,
              "America/Chicago");
}

TEST(ResolveZoneTest, SkippedTimeAndUnknownNameAreRefused) {
    const FakeZoneRules rules = FakeZoneRules::Chicago2024AndKolkata();
    const struct {
        ChartMoment moment;
        const char* message;
    } cases[] = {
        {Moment(2024, 3, 10, 2, 30, "america/chicago"),
         "2:30 AM does not exist in America/Chicago on 3/10/2024 (the clocks go forward)"},
        {Moment(2024, 7, 4, 12, 0, "Mars/Olympus"), "Unknown time zone: 'Mars/Olympus'"},
    };
    for (const auto& c : cases) {
        try {
            ResolveZone(c.moment, &rules, GapRule::Refuse, FormatSettings{});
            ADD_FAILURE() << c.message;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // A derived moment in the gap takes the offset after the change.
    EXPECT_EQ(ResolveZone(Moment(2024, 3, 10, 2, 30, "America/Chicago"), &rules, GapRule::TakeLater,
                          FormatSettings{})
                  .Moment.Zone,
              "5");
}

} // namespace
} // namespace nivor
