/*
 * Tests the Thelemic date calculation. First come the helpers for numerals, sign names, blank
 * collapsing and the year count. Then CalculateThelemicDate runs through a runner that only
 * records jobs and writes a canned chart listing into a scratch folder, and last through the real
 * bridge with a fake engine set up by environment variables. Each calculation reads the Sun and
 * Moon lines from astrolog/chart.txt and composes the date lines and civil text. It leaves its
 * parts, places and moments in the CalculationState, which the tests inspect after both success
 * and failure. A listing that fails must raise an Error with one exact message and clear any
 * earlier Sol and Luna.
 */
#include "testing/files.h"
#include "calc/thelemic_date.h"

#include "testing/fake_engine.h"
#include "testing/recording_messages.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace nivor {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

using testing::InstallFakeEngine;
using testing::RecordingMessages;
using testing::ScopedEnv;
using testing::ScopedWorkFolder;

using Lines = std::vector<std::string>;



// Builds a date through the library's encoder. An impossible date fails the test through
// EXPECT_TRUE rather than throwing, so the remaining checks still run.
DateTime Date(int year, int month, int day) {
    DateTime value = 0;
    EXPECT_TRUE(TryEncodeDate(year, month, day, value));
    return value;
}

// The same as Date, for a time of day; the milliseconds are always zero here.
DateTime Time(int hour, int minute, int second = 0) {
    DateTime value = 0;
    EXPECT_TRUE(TryEncodeTime(hour, minute, second, 0, value));
    return value;
}

// A chart listing as the engine writes it: the degrees in columns 7 and 8, the
// sign in columns 9 to 11.
const std::string kHeader =
    "Astrolog chart for Tue May 21, 2024  3:07pm (ST Zone 6.00W) 93:21W 45:05N\r\n"
    "Body  Locat. Ret. Lati. Rul.      House  Rul. Veloc.\r\n";
// Here the degree is " 1" in columns 7 and 8, the sign is Gem in columns 9 to 11, and the minutes
// are 12 in columns 12 and 13.
const std::string kSunGem = "Sun :  1Gem12   + 0:00' (-) [ 9th house] [-] +0.959\r\n";
const std::string kMoonSag = "Moon: 14Sag41   - 4:12' (c) [ 3rd house] [-] +13.10\r\n";
const std::string kSunTau = "Sun :  6Tau03   + 0:00' (-) [ 8th house] [X] +0.966\r\n";
const std::string kMoonTau = "Moon: 17Tau22   + 1:02' (c) [ 8th house] [X] +12.51\r\n";
const std::string kSunAri = "Sun :  0Ari00   + 0:00' (-) [ 7th house] [X] +0.998\r\n";
const std::string kMoonPis = "Moon: 29Pis59   - 1:00' (c) [ 6th house] [-] +11.90\r\n";
// A whole listing, heading included, with the Sun at 6°03' and the Moon at 17°22' in Taurus. It is
// used wherever the signs themselves do not matter.
const std::string kTaurus = kHeader + kSunTau + kMoonTau;
// A single escape character. Put inside the place columns, it makes a line unreadable and shows as
// '?' in the error message.
const std::string kEscape(1, '\x1B');
// The start of a program file: binary junk whose zero bytes end the text.
const std::string kElfHead = std::string(1, '\x7F') + "ELF" + std::string("\x02\x01\x01\0\0", 5);

// Runs the calculation in a scratch folder with a runner that stands in for the
// engine: it records the jobs and writes `listing` (if any) as chart.txt.
class CalculationTest : public ::testing::Test {
protected:
    // Runs one full calculation with the fixture's options, format and state. The runner writes
    // the listing only for the Chart job, so later jobs cannot replace it. Because the calculation
    // deletes old listings first, std::nullopt leaves it with no listing at all.
    CalculationResult Calculate(DateTime date, DateTime time,
                                const std::optional<std::string>& listing) {
        JobRunner runner = [&](AstrologJob job, const ChartMoment& moment,
                               const std::string& name) {
            jobs.push_back(job);
            // Every job here runs with an empty name, and the moment must carry the longitude text
            // from the options unchanged.
            EXPECT_EQ(name, "");
            EXPECT_EQ(moment.Longitude, options.Longitude);
            if (job == AstrologJob::Chart && listing) {
                WriteBytes("astrolog/chart.txt", *listing);
            }
        };
        // state is shared across calls, so a test that loops either resets it or relies on what
        // carries over.
        return CalculateThelemicDate(date, time, options, format, runner, state);
    }

