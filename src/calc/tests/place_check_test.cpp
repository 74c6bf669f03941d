/*
 * Tests the place checks. ReadLongitude and ReadLatitude turn degree-and-minute, colon and decimal
 * texts into signed degrees, or into nothing. CheckPlaceTexts turns an unreadable longitude or
 * latitude into an Error that names the field and the forms it takes. FarFromZoneWarning compares
 * a read longitude with the longitude its zone keeps time by. The zone rules come from a fake
 * table with one added zone, so the warning test does not depend on the system's zone data.
 */
#include "calc/place_check.h"

#include "platform/error.h"
#include "testing/fake_zone_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nivor {
namespace {

TEST(ReadPlace, ReadsTheFormsTheEngineReads) {
    struct Case {
        const char* text;
        bool longitude;
        std::optional<double> degrees; // east or north positive
    };
    // Each row gives a text, which reader takes it and the degrees expected, east and north
    // positive. std::nullopt means the reader must refuse the text, as for a minute of 60, a
    // longitude past 180, a leading minus or the other axis's letter. A plain number with no
    // letter reads as west.
    const Case cases[] = {
        {"13E22", true, 13 + 22 / 60.0},   {"93W21", true, -(93 + 21 / 60.0)},
        {"13:22E", true, 13 + 22 / 60.0},  {"13.37e", true, 13.37},
        {"0W00", true, 0.0},               {"93.35", true, -93.35}, // plain: west
        {" 13E22 ", true, 13 + 22 / 60.0}, {"13:22:30E", true, 13 + 22.5 / 60.0},
        {"13X22", true, std::nullopt},     {"", true, std::nullopt},
        {"181E00", true, std::nullopt},    {"13E60", true, std::nullopt},
        {"-13E22", true, std::nullopt},    {"13N22", true, std::nullopt},
        {"52N30", false, 52.5},            {"33S52", false, -(33 + 52 / 60.0)},
        {"52.5N", false, 52.5},            {"91N00", false, std::nullopt},
        {"52E30", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> read = c.longitude ? ReadLongitude(c.text) : ReadLatitude(c.text);
        ASSERT_EQ(read.has_value(), c.degrees.has_value());
        if (read) {
            // Minutes become sixtieths of a degree, so the doubles are compared with a tolerance
            // rather than exactly.
            EXPECT_NEAR(*read, *c.degrees, 1e-9);
        }
    }
}

TEST(CheckPlaceTexts, NamesTheFieldAndTheFormsItTakes) {
    OptionValues options;
    options.Longitude = "13X22";
    options.Latitude = "52N30";
    try {
        CheckPlaceTexts(options);
        // FAIL() only runs if CheckPlaceTexts returns, so a missing error fails the test instead
        // of passing silently.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "Longitude '13X22' is not a longitude: write 13E22, 13:22E or 13.37E");
    }
    // Once the longitude reads, the latitude is checked too, so a bad latitude alone raises its
    // own message.
    options.Longitude = "13E22";
    options.Latitude = "north";
    try {
        CheckPlaceTexts(options);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "Latitude 'north' is not a latitude: write 52N30, 52:30N or 52.5N");
    }
    options.Latitude = "52N30";
    EXPECT_NO_THROW(CheckPlaceTexts(options));
}

TEST(FarFromZoneWarning, WarnsBeyondThirtyDegreesOfTheZonesLongitude) {
    testing::FakeZoneRules rules = testing::FakeZoneRules::Chicago2024AndKolkata();
    rules.Add("Europe/Berlin", 3600, {{{2024, 3, 31, 1, 0}, 7200}, {{2024, 10, 27, 1, 0}, 3600}});
    constexpr long long kSummer = 1718960000; // June 2024: Chicago and Berlin on daylight time
    struct Case {
        const char* name;
        const char* longitude;
        const char* zone;
        bool warned;
    };
    // Zone "6" keeps time by 90W, so 119W59 is 29°59' off and not warned, while 139E45 is far
    // beyond thirty degrees. 179W00 at zone "-12" is counted across the date line and is not
    // warned.
    const Case cases[] = {
        {"Berlin in Chicago's zone", "13E22", "America/Chicago", true},
        {"Chicago in its zone", "87W39", "America/Chicago", false},
        {"Berlin in its zone, daylight time", "13E22", "Europe/Berlin", false},
        {"Greenwich at zone 0", "0W00", "0", false},
        {"Minneapolis at zone 6", "93W21", "6", false},
        {"Tokyo at zone 6", "139E45", "6", true},
        {"just inside", "119W59", "6", false},
        {"beyond the date line", "179W00", "-12", false},
        {"unreadable longitude", "13X22", "America/Chicago", false},
        {"unknown zone", "13E22", "Europe/Atlantis", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptionValues options;
        options.Longitude = c.longitude;
        options.Zone = c.zone;
        // An empty text means no warning. That is also the answer when the longitude cannot be
        // read or the zone is unknown, as the last two rows show.
        EXPECT_EQ(!FarFromZoneWarning(options, &rules, kSummer).empty(), c.warned);
    }
    OptionValues berlin;
    berlin.Longitude = "13E22";
    berlin.Zone = "America/Chicago";
    EXPECT_EQ(FarFromZoneWarning(berlin, &rules, kSummer),
              "13E22 is far from the zone America/Chicago (90W00 keeps its time): check the place "
              "and the zone, or sunrise and sunset will look wrong");
}

} // namespace
} // namespace nivor
