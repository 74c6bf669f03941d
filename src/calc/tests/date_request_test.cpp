#include "calc/date_request.h"

#include "testing/fake_zone_rules.h"
#include "calc/time_zone.h"

#include "platform/error.h"
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nivor {
namespace {

using Kind = WhenRequest::Kind;

struct WhenCase {
    const char* name;
    const char* text;
    Kind kind;
    int year, month, day, hour, minute, second, offset;
};

TEST(ParseWhen, ReadsEachFormToTheMomentItNames) {
    const WhenCase cases[] = {
        {"empty is now", "", Kind::Now, 0, 0, 0, 0, 0, 0, 0},
        {"date alone is midnight", "2024-03-20", Kind::Local, 2024, 3, 20, 0, 0, 0, 0},
        {"T and minutes", "2024-03-20T22:06", Kind::Local, 2024, 3, 20, 22, 6, 0, 0},
        {"blank and minutes", "2024-03-20 22:06", Kind::Local, 2024, 3, 20, 22, 6, 0, 0},
        {"seconds", "2024-03-20T22:06:30", Kind::Local, 2024, 3, 20, 22, 6, 30, 0},
        {"Z", "2024-03-21T04:06Z", Kind::Instant, 2024, 3, 21, 4, 6, 0, 0},
        {"offset with colon", "2024-03-20T22:06+05:30", Kind::Instant, 2024, 3, 20, 22, 6, 0, 330},
        {"offset without colon", "2024-03-20T22:06:30-0600", Kind::Instant, 2024, 3, 20, 22, 6, 30,
         -360},
        {"offset in hours", "2024-03-20T22:06-06", Kind::Instant, 2024, 3, 20, 22, 6, 0, -360},
        {"leap day", "2024-02-29", Kind::Local, 2024, 2, 29, 0, 0, 0, 0},
    };
    for (const WhenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WhenRequest when = ParseWhen(c.text);
        EXPECT_EQ(when.kind, c.kind);
        EXPECT_EQ(when.year, c.year);
        EXPECT_EQ(when.month, c.month);
        EXPECT_EQ(when.day, c.day);
        EXPECT_EQ(when.hour, c.hour);
        EXPECT_EQ(when.minute, c.minute);
        EXPECT_EQ(when.second, c.second);
        EXPECT_EQ(when.offsetMinutes, c.offset);
    }
}

TEST(ParseWhen, RefusesTextsThatNameNoMoment) {
    for (const char* text : {"2024-3-20", "20/3/2024", "2024-02-30", "2024-03-20T24:00",
                             "2024-03-20T22:60", "2024-03-20T22", "2024-03-20T22:06:61",
                             "2024-03-20Z", "2024-03-20T22:06+5", "2024-03-20T22:06+05:3",
                             "2024-03-20T22:06 ", " 2024-03-20", "now", "2024-03-20T22:06Zx"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseWhen(text), Error);
    }
    try {
        ParseWhen("tomorrow");
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Invalid date and time: 'tomorrow'", 0), 0u);
    }
}

CalculationState SagittariusPisces() {
    CalculationState state;
    state.LastThelemicDate.Sol = "24\xB0 Sagittarius";
    state.LastThelemicDate.Luna = "14\xB0 Pisces";
    state.SolAt = {"Sagittarius", 24, 10};
    state.LunaAt = {"Pisces", 14, 2};
    return state;
}

TEST(Utf8ResultLines, WritesSymbolsAsTextPresentation) {
    OptionValues options;
    options.SignDegrees = SignDegrees::Degrees;
    CalculationResult result;
    result.Lines = {"An v12 Sol 24\xB0 Sagittarius, Luna 14\xB0 Pisces Dies Mercurii",
                    "Wednesday, December 16, 2026 12:00 PM"};
    const CalculationState parts = SagittariusPisces();

    const auto plain = Utf8ResultLines(result, parts, options, false);
    EXPECT_EQ(plain[0], "An v12 Sol 24\xC2\xB0 Sagittarius, Luna 14\xC2\xB0 Pisces Dies Mercurii");

    const auto symbols = Utf8ResultLines(result, parts, options, true);
    EXPECT_EQ(symbols[0], "An v12 \xE2\x98\x89\xEF\xB8\x8E 24\xC2\xB0 \xE2\x99\x90\xEF\xB8\x8E, "
                          "\xE2\x98\xBD\xEF\xB8\x8E 14\xC2\xB0 \xE2\x99\x93\xEF\xB8\x8E "
                          "Dies Mercurii");
    EXPECT_EQ(symbols[1], result.Lines[1]);
}

TEST(Utf8ResultLines, SimpleSignsAndTheLunaeWeekday) {
    OptionValues options;
    options.SignDegrees = SignDegrees::Simple;
    CalculationState parts = SagittariusPisces();
    parts.LastThelemicDate.Sol = "Sagittarius";
    parts.LastThelemicDate.Luna = "Pisces";
    CalculationResult result;
    result.Lines = {"An v12 Sol in Sagittarius, Luna in Pisces", "Dies Lun\xE6"};
    const auto symbols = Utf8ResultLines(result, parts, options, true);
    EXPECT_EQ(symbols[0], "An v12 \xE2\x98\x89\xEF\xB8\x8E in \xE2\x99\x90\xEF\xB8\x8E, "
                          "\xE2\x98\xBD\xEF\xB8\x8E in \xE2\x99\x93\xEF\xB8\x8E");
    EXPECT_EQ(symbols[1], "Dies Lun\xC3\xA6");
}

TEST(Utf8Text, ConvertsBothWaysAndJudgesWellFormedness) {
    EXPECT_EQ(Win1252ToUtf8("\x80 \xB0 \xE6 \x81"), "\xE2\x82\xAC \xC2\xB0 \xC3\xA6 \xC2\x81");
    EXPECT_EQ(Utf8ToWin1252("\xE2\x82\xAC \xC2\xB0 \xC3\xA6 \xE2\x98\x89"), "\x80 \xB0 \xE6 ?");
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA6"));
    EXPECT_FALSE(IsValidUtf8("latin \xE6"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));     // cut short
    EXPECT_TRUE(HasNonAscii("\xB0"));
    EXPECT_FALSE(HasNonAscii("93W21"));
}

} // namespace
} // namespace nivor