    ScopedWorkFolder work;
    OptionValues options;
    FormatSettings format;
    CalculationState state;
    // The jobs, in the order the calculation asked for them.
    std::vector<AstrologJob> jobs;
};

// Zero gives the empty string, and subtractive pairs such as IV, IX, XL, XC and CM are used.
TEST(ThelemicDateTest, RomanNumerals) {
    const std::pair<unsigned, const char*> cases[] = {
        {0, ""},     {1, "I"},   {4, "IV"},  {9, "IX"},         {19, "XIX"},
        {21, "XXI"}, {40, "XL"}, {90, "XC"}, {367, "CCCLXVII"}, {1994, "MCMXCIV"},
    };
    for (const auto& [n, numeral] : cases) {
        EXPECT_EQ(RomanNumeral(n), numeral) << n;
    }
}

// Only the exact three-letter abbreviations map to full names; anything else comes back as it was
// given.
TEST(ThelemicDateTest, SignNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ari", "Aries"},
        {"Tau", "Taurus"},
        {"Gem", "Gemini"},
        {"Can", "Cancer"},
        {"Leo", "Leo"},
        {"Vir", "Virgo"},
        {"Lib", "Libra"},
        {"Sco", "Scorpio"},
        {"Sag", "Sagittarius"},
        {"Cap", "Capricorn"},
        {"Aqu", "Aquarius"},
        {"Pis", "Pisces"},
        // Not one of the twelve (letter case counts): the listing's own text.
        {"tau", "tau"},
        {"Xyz", "Xyz"},
        {"", ""},
    };
    for (const auto& [abbreviation, name] : cases) {
        EXPECT_EQ(SignName(abbreviation), name) << abbreviation;
    }
}

// Only runs of spaces shrink: a run of n becomes (n+1)/2, so 3 spaces become 2 and 5 become 3,
// while tabs stay as they are.
TEST(ThelemicDateTest, CollapseBlanksHalvesEachRunRoundingUp) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" ", " "},
        {"  ", " "},
        {"   ", "  "},
        {"    ", "  "},
        {"a     b", "a   b"},
        {"Anno  Sol", "Anno Sol"},
        {" a ", " a "},
        {"e.v.  ", "e.v. "},
        {"  x", " x"},
        {"a b c", "a b c"},
        {"a\t\tb", "a\t\tb"},
    };
    for (const auto& [before, after] : cases) {
        std::string text = before;
        CollapseBlanks(text);
        EXPECT_EQ(text, after) << "'" << before << "'";
    }
}

// The count is the number of years since 20 March 1904 and goes up on each 20 March, so 19 March
// 2024 is 119 and 20 March is 120. AllRoman writes count/22 in capitals and then count%22 in lower
// case: 120 = 5*22+10 gives "Vx". RomanAndDigits writes the first part in lower case and the
// remainder in digits: "v10". AllRoman drops a zero part ("V" for 110), while RomanAndDigits keeps
// a zero remainder as the digit 0 ("v0").
TEST(ThelemicDateTest, YearCountTurnsOnTwentiethOfMarch) {
    struct Case {
        int year, month, day;
        int count;
        const char* upper; // "IVv"
        const char* lower; // "iv5"
    };
    const Case cases[] = {
        {2024, 3, 19, 119, "Vix", "v9"},
        {2024, 3, 20, 120, "Vx", "v10"},
        {2025, 1, 1, 120, "Vx", "v10"},
        {1904, 3, 20, 0, "", "0"},
        {2014, 3, 20, 110, "V", "v0"},
        {1998, 3, 20, 94, "IVvi", "iv6"},
        {1926, 3, 20, 22, "I", "i0"},
        {1925, 12, 31, 21, "xxi", "21"},
        {9999, 12, 31, 8095, "CCCLXVIIxxi", "ccclxvii21"},
        {1904, 3, 19, -1, "", ""},
        {1904, 2, 29, -1, "", ""},
    };
    for (const Case& c : cases) {
        const int count = ThelemicYearCount(c.year, c.month, c.day);
        EXPECT_EQ(count, c.count) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(AnnoNumeral(count, YearFormat::AllRoman), c.upper) << count;
        EXPECT_EQ(AnnoNumeral(count, YearFormat::RomanAndDigits), c.lower) << count;
    }
}

