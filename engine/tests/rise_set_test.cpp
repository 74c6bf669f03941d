#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <swephexp.h>

#include "chart.h"
#include "civil_date.h"
#include "listings.h"
#include "rise_set.h"

using namespace nivor::engine;

namespace {

std::string sourceDir() {
    const char* dir = std::getenv("NIVOR_SOURCE_DIR");
    return dir ? std::string(dir) + "/engine" : std::string(NIVOR_ENGINE_SOURCE_DIR);
}

struct Table {
    Body body = Body::Sun;
    int year = 0;
    double longitude = 0;
    double latitude = 0;
    std::vector<std::string> rows;
};

std::vector<Table> loadUsnoTables() {
    std::ifstream in(sourceDir() + "/tests/data/usno_riseset.txt");
    std::vector<Table> tables;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("table ", 0) == 0) {
            std::istringstream fields(line.substr(6));
            std::string body;
            Table t;
            fields >> body >> t.year >> t.longitude >> t.latitude;
            t.body = body == "Sun" ? Body::Sun : Body::Moon;
            tables.push_back(t);
        } else if (!tables.empty()) {
            tables.back().rows.push_back(line);
        }
    }
    return tables;
}

// Minutes after 0h UT, or -1 for a blank field.
int field(const std::string& row, std::size_t column) {
    if (row.size() < column + 4 || row[column] == ' ')
        return -1;
    int hhmm = std::stoi(row.substr(column, 4));
    return hhmm / 100 * 60 + hhmm % 100;
}

