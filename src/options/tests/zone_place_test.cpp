// A zone's principal place from the tz database's tables, and the defaults of
// a start without a stored place or zone.
#include "options/zone_place.h"

#include "options/settings_file.h"
#include "settings_test_files.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(PlaceFromTableCoordinatesTest, ReadsBothForms) {
    const struct {
        const char* coordinates;
        const char* lon;
        const char* lat;
    } cases[] = {
        {"+415100-0873900", "87W39", "41N51"},
        {"+5230+01322", "13E22", "52N30"},
        {"-3133+15905", "159E05", "31S33"},
        {"-0054-17010", "170W10", "0S54"},
    };
    for (const auto& c : cases) {
        const auto place = PlaceFromTableCoordinates(c.coordinates);
        ASSERT_TRUE(place) << c.coordinates;
        EXPECT_EQ(place->Long, c.lon) << c.coordinates;
        EXPECT_EQ(place->Lat, c.lat) << c.coordinates;
    }
    for (const char* bad : {"", "+4151", "+4151-087", "x4151-08739", "+41a1-08739"}) {
        EXPECT_FALSE(PlaceFromTableCoordinates(bad)) << bad;
    }
}

TEST(PrincipalPlaceOfZoneTest, PrefersZone1970AndFallsBackToZoneTab) {
    TempFolder folder;
    WriteBytes(folder.File("zone.tab"), "# comment\nUS\t+404251-0740023\tAmerica/New_York\t"
                                        "Eastern\nUS\t+415100-0873900\tAmerica/Chicago\n");
    EXPECT_EQ(PrincipalPlaceOfZone("America/Chicago", folder.Path().string())->Lat, "41N51");
    EXPECT_FALSE(PrincipalPlaceOfZone("Europe/Berlin", folder.Path().string()));

    WriteBytes(folder.File("zone1970.tab"), "DE,DK\t+5230+01322\tEurope/Berlin\tmost\n");
    EXPECT_EQ(PrincipalPlaceOfZone("Europe/Berlin", folder.Path().string())->Long, "13E22");
    EXPECT_FALSE(PrincipalPlaceOfZone("America/Chicago", folder.Path().string()));

    const PlaceDefaults unlisted = PlaceDefaultsForZone("Etc/UTC", folder.Path().string());
    EXPECT_EQ(unlisted.Zone, "Etc/UTC");
    // A zone without a city starts at Greenwich, not at a place on another
    // continent with this zone's clock.
    EXPECT_EQ(unlisted.Long, "0W00");
    EXPECT_EQ(unlisted.Lat, "51N29");
}

// The defaults fill only the keys the file does not hold.
TEST(PlaceDefaultsTest, StoredValuesWin) {
    TempFolder folder;
    SettingsFile settings(folder.File("Nivor.ini"));
    settings.SetPlaceDefaults({"Europe/Berlin", "13E22", "52N30"});
    OptionValues values;
    settings.LoadOptionValues(values);
    EXPECT_EQ(values.Zone, "Europe/Berlin");
    EXPECT_EQ(values.Long, "13E22");
    EXPECT_EQ(values.Lat, "52N30");

    WriteBytes(folder.File("Nivor.ini"), "[nivor]\r\nTime Zone=6\r\nLongitude=93W21\r\n");
    settings.LoadOptionValues(values);
    EXPECT_EQ(values.Zone, "6");
    EXPECT_EQ(values.Long, "93W21");
    EXPECT_EQ(values.Lat, "52N30");
}

} // namespace
} // namespace nivor

namespace nivor {
namespace {

TEST(ZoneCitiesTest, EveryZoneOfTheTableIsACityWithItsPlace) {
    TempFolder folder;
    WriteBytes(folder.File("zone1970.tab"),
               "# comment\nDE,DK\t+5230+01322\tEurope/Berlin\tmost\n"
               "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n"
               "XX\tbad\tNowhere/Else\n");
    const std::vector<ZoneCity> cities = ZoneCities(folder.Path().string());
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0].City, "Berlin");
    EXPECT_EQ(cities[0].Zone, "Europe/Berlin");
    EXPECT_EQ(cities[0].Place.Long, "13E22");
    EXPECT_EQ(cities[1].City, "New York");
    EXPECT_EQ(cities[1].Place.Lat, "40N42");
    EXPECT_TRUE(ZoneCities(folder.File("missing")).empty());
}

TEST(PlaceLabelTest, NamesTheCityWhenThePlaceIsTheZones) {
    TempFolder folder;
    WriteBytes(folder.File("zone1970.tab"), "DE,DK\t+5230+01322\tEurope/Berlin\tmost\n");
    const std::string path = folder.Path().string();
    EXPECT_EQ(PlaceLabel("Europe/Berlin", "13E22", "52N30", path),
              "Berlin \xB7 Europe/Berlin \xB7 13E22 52N30");
    EXPECT_EQ(PlaceLabel("Europe/Berlin", "13E20", "52N31", path),
              "Europe/Berlin \xB7 13E20 52N31");
    EXPECT_EQ(PlaceLabel("6", "93W21", "45N05", path), "zone 6 \xB7 93W21 45N05");
    EXPECT_EQ(CityOfZoneName("America/Argentina/Buenos_Aires"), "Buenos Aires");
    EXPECT_EQ(CityOfZoneName("-5:30"), "");
}

} // namespace
} // namespace nivor