// Each case starts from fresh default options, runs one calculation on a canned listing, and
// checks both the returned lines and the parts kept in the state.
TEST_F(CalculationTest, ComposesTheDateText) {
    struct Case {
        const char* name;
        DateTime date, time;
        std::function<void(OptionValues&)> set;
        std::optional<std::string> listing;
        Lines lines;
        ThelemicDate parts;
    };
    const DateTime tuesday = Date(2024, 5, 21);
    const DateTime afternoon = Time(15, 7, 42);
    auto fullExample = [](OptionValues& o) {
        o.DateFormat = DateFormat::Long;
        o.TimeFormat = TimeFormat::Short;
        o.Lines = LineCount::Two;
        o.YearWord = YearWord::Anno;
        o.SignDegrees = SignDegrees::Degrees;
        o.YearFormat = YearFormat::AllRoman;
    };
    auto simple = [](OptionValues& o) {
        o.SignDegrees = SignDegrees::Simple;
        o.YearWord = YearWord::Anno;
        o.YearFormat = YearFormat::AllRoman;
    };
    // The civil text for the cases that keep a long date and a short time at 15:07:42; the seconds
    // do not show.
    const char* const civil = "Tuesday, May 21, 2024 e.v. 3:07 PM";
    // In the parts, a degree below ten keeps the listing's leading blank (" 6"), yet the composed
    // line shows a single blank after Sol. With several Sun lines, each is written into the line
    // but only the last one is kept as the Sol part.
    const Case cases[] = {
        {"the full two-line example",
         tuesday,
         afternoon,
         fullExample,
         kHeader + kSunGem + kMoonSag,
         {"Anno Vx Sol 1\xB0 Gemini, Luna 14\xB0 Sagittarius Dies Martis", civil},
         {"Vx", " 1\xB0 Gemini", "14\xB0 Sagittarius", "Martis", civil}},
        {"fresh start values, degrees with a leading blank",
         tuesday,
         afternoon,
         nullptr,
         kSunTau + kMoonTau,
         {"An v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus Dies Martis", civil},
         {"v10", " 6\xB0 Taurus", "17\xB0 Taurus", "Martis", civil}},
        {"start of the era: empty numeral, blanks collapsed",
         Date(1904, 3, 20),
         Time(0, 0),
         [](OptionValues& o) {
             o.SignDegrees = SignDegrees::Simple;
             o.YearWord = YearWord::Anno;
             o.YearFormat = YearFormat::AllRoman;
             // Three lines put the weekday on a line of its own, between the Thelemic line and the
             // civil text.
             o.Lines = LineCount::Three;
             o.DateFormat = DateFormat::Short;
         },
         kSunAri + kMoonPis,
         {"Anno Sol in Aries, Luna in Pisces", "Dies Solis", "3/20/1904 e.v. 12:00 AM"},
         {"", "Aries", "Pisces", "Solis", "3/20/1904 e.v. 12:00 AM"}},
        {"several Sun lines: a part each, the last one kept",
         tuesday,
         afternoon,
         simple,
         kSunTau + kSunGem + kMoonTau,
         {"Anno Vx Sol in Taurus Sol in Gemini, Luna in Taurus Dies Martis", civil},
         {"Vx", "Gemini", "Taurus", "Martis", civil}},
        {"time None: civil text ends in one blank",
         tuesday,
         afternoon,
         [](OptionValues& o) {
             // With no time, the civil text keeps the blank that would come before the time.
             // YearWord None starts the line with the numeral.
             o.DateFormat = DateFormat::Short;
             o.TimeFormat = TimeFormat::None;
             o.YearWord = YearWord::None;
         },
         kTaurus,
         {"v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus Dies Martis", "5/21/2024 e.v. "},
         {"v10", " 6\xB0 Taurus", "17\xB0 Taurus", "Martis", "5/21/2024 e.v. "}},
        {"date and time None: civil text is one blank",
         Date(2024, 5, 20),
         afternoon,
         [](OptionValues& o) {
             // With both formats None, the civil text is a single blank; 20 May 2024 is a Monday.
             o.DateFormat = DateFormat::None;
             o.TimeFormat = TimeFormat::None;
             o.Lines = LineCount::Three;
         },
         kTaurus,
         {"An v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus", "Dies Lun\xE6", " "},
         {"v10", " 6\xB0 Taurus", "17\xB0 Taurus", "Lun\xE6", " "}},
        {"date None, one line: two blanks before the time",
         tuesday,
         afternoon,
         [](OptionValues& o) {
             // The civil part is the time with its leading blank, so the one line shows two blanks
             // after the weekday.
             o.DateFormat = DateFormat::None;
             o.TimeFormat = TimeFormat::Long;
             o.Lines = LineCount::One;
         },
         kTaurus,
         {"An v10 Sol 6\xB0 Taurus, Luna 17\xB0 Taurus Dies Martis  3:07:42 PM"},
         {"v10", " 6\xB0 Taurus", "17\xB0 Taurus", "Martis", " 3:07:42 PM"}},
    };
    for (const Case& c : cases) {
        // Options and state are rebuilt for each case, and chart.txt is removed, so a listing left
        // by an earlier case cannot stand in.
        options = OptionValues();
        if (c.set) {
            c.set(options);
        }
        state = CalculationState();
        std::filesystem::remove("astrolog/chart.txt");
        CalculationResult result = Calculate(c.date, c.time, c.listing);
        EXPECT_EQ(result.Lines, c.lines) << c.name;
        EXPECT_EQ(result.Civil, c.parts.Civil) << c.name;
        const ThelemicDate& parts = state.LastThelemicDate;
        EXPECT_EQ(parts.Anno, c.parts.Anno) << c.name;
        EXPECT_EQ(parts.Sol, c.parts.Sol) << c.name;
        EXPECT_EQ(parts.Luna, c.parts.Luna) << c.name;
        EXPECT_EQ(parts.Dies, c.parts.Dies) << c.name;
        EXPECT_EQ(parts.Civil, c.parts.Civil) << c.name;
    }
}