namespace nivor {
namespace {

TEST(EngineZoneSecondsEast, ReadsTheEnginesNumberForms) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"6", -6 * 3600},
        {"-1", 3600},
        {"5:30", -(5 * 3600 + 1800)},
        {"-5:30", 19800},
        {"-5.5", 19800},
        {"1E", 3600},
        {"6W", -6 * 3600},
        {"5E30", 5 * 3600 + 1800},
        {"5w30", -(5 * 3600 + 1800)},
        {"H5W", -5 * 3600},
        {"h2e", 2 * 3600},
        {"H5W30", -(5 * 3600 + 1800)},
        {"9.5", -34200},
        {"+0", 0},
        {"", std::nullopt},
        {"6 ", std::nullopt},
        {"5:3", std::nullopt},
        {"x", std::nullopt},
        {"5:75", std::nullopt},
        {"5E75", std::nullopt},
        {"-5E", std::nullopt},
        {"H", -10 * 3600}, // the name H, Hawaii
        {"HW", std::nullopt},
        {"25", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EngineZoneSecondsEast(text), seconds);
    }
}

// The engine's whole table of zone names, in hours west as it gives them (a
// daylight name holds its summer hour), in any letter case; the local-time
// names have no fixed offset.
TEST(EngineZoneSecondsEast, ReadsTheEnginesZoneNames) {
    const std::pair<double, std::vector<const char*>> table[] = {
        {10, {"HST", "HT", "H", "CAT", "AHS"}},
        {9, {"HDT", "AHD", "YST", "YT", "Y"}},
        {8, {"YDT", "PST", "PT", "P"}},
        {7, {"PDT", "PWT", "MST", "MT", "M"}},
        {6, {"MDT", "MWT", "CST", "CT", "C"}},
        {5, {"CDT", "CWT", "EST", "ET", "E"}},
        {4, {"EDT", "EWT", "AST", "AT", "A"}},
        {3, {"ADT", "AWT", "BST", "BT", "B"}},
        {2, {"BDT"}},
        {1, {"WAT"}},
        {0, {"GMT", "GT", "G", "UTC", "UT", "U", "WET"}},
        {-1, {"CET"}},
        {-2, {"EET"}},
        {-4, {"UZ3"}},
        {-5, {"UZ4"}},
        {-5.5, {"IST", "IT", "I"}},
        {-6, {"UZ5"}},
        {-6.5, {"NST"}},
        {-7, {"SST"}},
        {-8, {"CCT"}},
        {-9, {"JST", "JT", "J"}},
        {-9.5, {"SAS"}},
        {-10, {"GST"}},
        {-11, {"UZ1"}},
        {-12, {"NZT", "ZT", "Z", "IDL"}},
    };
    for (const auto& [hoursWest, names] : table) {
        for (const char* name : names) {
            const std::optional<int> expected = static_cast<int>(-hoursWest * 3600);
            EXPECT_EQ(EngineZoneSecondsEast(name), expected) << name;
            EXPECT_EQ(EngineZoneSecondsEast(AsciiLower(name)), expected) << name;
        }
    }
    for (const char* local : {"LMT", "LT", "L", "LAT", "CEST", "Berlin"}) {
        EXPECT_EQ(EngineZoneSecondsEast(local), std::nullopt) << local;
    }
}

DateTime At(int year, int month, int day) {
    DateTime date = 0;
    TryEncodeDate(year, month, day, date);
    return date;
}

