/*
 * Checks ReadZoneClock, which takes one fixed UTC instant and shows it on the clock of the Options
 * zone. Zone names are looked up in fake rules whatever their case, number zones count hours west,
 * and the Daylight option moves a number zone's clock one hour later. The date follows the zone's
 * own day, and in these cases OtherZone is empty only where the zone matches the computer's by
 * name or offset. Zones the rules cannot read, and any name given no rules, raise Error.
 */
#include "calc/zone_clock.h"

#include "platform/error.h"
#include "testing/fake_zone_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nivor {
namespace {

// 2024-12-16 18:45:30 UTC; New York is at -5 hours then.
constexpr long long kEvening = 1734374730;

// One row: the Options zone and Daylight choice, the computer's zone, the expected clock reading
// on the zone's clock and the expected OtherZone text.
struct ClockCase {
    const char* name;
    const char* zone;
    bool daylight; // else standard time
    ComputerZone computer;
    int hour, minute, second; // on the zone's clock
    const char* otherZone;
};

TEST(ReadZoneClock, ShowsTheInstantOnTheClockOfTheZoneInUse) {
    testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    // New York at a fixed -5 hours and UTC are added because the cases below look them up by name.
    rules.Add("America/New_York", -5 * 3600);
    rules.Add("UTC", 0);
    const ClockCase cases[] = {
        // The case of a UTC computer with the Options zone New York: 1:45 PM,
        // not the computer's 6:45 PM.
        {"New York on a UTC computer", "America/New_York", 0, {"UTC", 0}, 13, 45, 30,
         "America/New_York"},
        {"a name spelled otherwise", "america/new_york", 0, {"UTC", 0}, 13, 45, 30,
         "America/New_York"},
        {"the computer's own zone", "America/New_York", 0, {"America/New_York", -18000}, 13, 45,
         30, ""},
        {"a name the computer spells otherwise", "America/New_York", 0,
         {"america/NEW_york", -18000}, 13, 45, 30, ""},
        {"Kolkata, half an hour", "Asia/Kolkata", 0, {"UTC", 0}, 0, 15, 30, "Asia/Kolkata"},
        {"number zone, other offset", "6", 0, {"UTC", 0}, 12, 45, 30, "zone 6"},
        {"number zone with daylight time", "6", 1, {"UTC", 0}, 13, 45, 30, "zone 6"},
        {"number zone at the computer's offset", "5", 0, {"America/New_York", -18000}, 13, 45, 30,
         ""},
        {"zone 0 on a UTC computer", "0", 0, {"UTC", 0}, 18, 45, 30, ""},
        {"UTC by name", "UTC", 0, {"UTC", 0}, 18, 45, 30, ""},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        OptionValues options;
        options.Zone = c.zone;
        options.DaylightTime = c.daylight ? DaylightTime::Daylight : DaylightTime::Standard;
        const ZoneClockReading reading = ReadZoneClock(options, &rules, kEvening, c.computer);
        // Time is the fraction of the day, so rounding to whole seconds keeps float error out of
        // the comparison: 13:45:30 is 49530.
        const double seconds = std::round(reading.Moment.Time * 86400);
        EXPECT_EQ(seconds, c.hour * 3600 + c.minute * 60 + c.second);
        EXPECT_EQ(reading.OtherZone, c.otherZone);
        // The instant itself passes through unchanged, whatever the zone.
        EXPECT_EQ(reading.Moment.UtcSeconds, kEvening);
    }
}

// kEvening is 18:45:30 UTC on 16 December, which is 00:15:30 on 17 December at +5:30, so the date
// moves on a day.
TEST(ReadZoneClock, TheDateIsTheZonesDate) {
    testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    OptionValues options;
    options.Zone = "Asia/Kolkata"; // 00:15 on 17 December there
    const ZoneClockReading reading = ReadZoneClock(options, &rules, kEvening, {"UTC", 0});
    EXPECT_EQ(reading.Moment.Date, 45643); // 17 December 2024
}

TEST(ReadZoneClock, RefusesZonesItCannotRead) {
    testing::FakeZoneRules rules;
    OptionValues options;
    // "6x" is neither a number nor a known name, "" is neither, and with an empty rule set even a
    // real-looking name is unknown.
    for (const char* zone : {"Europe/Atlantis", "6x", ""}) {
        SCOPED_TRACE(zone);
        options.Zone = zone;
        EXPECT_THROW(ReadZoneClock(options, &rules, kEvening, {}), Error);
    }
    options.Zone = "America/New_York";
    // Unlike ResolveZone, which passes a name on when it has no rules, the clock refuses a name
    // with no rules at all.
    EXPECT_THROW(ReadZoneClock(options, nullptr, kEvening, {}), Error);
}

} // namespace
} // namespace nivor