// The civil text is built from the FormatSettings patterns and names, not from fixed English.
// Tuesday is index 2 of the day names and May is index 4 of the month names, so the days count
// from Sunday and the months from January.
TEST_F(CalculationTest, CivilTextFollowsTheLocale) {
    format.ShortDateFormat = "dd.MM.yyyy";
    format.LongDateFormat = "dddd, d. MMMM yyyy";
    format.ShortTimeFormat = "HH:mm";
    format.LongDayNames[2] = "Dienstag";
    format.LongMonthNames[4] = "Mai";
    options.TimeFormat = TimeFormat::Short;
    EXPECT_EQ(Calculate(Date(2024, 5, 21), Time(15, 7), kTaurus).Civil,
              "Dienstag, 21. Mai 2024 e.v. 15:07");
    options.DateFormat = DateFormat::Short;
    // "HH:mm" gives 09:05 with leading zeros, and the short date pattern gives 21.05.2024.
    EXPECT_EQ(Calculate(Date(2024, 5, 21), Time(9, 5), kTaurus).Civil, "21.05.2024 e.v. 09:05");
}

TEST_F(CalculationTest, MomentByTheTwelveHourClockAndTheNextDay) {
    struct Case {
        int hour, minute;
        std::uint16_t twelve;
        const char* meridiem;
    };
    // Each time carries 59 seconds, to show that the moment keeps the minute and does not round it
    // up. Hours 0 and 12 both read as 12, with AM and PM telling them apart.
    const Case cases[] = {{0, 30, 12, "AM"}, {11, 59, 11, "AM"}, {12, 30, 12, "PM"},
                          {13, 5, 1, "PM"},  {23, 0, 11, "PM"},  {1, 0, 1, "AM"}};
    // Zone, longitude and latitude pass into the moment exactly as the texts given.
    options.Zone = "-1";
    options.Longitude = "0E10";
    options.Latitude = "51N30";
    for (const Case& c : cases) {
        Calculate(Date(2024, 5, 21), Time(c.hour, c.minute, 59), kTaurus);
        const ChartMoment& moment = state.CurrentMoment;
        EXPECT_EQ(moment.Hour, c.twelve) << c.hour;
        EXPECT_EQ(moment.Meridiem, c.meridiem) << c.hour;
        EXPECT_EQ(moment.Minute, c.minute) << c.hour;
        EXPECT_EQ(moment.Year, 2024);
        EXPECT_EQ(moment.Month, 5);
        EXPECT_EQ(moment.Day, 21);
        EXPECT_EQ(moment.Zone, "-1");
        EXPECT_EQ(moment.Longitude, "0E10");
        EXPECT_EQ(moment.Latitude, "51N30");
    }

    struct Next {
        int year, month, day;
        std::uint16_t nextYear, nextMonth, nextDay;
    };
    // A leap-year February, a common-year February, a year end, a 30-day month, and the last day
    // the engine accepts, whose next day lies in 3000.
    const Next nexts[] = {{2024, 2, 28, 2024, 2, 29},
                          {2023, 2, 28, 2023, 3, 1},
                          {2024, 12, 31, 2025, 1, 1},
                          {2024, 4, 30, 2024, 5, 1},
                          {2999, 12, 31, 3000, 1, 1}};
    for (const Next& n : nexts) {
        Calculate(Date(n.year, n.month, n.day), Time(12, 0), kTaurus);
        EXPECT_EQ(state.NextDay.Year, n.nextYear) << n.year << "-" << n.month << "-" << n.day;
        EXPECT_EQ(state.NextDay.Month, n.nextMonth) << n.year << "-" << n.month << "-" << n.day;
        EXPECT_EQ(state.NextDay.Day, n.nextDay) << n.year << "-" << n.month << "-" << n.day;
    }
}