TEST(ResolveWhen, PlacesEachKindOnTheZonesClock) {
    const testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    const long long now = WallClockSeconds({2024, 7, 1, 12, 0}); // 12:00 UTC
    struct Case {
        const char* name;
        const char* when;
        const char* zone;
        bool daylight;
        DateTime date;
        int minuteOfDay;
        int secondsEast;
    };
    const Case cases[] = {
        {"local, number", "2024-03-20T22:06", "6", false, At(2024, 3, 20), 22 * 60 + 6, -21600},
        {"local, number, daylight", "2024-03-20T22:06", "6", true, At(2024, 3, 20), 22 * 60 + 6,
         -18000},
        {"local, name in summer", "2024-07-04T09:00", "america/chicago", false, At(2024, 7, 4),
         9 * 60, -18000},
        {"instant into a name", "2024-03-21T04:06Z", "America/Chicago", false, At(2024, 3, 20),
         23 * 60 + 6, -18000},
        {"instant with an offset", "2024-03-20T22:06-06:00", "Asia/Kolkata", false, At(2024, 3, 21),
         9 * 60 + 36, 19800},
        {"instant into a number east", "2024-12-31T23:30Z", "-1", false, At(2025, 1, 1), 30, 3600},
        {"now", "", "America/Chicago", false, At(2024, 7, 1), 7 * 60, -18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedMoment moment =
            ResolveWhen(ParseWhen(c.when), c.zone, c.daylight, &rules, now);
        EXPECT_EQ(moment.Date, c.date);
        EXPECT_EQ(static_cast<int>(moment.Time * 1440 + 0.5), c.minuteOfDay);
        EXPECT_EQ(moment.SecondsEast, c.secondsEast);
    }
    EXPECT_EQ(ResolveWhen(ParseWhen("2024-03-21T04:06Z"), "6", false, &rules, now).UtcSeconds,
              WallClockSeconds({2024, 3, 21, 4, 6}));
    EXPECT_THROW(ResolveWhen(ParseWhen(""), "Mars/Olympus", false, &rules, now), Error);
    EXPECT_THROW(ResolveWhen(ParseWhen(""), "6 hours", false, &rules, now), Error);
}

// A zone text only the engine can read keeps a local request's wall clock for
// the engine to place; its offset is unknown, so an instant or now, which
// need it, are refused.
TEST(ResolveWhen, ZonesOnlyTheEngineReadsKeepTheWallClock) {
    const testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    const long long now = WallClockSeconds({2024, 7, 1, 12, 0});
    for (const char* zone : {"LMT", "LAT", "H6Q"}) {
        const ResolvedMoment moment =
            ResolveWhen(ParseWhen("2024-03-20T22:06"), zone, false, &rules, now);
        EXPECT_FALSE(moment.OffsetKnown) << zone;
        EXPECT_EQ(moment.Date, At(2024, 3, 20)) << zone;
        EXPECT_EQ(static_cast<int>(moment.Time * 1440 + 0.5), 22 * 60 + 6) << zone;
        EXPECT_THROW(ResolveWhen(ParseWhen(""), zone, false, &rules, now), Error) << zone;
        EXPECT_THROW(ResolveWhen(ParseWhen("2024-03-21T04:06Z"), zone, false, &rules, now), Error)
            << zone;
    }
    EXPECT_TRUE(ResolveWhen(ParseWhen("2024-03-20T22:06"), "6", false, &rules, now).OffsetKnown);
}

// The engine's zone names are fixed offsets with the Daylight Time option, as
// the engine reads them: CET in July is UTC+1, or UTC+2 with Daylight Time,
// never the tz database's Central European rules.
TEST(ResolveWhen, EngineZoneNamesAreKnownOffsetsWithTheDaylightOption) {
    const testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    const long long now = WallClockSeconds({2024, 7, 20, 10, 0});
    const struct {
        const char* zone;
        bool daylight;
        int secondsEast;
    } cases[] = {
        {"CET", false, 3600},   {"CET", true, 7200},   {"cst", false, -21600},
        {"CDT", false, -18000}, {"CDT", true, -14400}, {"IST", false, 19800},
        {"H5W", false, -18000}, {"5E30", true, 23400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + (c.daylight ? " DT" : " ST"));
        const ResolvedMoment local =
            ResolveWhen(ParseWhen("2024-07-20T12:00"), c.zone, c.daylight, &rules, now);
        EXPECT_TRUE(local.OffsetKnown);
        EXPECT_EQ(local.SecondsEast, c.secondsEast);
        EXPECT_EQ(local.UtcSeconds, WallClockSeconds({2024, 7, 20, 12, 0}) - c.secondsEast);
        EXPECT_EQ(ResolveWhen(ParseWhen(""), c.zone, c.daylight, &rules, now).SecondsEast,
                  c.secondsEast);
    }
}

} // namespace
} // namespace nivor
