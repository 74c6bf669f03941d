/*
 * Checks parseSwitchFile, which turns the text of an Astrolog switch file into a ChartRequest or
 * throws EngineError with a message naming the switch and the problem, and sometimes the file and
 * line. Test files are built from a shared header, moment and extras lines, then judged by the
 * request's fields: the moment, output and picture names, house system, flags, the six extras and
 * the listings. For on/off switches, "/" and "-" toggle, while "=" and "_" set one state whatever
 * came before; for R, "=" leaves a body out. errorOf turns a throw into text so that error cases
 * can be matched by substring.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_error.h"
#include "switch_file.h"

using namespace nivor::engine;

namespace {

// kMoment is 3:07 PM standard time on 21 May 2024, zone 6 (hours west), at 93°21' W and 45°05' N;
// kExtras toggles the six extra bodies in.
const std::string kHeader = "@0102  ; Astrolog chart info.\r\n";
const std::string kMoment = "/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n";
const std::string kExtras = "/R Chir\r\n/R Cere\r\n/R Pall\r\n/R Juno\r\n/R Vest\r\n/R Lili\r\n";

std::string errorOf(const std::string& text) {
    try {
        parseSwitchFile(text, "input.txt");
    } catch (const EngineError& error) {
        return error.what();
    }
    return "";
}

TEST(SwitchFileTest, FrontEndJobFilesParse) {
    // The chart job: moment, output, empty date-order line, six R lines,
    // house system, sidereal.
    auto chart = parseSwitchFile(
        kHeader + kMoment + "/os chart.txt\r\n\r\n" + kExtras + "/c 13\r\n/s\r\n", "input.txt");
    EXPECT_EQ(chart.moment.date.year, 2024);
    EXPECT_EQ(chart.moment.date.month, 5);
    EXPECT_EQ(chart.moment.date.day, 21);
    // 3:07PM gives 15 * 3600 + 7 * 60 = 54420 seconds.
    EXPECT_EQ(chart.moment.secondsOfDay, 15 * 3600 + 7 * 60);
    EXPECT_FALSE(chart.moment.daylight);
    // The zone is stored as written, in hours west. Longitude is east-positive, so 93W21 becomes
    // -(93 + 21/60) = -93.35, and 45N05 becomes about 45.083.
    EXPECT_DOUBLE_EQ(chart.moment.zoneHours, 6);
    EXPECT_DOUBLE_EQ(chart.moment.longitude, -(93 + 21 / 60.0));
    EXPECT_DOUBLE_EQ(chart.moment.latitude, 45 + 5 / 60.0);
    EXPECT_EQ(chart.outputFile, "chart.txt");
    EXPECT_EQ(chart.houseSystem, 13);
    EXPECT_TRUE(chart.sidereal);
    EXPECT_FALSE(chart.dayFirst);
    for (bool on : chart.extras)
        EXPECT_TRUE(on);
    EXPECT_TRUE(chart.listings.empty());

    auto wheel = parseSwitchFile(kHeader + kMoment + "/os wheel.txt\r\n-Yd\r\n" + kExtras +
                                     "/XM0\r\n/Xo chart.wmf\r\n/c 0\r\n/w 10\r\n",
                                 "input.txt");
    // -Yd toggles day-first order on, /XM0 with /Xo selects a metafile picture, and /w 10 adds the
    // text wheel with 10 rows.
    EXPECT_TRUE(wheel.dayFirst);
    EXPECT_TRUE(wheel.metafile);
    EXPECT_EQ(wheel.pictureFile, "chart.wmf");
    EXPECT_EQ(wheel.wheelRows, 10);
    EXPECT_EQ(wheel.listings, std::vector<Listing>{Listing::TextWheel});

    auto aspects =
        parseSwitchFile(kHeader + kMoment + "/os aspects.txt\r\n\r\n/c 5\r\n/a0\r\n/g0\r\n/j0\r\n" +
                            kExtras + "/Z\r\n",
                        "input.txt");
    // Each of /a0, /g0, /j0 and /Z adds one listing.
    EXPECT_EQ(aspects.listings, (std::vector<Listing>{Listing::AspectList, Listing::AspectGrid,
                                                      Listing::Influence, Listing::Horizon}));

    // Rise and set, with LF line ends and a DT moment east of Greenwich.
    auto riseSet =
        parseSwitchFile("@0102\n/qb 12 25 1997 11:50PM DT 1E 0E07 51N30\n/os risesetn.txt\n" +
                            std::string("/R Chir /R Cere\n/Zd\n-Yd\n"),
                        "input.txt");
    // "1E" is one hour east, so zoneHours is -1, and DT takes one more hour off, giving -2: 11:50
    // PM on the clock is 9:50 PM UT. Two /R switches can share a line, so Chiron and Ceres are on
    // and Pallas stays off.
    EXPECT_TRUE(riseSet.moment.daylight);
    EXPECT_DOUBLE_EQ(riseSet.moment.clockToUtHours(), -2);
    // 0E07 is seven arcminutes east of Greenwich.
    EXPECT_DOUBLE_EQ(riseSet.moment.longitude, 7 / 60.0);
    EXPECT_EQ(riseSet.listings, std::vector<Listing>{Listing::RiseSet});
    EXPECT_TRUE(riseSet.extras[0] && riseSet.extras[1] && !riseSet.extras[2]);
}

// A ";" ends the switches of its line, and a lone CR ends the line itself, so the "/R Chir" after
// it is still read as a switch.
TEST(SwitchFileTest, PrefixesCommentsAndToggles) {
    // R restricts: "=" leaves a body out, "_" shows it, "-" and "/" toggle.
    auto r = parseSwitchFile(kHeader + kMoment + "_R Chir ; a comment\r/R Chir _s =Yd\r\n" +
                                 "-R Cere Pall Juno\r\n=R Cere\r\n=R Juno _R Juno\r\n" +
                                 "-a0 -Z _a0\r\n",
                             "input.txt");
    EXPECT_FALSE(r.extras[0]); // shown, then toggled out
    EXPECT_FALSE(r.extras[1]); // toggled in, forced out
    EXPECT_TRUE(r.extras[2]);
    EXPECT_TRUE(r.extras[3]); // forced out, forced in
    // "_s" clears sidereal and "=Yd" sets day-first order, each regardless of the earlier state.
    EXPECT_FALSE(r.sidereal);
    EXPECT_TRUE(r.dayFirst);
    // "-a0" toggles the aspect list in and "_a0" clears it again, so only the horizon listing from
    // "-Z" remains.
    EXPECT_EQ(r.listings, std::vector<Listing>{Listing::Horizon});
    // A zero byte ends the text.
    EXPECT_NO_THROW(parseSwitchFile(kHeader + kMoment + std::string("\0/bogus\r\n", 9), "x"));
}

// The set forms that the switch files write, so that a result never depends on
// what an engine's own settings had already switched on: each job's file with
// them parses to the same request as with the toggles the files wrote before,
// and a set form repeated (as a settings file might have set it) stays set.
TEST(SwitchFileTest, SetFormsGiveTheRequestsOfTheToggles) {
    const std::string oldExtras = kExtras;
    // "_R" shows each body whatever was set before, where "/R" in oldExtras only toggles it.
    const std::string setExtras =
        "_R Chir\r\n_R Cere\r\n_R Pall\r\n_R Juno\r\n_R Vest\r\n_R Lili\r\n";
    struct Job {
        std::string toggles;
        std::string sets;
    };
    const Job jobs[] = {
        {"/os chart.txt\r\n-Yd\r\n" + oldExtras + "/c 12\r\n/s\r\n",
         "/os chart.txt\r\n=Yd\r\n" + setExtras + "/c 12\r\n=s\r\n"},
        {"/os wheel.txt\r\n-Yd\r\n" + oldExtras + "/XM0\r\n/Xo chart.wmf\r\n/c 0\r\n/w 10\r\n",
         "/os wheel.txt\r\n=Yd\r\n" + setExtras + "=XM0\r\n/Xo chart.wmf\r\n/c 0\r\n/w 10\r\n"},
        {"/os aspects.txt\r\n\r\n/c 5\r\n/a0\r\n/g0\r\n/j0\r\n" + oldExtras + "/Z\r\n",
         "/os aspects.txt\r\n\r\n/c 5\r\n/a0\r\n/g0\r\n/j0\r\n" + setExtras + "/Z\r\n"},
        {"/os risesetn.txt\r\n" + oldExtras + "/Zd\r\n-Yd\r\n",
         "/os risesetn.txt\r\n" + setExtras + "/Zd\r\n=Yd\r\n"},
    };
    // Compares every field except the moment, which both files share through kMoment.
    auto same = [](const ChartRequest& a, const ChartRequest& b) {
        return a.outputFile == b.outputFile && a.houseSystem == b.houseSystem &&
               a.sidereal == b.sidereal && a.dayFirst == b.dayFirst && a.extras == b.extras &&
               a.listings == b.listings && a.metafile == b.metafile &&
               a.pictureFile == b.pictureFile && a.wheelRows == b.wheelRows;
    };
    for (const Job& job : jobs) {
        auto toggled = parseSwitchFile(kHeader + kMoment + job.toggles, "input.txt");
        auto set = parseSwitchFile(kHeader + kMoment + job.sets, "input.txt");
        EXPECT_TRUE(same(toggled, set)) << job.sets;
        for (bool shown : set.extras)
            EXPECT_TRUE(shown) << job.sets;
        // Each set form given twice, as after a settings file that already
        // set it, changes nothing.
        std::string twice;
        // Rebuilds the job with each line that begins with "=" or "_" written twice: "=Yd\r\n"
        // becomes "=Yd\r\n=Yd\r\n", while "/c 12\r\n" stays single. The split relies on every line
        // of the job ending in "\n".
        for (std::size_t at = 0; at < job.sets.size();) {
            std::size_t end = job.sets.find('\n', at) + 1;
            std::string line = job.sets.substr(at, end - at);
            twice += (line[0] == '=' || line[0] == '_') ? line + line : line;
            at = end;
        }
        EXPECT_TRUE(same(set, parseSwitchFile(kHeader + kMoment + twice, "input.txt"))) << twice;
    }
}

// What a front end writes so that Astrolog's own settings file cannot change
// the listings it reads: every clear form and neutral value is accepted and
// changes nothing in the request; the set forms of the listings work.
TEST(SwitchFileTest, PinnedSettingsAreAcceptedAndChangeNothing) {
    // Clear forms and neutral values, each of which must leave the request as it would be without
    // them. "_R Sun Moo" is accepted here, although "=R Sun" is refused in the error cases below.
    const std::string pins = "_k\r\n_k0\r\n_h\r\n_sr\r\n=sz\r\n-Ys 0\r\n_YV\r\n_Yr\r\n"
                             "_Yh\r\n_YT\r\n-x 1\r\n_3\r\n_9\r\n_f\r\n:d 48\r\n"
                             "-YRZ 0 0 0 0\r\n_R Sun Moo\r\n";
    const std::string base = kHeader + kMoment + "/os chart.txt\r\n_Yd\r\n";
    // The reference request: the same file with only a house system added.
    const ChartRequest plain = parseSwitchFile(base + "/c 3\r\n", "input.txt");
    // Besides the pins, "=v" and a clear of every listing switch come before /c 3.
    const ChartRequest pinned = parseSwitchFile(
        base + pins + "=v\r\n_w\r\n_g\r\n_a\r\n_Z\r\n_Zd\r\n_j\r\n/c 3\r\n", "input.txt");
    EXPECT_EQ(pinned.houseSystem, 3);
    EXPECT_EQ(pinned.outputFile, plain.outputFile);
    EXPECT_EQ(pinned.extras, plain.extras);
    EXPECT_TRUE(pinned.listings.empty());
    // "=sz" is a value switch ("s" with the format z), not sidereal.
    EXPECT_FALSE(pinned.sidereal);
    // Any search step count is taken (the engine's search needs none).
    EXPECT_NO_THROW(parseSwitchFile(base + ":d 4\r\n", "input.txt"));

    // The listing switches in their set and clear forms, and "w" without its
    // row count.
    auto aspects =
        parseSwitchFile(base + "_v\r\n_w\r\n_Zd\r\n=a0\r\n=g0\r\n=j0\r\n=Z\r\n", "input.txt");
    // The set forms add the same four listings as the "/" forms do in the first test, even after
    // clears of listings that were never on.
    EXPECT_EQ(aspects.listings, (std::vector<Listing>{Listing::AspectList, Listing::AspectGrid,
                                                      Listing::Influence, Listing::Horizon}));
    // "=w" without a count still adds the text wheel, with 10 rows.
    auto wheel = parseSwitchFile(base + "=w\r\n", "input.txt");
    EXPECT_EQ(wheel.listings, std::vector<Listing>{Listing::TextWheel});
    EXPECT_EQ(wheel.wheelRows, 10);
    // Setting "=Zd" twice still gives one rise-and-set listing, and clearing an aspect list that
    // was never set changes nothing.
    auto riseSet = parseSwitchFile(base + "=Zd\r\n=Zd\r\n_a\r\n", "input.txt");
    EXPECT_EQ(riseSet.listings, std::vector<Listing>{Listing::RiseSet});
    // Each listing set and then cleared, "=w 5" included, leaves no listing at all.
    auto cleared = parseSwitchFile(base + "=a\r\n=g\r\n_a\r\n_g\r\n=w 5\r\n_w\r\n", "input.txt");
    EXPECT_TRUE(cleared.listings.empty());
}

// Astrolog's zone names and number forms, each as hours west of Greenwich as
// Astrolog's own table gives them (a daylight name holds its summer hour),
// and "DT" one hour ahead of whatever the zone says.
TEST(SwitchFileTest, ZonesTakeAstrologsNamesAndNumberForms) {
    // Values are in hours west, negative for east. Lowercase names and number forms such as "6",
    // "H6W", "6W", "6:00", "-5:30" and "5:30E" give the same value as the named zone on their row.
    const std::pair<double, std::vector<const char*>> table[] = {
        {10, {"HST", "HT", "H", "CAT", "AHS"}},
        {9, {"HDT", "AHD", "YST", "YT", "Y"}},
        {8, {"YDT", "PST", "PT", "P"}},
        {7, {"PDT", "PWT", "MST", "MT", "M"}},
        {6, {"MDT", "MWT", "CST", "CT", "C", "cst", "6", "H6W", "h6w", "6W", "6:00"}},
        {5, {"CDT", "CWT", "EST", "ET", "E", "H5W"}},
        {4, {"EDT", "EWT", "AST", "AT", "A"}},
        {3, {"ADT", "AWT", "BST", "BT", "B"}},
        {2, {"BDT"}},
        {1, {"WAT"}},
        {0, {"GMT", "GT", "G", "UTC", "UT", "U", "WET", "0"}},
        {-1, {"CET", "cet", "-1", "1E", "H1E"}},
        {-2, {"EET"}},
        {-4, {"UZ3"}},
        {-5, {"UZ4"}},
        {-5.5, {"IST", "IT", "I", "-5.5", "-5:30", "5E30", "5:30E"}},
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
    // Every name is tried with both ST and DT. zoneHours stays the table value, and DT takes one
    // hour off clockToUtHours, so "CST" gives 6 and 6 with ST, and 6 and 5 with DT.
    for (const auto& [hoursWest, zones] : table) {
        for (const char* zone : zones) {
            for (const char* flag : {"ST", "DT"}) {
                const auto request = parseSwitchFile(kHeader + "/qb 7 20 2024 12:00PM " + flag +
                                                         " " + zone + " 13E22 52N30\r\n",
                                                     "input.txt");
                EXPECT_DOUBLE_EQ(request.moment.zoneHours, hoursWest) << zone;
                EXPECT_DOUBLE_EQ(request.moment.clockToUtHours(),
                                 hoursWest - (std::string(flag) == "DT" ? 1 : 0))
                    << zone << " " << flag;
            }
        }
    }
}

// Each case pairs a whole file with a part of the message that must appear. The messages carry the
// accepted ranges, such as years -2999 to 3002 and house systems 0 to 13.
TEST(SwitchFileTest, ErrorsNameTheSwitchAndTheProblem) {
    const std::pair<std::string, std::string> cases[] = {
        {"/qb 5 21 2024 3:07PM ST 6 93W21 45N05\r\n", "does not start with '@'"},
        {"", "does not start with '@'"},
        {"@\r\n/os chart.txt\r\n", "no chart given"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93X21 45N05\r\n",
         "bad longitude '93X21' in -qb (input.txt, line 2)"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93W21\r\n", "missing parameter (latitude) in -qb"},
        {"@\r\n/qb 13 21 2024 3:07PM ST 6 93W21 45N05\r\n", "bad month '13'"},
        {"@\r\n/qb 2 30 2024 3:07PM ST 6 93W21 45N05\r\n", "bad day '30' for 2/2024"},
        {"@\r\n/qb 5 21 3003 3:07PM ST 6 93W21 45N05\r\n", "bad year '3003' (-2999 to 3002)"},
        {"@\r\n/qb 5 21 2024 13:07PM ST 6 93W21 45N05\r\n", "bad time '13:07PM'"},
        {"@\r\n/qb 5 21 2024 3:07PM XT 6 93W21 45N05\r\n", "bad daylight flag 'XT'"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 25 93W21 45N05\r\n", "bad time zone '25'"},
        {"@\r\n/qb 5 21 2024 3:07PM ST CEST 93W21 45N05\r\n", "bad time zone 'CEST'"},
        {"@\r\n/qb 5 21 2024 3:07PM ST LMT 93W21 45N05\r\n",
         "time zone 'LMT' is local time, which this engine does not compute"},
        {"@\r\n/qb 5 21 2024 3:07PM ST lat 93W21 45N05\r\n", "time zone 'lat' is local time"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93W60 45N05\r\n", "bad longitude '93W60'"},
        {"@\r\n/qb 5 21 2024 3:07PM ST 6 93W21 91N00\r\n", "bad latitude '91N00'"},
        {"@\r\n" + kMoment + "/c 14\r\n", "bad house system '14' (0 to 13) in -c"},
        {"@\r\n" + kMoment + "/c\r\n", "missing parameter (house system) in -c"},
        {"@\r\n" + kMoment + "/R Ceres Mars\r\n", "unknown object 'Mars'"},
        {"@\r\n" + kMoment + "/R Ceres Moon\r\n", "the Sun and the Moon cannot be restricted"},
        {"@\r\n" + kMoment + "=R Sun\r\n", "the Sun and the Moon cannot be restricted"},
        {"@\r\n" + kMoment + "=k\r\n", "not supported by this engine (only _k is accepted) in -k"},
        {"@\r\n" + kMoment + "-h\r\n", "not supported by this engine"},
        {"@\r\n" + kMoment + "=sr\r\n", "not supported by this engine"},
        {"@\r\n" + kMoment + "-Ys 10\r\n", "only the value 0 is accepted"},
        {"@\r\n" + kMoment + "-x 5\r\n", "only the value 1 is accepted"},
        {"@\r\n" + kMoment + "-YRZ 0 1 0 0\r\n", "only the value 0 is accepted"},
        {"@\r\n" + kMoment + "-YRZ 0 0 0\r\n", "missing parameter"},
        {"@\r\n" + kMoment + ":d\r\n", "missing parameter"},
        {"@\r\n" + kMoment + ":d x\r\n", "bad value 'x'"},
        {"@\r\n" + kMoment + ":x 1\r\n", "unknown switch ':x'"},
        {"@\r\n" + kMoment + "/frob\r\n", "unknown switch '/frob'"},
        {"@\r\n" + kMoment + "chart.txt\r\n", "unexpected 'chart.txt'"},
        {"@\r\n" + kMoment + "/w 0\r\n", "bad row count '0'"},
        {"@\r\n" + kMoment + "/os ../chart.txt\r\n", "bad output file name '../chart.txt'"},
        {"@\r\n" + kMoment + "/os /tmp/chart.txt\r\n", "bad output file name"},
        {"@\r\n" + kMoment + "/os a\\b.txt\r\n", "bad output file name"},
        {"@\r\n" + kMoment + "/XM0\r\n", "no picture file given (-Xo FILE)"},
        {"@\r\n" + kMoment + "/Xo chart.wmf\r\n", "no picture mode given (-XM0)"},
        {"@\r\n" + kMoment + "/os a.txt /XM0 /Xo a.txt\r\n", "name the same file"},
    };
    // A file that parses gives "", in which a non-empty message is never found, so the check
    // fails. The second errorOf call runs only on failure, to show the actual message next to the
    // file.
    for (const auto& [text, message] : cases)
        EXPECT_NE(errorOf(text).find(message), std::string::npos)
            << "file:\n"
            << text << "\nmessage: " << errorOf(text);
}

} // namespace