// Each known output file is seeded with stale text to show the calculation deletes it before
// running, while a file with another name survives.
TEST_F(CalculationTest, RunsTheJobsTheOptionsAskForAfterDeletingOldListings) {
    const char* const outputs[] = {"chart.txt", "riseset.txt", "risesetn.txt", "planets.txt",
                                   "wheel.txt", "aspects.txt", "chart.wmf"};
    for (const char* name : outputs) {
        WriteBytes(std::string("astrolog/") + name, "old");
    }
    WriteBytes("astrolog/keep.txt", "mine");
    Calculate(Date(2024, 5, 21), Time(15, 7), kTaurus);
    // With the default options, only the Chart job runs.
    EXPECT_EQ(jobs, std::vector<AstrologJob>{AstrologJob::Chart});
    for (const char* name : outputs) {
        // The chart listing is the one this calculation's run wrote.
        if (std::string(name) == "chart.txt") {
            EXPECT_EQ(ReadBytes("astrolog/chart.txt"), kTaurus);
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(std::string("astrolog/") + name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists("astrolog/keep.txt"));

    jobs.clear();
    // With both options on, the jobs are Chart, Picture, Wheel and Aspects, in that order.
    options.WheelChart = true;
    options.AspectCharts = true;
    Calculate(Date(2024, 5, 21), Time(15, 7), kTaurus);
    EXPECT_EQ(jobs, (std::vector<AstrologJob>{AstrologJob::Chart, AstrologJob::Picture,
                                              AstrologJob::Wheel, AstrologJob::Aspects}));
}

// The places as numbers and the listing's heading, whatever the Aspect option.
TEST_F(CalculationTest, KeepsThePlacesAndTheListingsHeading) {
    // SolAt keeps the full sign name with the degree and minute as numbers. EngineHeading is the
    // listing's first line without its line break.
    options.SignDegrees = SignDegrees::Simple;
    Calculate(Date(2024, 5, 21), Time(15, 7), kHeader + kSunTau + kMoonTau);
    EXPECT_EQ(state.SolAt.Sign, "Taurus");
    EXPECT_EQ(state.SolAt.Degree, 6);
    EXPECT_EQ(state.SolAt.Minute, 3);
    EXPECT_EQ(state.LunaAt.Degree, 17);
    EXPECT_EQ(state.EngineHeading + "\r\n", kHeader.substr(0, kHeader.find('\n') + 1));
    // A heading alone fails. The failure resets SolAt to an empty sign and degree -1 instead of
    // keeping the Taurus place.
    EXPECT_THROW(Calculate(Date(2024, 5, 21), Time(15, 7), kHeader), Error);
    EXPECT_EQ(state.SolAt.Degree, -1);
    EXPECT_EQ(state.SolAt.Sign, "");
}

// A failed calculation keeps no sign of an earlier one, but its own year and
// weekday, which come from the date alone (a batch row keeps them).
TEST_F(CalculationTest, SignsOfAnEarlierCalculationAreNotKept) {
    options.SignDegrees = SignDegrees::Simple;
    Calculate(Date(2024, 5, 21), Time(15, 7), kSunTau + kMoonTau);
    EXPECT_EQ(state.LastThelemicDate.Sol, "Taurus");
    // This listing has only a Moon line, so it fails for lack of a Sun line. Anno and Dies still
    // describe 20 May 2024. The call after it, with no listing at all, still records the weekday
    // of 26 May, a Sunday.
    EXPECT_THROW(Calculate(Date(2024, 5, 20), Time(15, 7), kHeader + kMoonTau), Error);
    EXPECT_EQ(state.LastThelemicDate.Sol, "");
    EXPECT_EQ(state.LastThelemicDate.Luna, "");
    EXPECT_EQ(state.LastThelemicDate.Anno, "v10");
    EXPECT_EQ(state.LastThelemicDate.Dies, "Lun\xE6");
    EXPECT_THROW(Calculate(Date(2024, 5, 26), Time(15, 7), std::nullopt), Error);
    EXPECT_EQ(state.LastThelemicDate.Dies, "Solis");
}

// Sol and Luna come from the listing or the calculation fails with one line
// that names what was missing; no date is shown without them.
TEST_F(CalculationTest, ListingWithoutWhatTheDateNeedsFails) {
    // Both messages end with the offending line in quotes, without its line break.
    const std::string sunBad = "The engine's chart listing has a Sun line Nivor cannot read (a "
                               "sign, degree 0 to 29 and minute 0 to 59 in columns 7 to 13): ";
    const std::string moonBad = "The engine's chart listing has a Moon line Nivor cannot read (a "
                                "sign, degree 0 to 29 and minute 0 to 59 in columns 7 to 13): ";
    // In the fourth row no line begins with Sun or Moon in that exact case, so it counts as no
    // listing at all rather than a listing without a Sun line. By contrast, a bare "Sun" line
    // counts as an unreadable Sun line.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "The engine wrote no chart listing."},
        {"", "The engine wrote no chart listing."},
        {kHeader, "The engine wrote no chart listing."},
        {" Sun :  1Gem12\r\nsun :  1Gem12\r\nMoo   1Gem\r\n", "The engine wrote no chart listing."},
        {kHeader + kMoonTau, "The engine's chart listing has no Sun line."},
        {kHeader + kSunTau, "The engine's chart listing has no Moon line."},
        // Decimal degrees (-sd), hours (-sh), a degree of 30, a minute of 60,
        // a sign that is none of the twelve, a line too short.
        {"Sun : 35.148 +0:00\r\n" + kMoonTau, sunBad + "'Sun : 35.148 +0:00'"},
        {"Sun :  2h20m36s\r\n" + kMoonTau, sunBad + "'Sun :  2h20m36s'"},
        {"Sun : 30Tau03\r\n" + kMoonTau, sunBad + "'Sun : 30Tau03'"},
        {kSunTau + "Moon: 17Tau60\r\n", moonBad + "'Moon: 17Tau60'"},
        {kSunTau + "Moon: 17Oph22\r\n", moonBad + "'Moon: 17Oph22'"},
        {kSunTau + "Moon: 17tau22\r\n", moonBad + "'Moon: 17tau22'"},
        {"Sun\r\nMoon:  1G\r\n", sunBad + "'Sun'"},
        {kSunTau + "Moon:  1Gem1\r\n", moonBad + "'Moon:  1Gem1'"},
        {kSunTau + "Moon: " + kEscape + "1Gem12\r\n", moonBad + "'Moon: ?1Gem12'"},
    };
    for (const auto& [listing, message] : cases) {
        // Sol is preset on every pass, so the check after the catch shows that each failure clears
        // it.
        state.LastThelemicDate.Sol = "Aries";
        std::filesystem::remove("astrolog/chart.txt");
        try {
            Calculate(Date(2024, 5, 21), Time(15, 7), listing);
            ADD_FAILURE() << "no error for " << listing.value_or("(none)");
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message) << listing.value_or("(none)");
        }
        EXPECT_EQ(state.LastThelemicDate.Sol, "");
    }
    // The degrees may stand with a leading blank or a zero; every sign of the
    // twelve is read, Leo (its own name) too.
    EXPECT_NO_THROW(Calculate(Date(2024, 5, 21), Time(15, 7), "Sun : 06Tau03\r\n" + kMoonTau));
    EXPECT_EQ(state.SolAt.Degree, 6);
    for (const char* sign :
         {"Ari", "Tau", "Gem", "Can", "Leo", "Vir", "Lib", "Sco", "Sag", "Cap", "Aqu", "Pis"}) {
        // A Moon line with trailing text unlike the engine's still reads, and its sign comes out
        // as SignName gives it.
        EXPECT_NO_THROW(Calculate(Date(2024, 5, 21), Time(15, 7),
                                  kSunTau + "Moon: 16" + sign + "19   +04:32'\r\n"))
            << sign;
        EXPECT_EQ(state.LunaAt.Sign, SignName(sign));
    }
}