// Published sunrise, sunset, moonrise and moonset times at three latitudes
// each (USNO, see data/usno_riseset.txt) agree within one minute; where the
// table has no event, the engine has none either.
TEST(RiseSetTest, AgreesWithUsnoTablesWithinOneMinute) {
    auto tables = loadUsnoTables();
    ASSERT_EQ(tables.size(), 6u);
    int compared = 0;
    for (const Table& t : tables) {
        ASSERT_EQ(t.rows.size(), 4u);
        double first = julianDayAtMidnight({t.year, 1, 1});
        Ephemeris ephemeris(first - 1, first + 367, false);
        for (const std::string& row : t.rows) {
            int day = std::stoi(row.substr(0, 2));
            for (int month = 1; month <= 12; ++month) {
                double dayStart = julianDayAtMidnight({t.year, month, day});
                auto events =
                    findRiseSetEvents(ephemeris, t.body, dayStart, t.longitude, t.latitude);
                for (EventKind kind : {EventKind::Rise, EventKind::Set}) {
                    std::size_t column = 4 + 11 * static_cast<std::size_t>(month - 1) +
                                         (kind == EventKind::Set ? 5 : 0);
                    int published = field(row, column);
                    std::vector<double> found;
                    for (const RiseSetEvent& e : events)
                        if (e.kind == kind)
                            found.push_back((e.ut - dayStart) * 1440.0);
                    std::string where = std::string(bodyInfo(t.body).name) + " " + eventWord(kind) +
                                        " " + std::to_string(t.year) + "-" + std::to_string(month) +
                                        "-" + std::to_string(day) + " at " +
                                        std::to_string(t.latitude);
                    if (published < 0) {
                        // An event within a minute of midnight may fall either side.
                        for (double minutes : found)
                            EXPECT_TRUE(minutes < 1 || minutes > 1439) << where << ": " << minutes;
                        continue;
                    }
                    ASSERT_EQ(found.size(), 1u) << where;
                    EXPECT_NEAR(found[0], published, 1.0) << where;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 270);
}

TEST(RiseSetTest, PolarDayHasCulminationsButNoRiseOrSet) {
    double dayStart = julianDayAtMidnight({2019, 6, 21});
    Ephemeris ephemeris(dayStart - 1, dayStart + 2, false);
    auto events = findRiseSetEvents(ephemeris, Body::Sun, dayStart, 15.0, 80.0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::Zenith);
    EXPECT_NEAR(events[0].angle, 90 - 80 + 23.44, 0.05); // noon altitude
    EXPECT_EQ(events[1].kind, EventKind::Nadir);
    EXPECT_NEAR(events[1].angle, 80 + 23.44 - 90, 0.05); // midnight Sun above the horizon
}

// Minutes after dayStart at which the Sun's upper limb, with 34' of
// refraction, crosses the horizon as a minute-by-minute scan sees it: the
// library's own topocentric position, horizon transformation and apparent
// diameter, nothing of the engine. Each value is the minute that ends with the
// Sun on the other side (the crossing lies in the minute before it); positive
// for a rise, negative for a set.
std::vector<int> scannedCrossings(double dayStart, double longitude, double latitude) {
    double place[3] = {longitude, latitude, 0};
    swe_set_topo(longitude, latitude, 0);
    auto above = [&](int minute) {
        double t = dayStart + minute / 1440.0;
        double x[6] = {}, horizon[3] = {}, pheno[20] = {};
        char error[AS_MAXCH] = "";
        swe_calc_ut(t, SE_SUN, SEFLG_SWIEPH | SEFLG_TOPOCTR, x, error);
        swe_azalt(t, SE_ECL2HOR, place, 0, 0, x, horizon);
        swe_pheno_ut(t, SE_SUN, SEFLG_SWIEPH | SEFLG_TOPOCTR, pheno, error);
        return horizon[1] + 34.0 / 60.0 + pheno[3] / 2 > 0;
    };
    std::vector<int> crossings;
    bool before = above(0);
    for (int minute = 1; minute <= 1440; ++minute) {
        bool now = above(minute);
        if (now != before)
            crossings.push_back(now ? minute : -minute);
        before = now;
    }
    return crossings;
}

// Near the polar circles the Sun can dip below the horizon, or show above
// it, for a few minutes around a culmination, between two half-hour steps.
// Times are local clock times on the day at the place; the expected ones come
// from an independent ephemeris.
TEST(RiseSetTest, FindsBothCrossingsOfABriefDip) {
    struct Case {
        CivilDate date;
        double zoneEast; // hours
        double longitude;
        double latitude;
        int set;  // minutes after local midnight
        int rise; // minutes after local midnight
    };
    const Case cases[] = {
        {{2024, 7, 26}, 1, 20, 70, 23 * 60 + 37, 23 * 60 + 57},
        {{2031, 12, 14}, 7, 100, -66, 9, 19},
    };
    for (const Case& c : cases) {
        double dayStart = julianDayAtMidnight(c.date) - c.zoneEast / 24.0;
        Ephemeris ephemeris(dayStart - 1, dayStart + 2, false);
        std::vector<double> sets, rises;
        for (const RiseSetEvent& e :
             findRiseSetEvents(ephemeris, Body::Sun, dayStart, c.longitude, c.latitude)) {
            double minutes = (e.ut - dayStart) * 1440.0;
            if (e.kind == EventKind::Set)
                sets.push_back(minutes);
            if (e.kind == EventKind::Rise)
                rises.push_back(minutes);
        }
        std::string where = std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                            std::to_string(c.date.day);
        ASSERT_EQ(sets.size(), 1u) << where;
        ASSERT_EQ(rises.size(), 1u) << where;
        EXPECT_NEAR(sets[0], c.set, 1.0) << where;
        EXPECT_NEAR(rises[0], c.rise, 1.0) << where;

        auto scanned = scannedCrossings(dayStart, c.longitude, c.latitude);
        ASSERT_EQ(scanned.size(), 2u) << where;
        EXPECT_NEAR(sets[0], -scanned[0] - 0.5, 1.0) << where;
        EXPECT_NEAR(rises[0], scanned[1] - 0.5, 1.0) << where;
    }
}

// The reader of the listing takes the date from columns 7 to 16, the time
// from 18 to 24, and picks Sun lines by their first " Sun" at column 29 and
// Moon lines by their first " Moon" at column 28.
TEST(RiseSetTest, ListingLinesKeepTheirColumns) {
    for (bool dayFirst : {false, true}) {
        ChartRequest request;
        request.moment.date = {2024, 5, 19}; // a Sunday
        request.moment.secondsOfDay = 15 * 3600 + 7 * 60;
        request.moment.zoneHours = 6;
        request.moment.daylight = true;
        request.moment.longitude = -(93 + 21 / 60.0);
        request.moment.latitude = 45 + 5 / 60.0;
        request.dayFirst = dayFirst;
        request.extras.fill(true);
        request.listings = {Listing::RiseSet};
        Ephemeris ephemeris(firstUtNeeded(request), lastUtNeeded(request), false);
        ChartData chart = computeChart(request, ephemeris, false);
        std::istringstream text(riseSetListing(chart, ephemeris));
        std::string line;
        int sunLines = 0, moonLines = 0, eventLines = 0, previous = -1;
        while (std::getline(text, line)) {
            bool isSun = line.find(" Sun") == 28;
            bool isMoon = line.find(" Moon") == 27;
            bool isEvent = false;
            for (const char* word : {" rises at ", " zeniths at ", " sets at ", " nadirs at "})
                isEvent = isEvent || line.find(word) != std::string::npos;
            if (!isEvent) {
                EXPECT_FALSE(isSun || isMoon) << line;
                continue;
            }
            ++eventLines;
            EXPECT_EQ(line.substr(0, 6), "Sun   ") << line;
            EXPECT_EQ(line.substr(6, 10), dayFirst ? "19-05-2024" : " 5/19/2024") << line;
            EXPECT_EQ(line[16], ' ');
            std::string time = line.substr(17, 7);
            ASSERT_TRUE(time.ends_with("am") || time.ends_with("pm")) << line;
            int hour = std::stoi(time.substr(0, 2)) % 12 + (time.ends_with("pm") ? 12 : 0);
            int minute = hour * 60 + std::stoi(time.substr(3, 2));
            EXPECT_GE(minute, previous) << "sorted by time: " << line;
            previous = minute;
            EXPECT_EQ(line[24], ' ');
            std::string name = line.substr(25, 7);
            if (name == "    Sun") {
                EXPECT_TRUE(isSun) << line;
                ++sunLines;
            } else if (name == "   Moon") {
                EXPECT_TRUE(isMoon) << line;
                ++moonLines;
            } else {
                EXPECT_FALSE(isSun || isMoon) << line;
            }
        }
        // Minneapolis in May: the Sun and the Moon each rise, culminate and
        // set within the day.
        EXPECT_EQ(sunLines, 4);
        EXPECT_GE(moonLines, 3);
        EXPECT_GT(eventLines, 50);
    }
}

} // namespace
