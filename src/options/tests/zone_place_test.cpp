// A zone's principal place from the tz database's tables, and the defaults of
// a start without a stored place or zone.
#include "options/zone_place.h"

#include "options/settings_file.h"
#include "settings_test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nivor {
namespace {

using testing::ReadBytes;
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
        EXPECT_EQ(place->Longitude, c.lon) << c.coordinates;
        EXPECT_EQ(place->Latitude, c.lat) << c.coordinates;
    }
    for (const char* bad : {"", "+4151", "+4151-087", "x4151-08739", "+41a1-08739"}) {
        EXPECT_FALSE(PlaceFromTableCoordinates(bad)) << bad;
    }
}

TEST(PrincipalPlaceOfZoneTest, PrefersZone1970AndFallsBackToZoneTab) {
    TempFolder folder;
    WriteBytes(folder.File("zone.tab"), "# comment\nUS\t+404251-0740023\tAmerica/New_York\t"
                                        "Eastern\nUS\t+415100-0873900\tAmerica/Chicago\n");
    EXPECT_EQ(PrincipalPlaceOfZone("America/Chicago", folder.Path().string())->Latitude, "41N51");
    EXPECT_FALSE(PrincipalPlaceOfZone("Europe/Berlin", folder.Path().string()));

    WriteBytes(folder.File("zone1970.tab"), "DE,DK\t+5230+01322\tEurope/Berlin\tmost\n");
    EXPECT_EQ(PrincipalPlaceOfZone("Europe/Berlin", folder.Path().string())->Longitude, "13E22");
    EXPECT_FALSE(PrincipalPlaceOfZone("America/Chicago", folder.Path().string()));

    const PlaceDefaults unlisted = PlaceDefaultsForZone("Etc/UTC", folder.Path().string());
    EXPECT_EQ(unlisted.Zone, "Etc/UTC");
    // A zone without a city starts at Greenwich, not at a place on another
    // continent with this zone's clock.
    EXPECT_EQ(unlisted.Longitude, "0W00");
    EXPECT_EQ(unlisted.Latitude, "51N29");
}

// The machine's zone and place serve only a start without any settings file.
// A file that exists but lacks place keys (they are written only by "Save
// lat/long") keeps the defaults it always had, so an existing installation
// computes as before.
TEST(PlaceDefaultsTest, OnlyAStartWithoutAnyFileTakesTheMachinesPlace) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* zone;
        const char* longitude;
        const char* latitude;
    };
    const Case cases[] = {
        {"no settings file", std::nullopt, "Europe/Berlin", "13E22", "52N30"},
        {"the 13 option keys only",
         "[nivor]\r\nDateFormat=1\r\nTimeFormat=0\r\nLines=1\r\nFormat=1\r\nTime=0\r\n"
         "Aspect=1\r\nZodiac=0\r\nHouse System=0\r\nBasic=0\r\nClear=1\r\n"
         "Wheel Chart=0\r\nAspect Charts=0\r\nHints=1\r\n",
         "6", "93W21", "45N05"},
        {"an empty file", "", "6", "93W21", "45N05"},
        {"window keys only", "[nivor]\r\nTop=10\r\n", "6", "93W21", "45N05"},
        {"some place keys", "[nivor]\r\nTime Zone=5\r\nLongitude=87W39\r\n", "5", "87W39", "45N05"},
        {"all place keys",
         "[nivor]\r\nTime Zone=America/Chicago\r\nLongitude=87W39\r\n"
         "Latitude=41N51\r\n",
         "America/Chicago", "87W39", "41N51"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.file) {
            WriteBytes(folder.File("Nivor.ini"), *c.file);
        }
        SettingsFile settings(folder.File("Nivor.ini"));
        settings.SetPlaceDefaults({"Europe/Berlin", "13E22", "52N30"});
        OptionValues values;
        settings.LoadOptionValues(values);
        EXPECT_EQ(values.Zone, c.zone) << c.name;
        EXPECT_EQ(values.Longitude, c.longitude) << c.name;
        EXPECT_EQ(values.Latitude, c.latitude) << c.name;
    }
}

// After a start without a file, the first save writes the machine's place
// with its own keys, so the next start (which finds a file) shows the same
// place; a place typed but not saved is not written.
TEST(PlaceDefaultsTest, FirstSaveAfterAFreshStartKeepsTheMachinesPlace) {
    for (const bool windowFirst : {false, true}) {
        TempFolder folder;
        SettingsFile settings(folder.File("Nivor.ini"));
        settings.SetPlaceDefaults({"Europe/Berlin", "13E22", "52N30"});
        OptionValues values;
        settings.LoadOptionValues(values);
        values.Longitude = "0E10";
        if (windowFirst) {
            settings.SaveMainWindowSettings(MainWindowSettings());
        } else {
            settings.SaveOptionValues(values);
        }
        SettingsFile next(folder.File("Nivor.ini"));
        next.SetPlaceDefaults({"Asia/Kolkata", "88E22", "22N32"});
        OptionValues again;
        next.LoadOptionValues(again);
        EXPECT_EQ(again.Zone, "Europe/Berlin") << windowFirst;
        EXPECT_EQ(again.Longitude, "13E22") << windowFirst;
        EXPECT_EQ(again.Latitude, "52N30") << windowFirst;
    }
    // With the fixed defaults nothing beyond the saved group is written.
    TempFolder folder;
    SettingsFile settings(folder.File("Nivor.ini"));
    OptionValues values;
    settings.LoadOptionValues(values);
    settings.SaveOptionValues(values);
    EXPECT_EQ(IniTextValue(ReadBytes(folder.File("Nivor.ini")), "nivor", "Longitude", "none"),
              "none");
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
    EXPECT_EQ(cities[0].Place.Longitude, "13E22");
    EXPECT_EQ(cities[1].City, "New York");
    EXPECT_EQ(cities[1].Place.Latitude, "40N42");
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

// The short label leaves the zone name out only where the city stands for it.
TEST(PlaceLabelTest, ShortLabelDropsTheZoneNameBesideItsCity) {
    TempFolder folder;
    WriteBytes(folder.File("zone1970.tab"), "DE,DK\t+5230+01322\tEurope/Berlin\tmost\n");
    const std::string path = folder.Path().string();
    EXPECT_EQ(PlaceLabels("Europe/Berlin", "13E22", "52N30", path).Short,
              "Berlin \xB7 13E22 52N30");
    EXPECT_EQ(PlaceLabels("Europe/Berlin", "13E20", "52N31", path).Short,
              "Europe/Berlin \xB7 13E20 52N31");
    EXPECT_EQ(PlaceLabels("6", "93W21", "45N05", path).Short, "zone 6 \xB7 93W21 45N05");
}

} // namespace
} // namespace nivor