TEST_F(CalculationTest, DatesBeforeTheEraEndTheCalculationBeforeTheEngineRuns) {
    // A stale chart.txt and an earlier Sol are set up first. Afterwards both are gone and no job
    // ran, so old listings are deleted before the era check ends the calculation.
    WriteBytes("astrolog/chart.txt", kSunTau);
    state.LastThelemicDate.Sol = "Taurus";
    for (DateTime date : {Date(1904, 3, 19), Date(1900, 1, 1), Date(1800, 6, 1)}) {
        try {
            Calculate(date, Time(12, 0), kSunTau);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Dates before 20 March 1904 have no Thelemic year");
        }
    }
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(std::filesystem::exists("astrolog/chart.txt"));
    EXPECT_EQ(state.LastThelemicDate.Sol, "");
}

TEST_F(CalculationTest, DatesAfterTheEnginesYearsEndTheCalculationBeforeTheEngineRuns) {
    for (DateTime date : {Date(3000, 1, 1), Date(3003, 3, 20), Date(9999, 12, 31)}) {
        try {
            Calculate(date, Time(12, 0), kSunTau);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Dates after 2999 are beyond what the engine can compute");
        }
    }
    EXPECT_TRUE(jobs.empty());

    // The last minute of 2999 still runs the Chart job, so the limit depends on the year alone.
    Calculate(Date(2999, 12, 31), Time(23, 59), kTaurus);
    EXPECT_EQ(jobs.size(), 1U);
}

// The same calculation through the real bridge and the fake engine.
class EngineCalculationTest : public ::testing::Test {
protected:
    // Uses the real AstrologBridge, whose notices land in messages. The date is always 21 May 2024
    // at 15:07.
    CalculationResult Calculate() {
        AstrologBridge bridge(options, dateOrder, messages);
        JobRunner runner = [&bridge](AstrologJob job, const ChartMoment& moment,
                                     const std::string& name) {
            bridge.RunAstrologJob(job, moment, name);
        };
        return CalculateThelemicDate(Date(2024, 5, 21), Time(15, 7), options, FormatSettings(),
                                     runner, state);
    }

    ScopedWorkFolder work;
    OptionValues options;
    std::string dateOrder;
    RecordingMessages messages;
    CalculationState state;
};

TEST_F(EngineCalculationTest, ExitCodeIsShownAndTheListingStillRead) {
    WriteBytes("fixture.txt", kHeader + kSunGem + kMoonSag);
    InstallFakeEngine();
    ScopedEnv chart("NIVOR_FAKE_CHART", work.File("fixture.txt"));
    // The fake engine is pointed at the fixture and told through the environment to exit with 3.
    // The non-zero code is reported once as a message, yet the listing is still used.
    ScopedEnv code("NIVOR_FAKE_EXIT", "3");
    CalculationResult result = Calculate();
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Astrolog return code 3"});
    EXPECT_EQ(result.Lines.at(0), "An v10 Sol 1\xB0 Gemini, Luna 14\xB0 Sagittarius Dies Martis");
    EXPECT_EQ(state.LastThelemicDate.Luna, "14\xB0 Sagittarius");
}

// Without an engine no listing is written: the calculation fails rather than
// give a date without Sol and Luna.
TEST_F(EngineCalculationTest, NoEngineFailsWithoutSigns) {
    // With no engine installed, no listing appears. No message is shown, and Sol and Luna are both
    // cleared.
    state.LastThelemicDate.Sol = "Aries";
    try {
        Calculate();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The engine wrote no chart listing.");
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(state.LastThelemicDate.Sol, "");
    EXPECT_EQ(state.LastThelemicDate.Luna, "");
}

// An engine that ends with success but writes nothing, garbage or binary junk
// has failed; so has one whose listing lacks a line the date needs.
TEST_F(EngineCalculationTest, EngineThatExitsZeroWithoutAListingFails) {
    // In the escape-sequence row, bytes come before "Sun", so that line is not a Sun line, while
    // the plain Moon line still counts.
    const std::pair<std::string, std::string> cases[] = {
        {"", "The engine wrote no chart listing."},
        {"hello\r\n", "The engine wrote no chart listing."},
        {kElfHead + "Sun :  6Tau03", "The engine wrote no chart listing."},
        {"\x1B[0;32mSun :  6Tau03\x1B[0m\r\nMoon: 17Tau22\r\n",
         "The engine's chart listing has no Sun line."},
        {kHeader + kSunTau, "The engine's chart listing has no Moon line."},
    };
    InstallFakeEngine();
    for (const auto& [listing, message] : cases) {
        WriteBytes("fixture.txt", listing);
        // Each pass points the fake engine at a freshly written fixture, and the variable is
        // restored when the pass ends.
        ScopedEnv chart("NIVOR_FAKE_CHART", work.File("fixture.txt"));
        try {
            Calculate();
            ADD_FAILURE() << "no error for " << listing;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message) << listing;
        }
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EngineCalculationTest, FileAndPlaceErrorsEndTheCalculation) {
    // A latitude with extra text after it is refused, and the message quotes the whole text.
    options.Latitude = "45N05 /os ../x";
    try {
        Calculate();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid latitude: '45N05 /os ../x'");
    }
    options.Latitude = "45N05";
    // With the astrolog folder removed, the file handling fails, and that also ends the
    // calculation with an Error.
    std::filesystem::remove_all("astrolog");
    EXPECT_THROW(Calculate(), Error);
}

} // namespace
} // namespace nivor
