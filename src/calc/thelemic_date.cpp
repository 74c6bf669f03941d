/*
 * Turns a picked civil date and time into the Thelemic date text: the year count since 20 March
 * 1904 as a numeral of 22-year cycles, the Latin weekday, and the Sun's and Moon's signs read from
 * the chart listing the engine writes. CalculateThelemicDate fixes the order: delete old listings,
 * reset the shared CalculationState, fill CurrentMoment, check the date, set year and weekday, run
 * the jobs through runJob, then read chart.txt with ReadChartListing. It may recount the year from
 * the listed Sun, then appends the signs and civil text and splits the result into one to three
 * lines. The helpers parse fixed listing columns and build the numeral and civil texts.
 */
#include "calc/thelemic_date.h"

#include "bridge/engine_files.h"
#include "bridge/work_folder.h"
#include "calc/date_request.h"
#include "platform/date_text.h"
#include "platform/error.h"
#include "platform/text_file.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace nivor {

namespace {

// The only listing read back; the other listings are only deleted.
constexpr const char* kChartListing = "chart.txt";

// Weekday texts by weekday number 1 (Sunday) to 7; 0xE6 is the "æ" of Lunæ.
constexpr std::array<const char*, 7> kDies = {"Solis", "Lun\xE6", "Martis",  "Mercurii",
                                              "Jovis", "Veneris", "Saturnii"};

// Bytes outside A to Z are left unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Columns `first` to `first + count - 1` (counted from 1), as far as the line
// reaches.
std::string Columns(const std::string& line, std::size_t first, std::size_t count) {
    // A line shorter than `first` gives an empty text; substr trims `count` at the line's end, so
    // Columns("Sun : 6", 7, 2) is "6".
    if (line.size() < first) {
        return std::string();
    }
    return line.substr(first - 1, count);
}

// A number of at most two digits with blanks around it; -1 for anything else.
int Number(const std::string& text) {
    // The value stays -1 until a digit is seen, so leading blanks are skipped and blanks alone
    // give -1; the first blank after a digit ends the number and any other byte gives -1: " 6" is
    // 6, "6 " is 6, "6x" is -1.
    int value = -1;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c != ' ' || value >= 0) {
            return c == ' ' ? value : -1;
        }
    }
    return value;
}

bool BeginsWith(const std::string& line, const char* word) {
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return line.rfind(word, 0) == 0;
}

// The 12-hour clock: 0 is 12 AM, 1 to 11 AM, 12 PM, 13 to 23 less 12 PM.
void SetTwelveHourClock(int hour, ChartMoment& moment) {
    if (hour == 0) {
        moment.Hour = 12;
        moment.Meridiem = "AM";
    } else if (hour < 12) {
        moment.Hour = static_cast<std::uint16_t>(hour);
        moment.Meridiem = "AM";
    } else if (hour == 12) {
        moment.Hour = 12;
        moment.Meridiem = "PM";
    } else {
        moment.Hour = static_cast<std::uint16_t>(hour - 12);
        moment.Meridiem = "PM";
    }
}

CivilDay DayAfter(const DateParts& date) {
    CivilDay next{static_cast<std::uint16_t>(date.year), static_cast<std::uint16_t>(date.month),
                  static_cast<std::uint16_t>(date.day + 1)};
    // Rolls past the month's last day: 29 February 2024 gives 1 March, and 31 December 2024 gives
    // 1 January 2025.
    if (next.Day > DaysInMonth(date.year, date.month)) {
        next.Day = 1;
        if (++next.Month > 12) {
            next.Month = 1;
            ++next.Year;
        }
    }
    return next;
}

std::string DatePart(DateFormat dateFormat, DateTime date, const FormatSettings& format) {
    switch (dateFormat) {
    case DateFormat::Short:
        // Each date form ends in a blank and None gives a lone blank, so joined with TimePart the
        // text can hold two blanks in a row, which CivilText then collapses.
        return ShortDateText(date, format) + " e.v. ";
    case DateFormat::Long:
        return LongDateText(date, format) + " e.v. ";
    case DateFormat::None:
        break;
    }
    return " ";
}

std::string TimePart(TimeFormat timeFormat, DateTime time, const FormatSettings& format) {
    switch (timeFormat) {
    case TimeFormat::Short:
        return ShortTimeText(time, format);
    case TimeFormat::Long:
        return LongTimeText(time, format);
    case TimeFormat::None:
        break;
    }
    return " ";
}

const char* Prefix(YearWord word) {
    switch (word) {
    case YearWord::An:
        return "An ";
    case YearWord::Anno:
        return "Anno ";
    case YearWord::None:
        break;
    }
    return "";
}

} // namespace

std::string RomanNumeral(unsigned n) {
    struct Step {
        unsigned value;
        const char* letters;
    };
    // Greedy subtraction from the largest step, the pairs such as 900 and 4 giving the subtractive
    // forms: 1994 takes M, CM, XC, IV. Zero passes every step and gives an empty text.
    static constexpr Step kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                      {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                      {5, "V"},    {4, "IV"},   {1, "I"}};
    std::string numeral;
    for (const Step& step : kSteps) {
        while (n >= step.value) {
            numeral += step.letters;
            n -= step.value;
        }
    }
    return numeral;
}

std::string SignName(const std::string& abbreviation) {
    static constexpr std::pair<const char*, const char*> kSigns[] = {
        {"Ari", "Aries"},     {"Tau", "Taurus"},   {"Gem", "Gemini"},  {"Can", "Cancer"},
        {"Leo", "Leo"},       {"Vir", "Virgo"},    {"Sco", "Scorpio"}, {"Sag", "Sagittarius"},
        {"Cap", "Capricorn"}, {"Aqu", "Aquarius"}, {"Pis", "Pisces"},  {"Lib", "Libra"}};
    for (const auto& [abbr, name] : kSigns) {
        // An exact, case-sensitive match on the whole abbreviation.
        if (abbreviation == abbr) {
            return name;
        }
    }
    // A malformed listing: show what it says rather than nothing.
    return abbreviation;
}

void CollapseBlanks(std::string& text) {
    // Removes one blank of each adjacent pair it meets: "a  b" becomes "a b".
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == ' ' && text[i + 1] == ' ') {
            text.erase(i, 1);
        }
    }
}

int ThelemicYearCount(int year, int month, int day) {
    // Count 0 runs from 20 March 1904: 20 March 2024 gives 120, 19 March 2024 gives 119, and any
    // date before 20 March 1904 gives a negative count.
    int count = year - 1904;
    if (month < 3 || (month == 3 && day < 20)) {
        --count;
    }
    return count;
}

int ThelemicYearCount(int year, int month, int day, YearBegins begins, const SignPosition& sun) {
    // Any option other than Equinox uses the fixed 20 March turn.
    if (begins != YearBegins::Equinox) {
        return ThelemicYearCount(year, month, day);
    }
    // January and February always belong to the year before; March and April only while the listed
    // Sun is in Pisces or Aquarius. So 21 March 2024 gives 119 with the Sun in Pisces and 120 with
    // it in Aries, and from May on nothing is subtracted.
    const bool beforeAries =
        month < 3 || ((month == 3 || month == 4) && (sun.Sign == "Pisces" || sun.Sign == "Aquarius"));
    return year - 1904 - (beforeAries ? 1 : 0);
}

void CheckCalculableDate(int year, int month, int day) {
    if (ThelemicYearCount(year, month, day) < 0) {
        throw Error("Dates before 20 March 1904 have no Thelemic year");
    }
    // A date after 2999 is refused even when its count is valid.
    if (year > kLastComputableYear) {
        throw Error("Dates after 2999 are beyond what the engine can compute");
    }
}

std::string AnnoNumeral(int count, YearFormat format) {
    // A negative count gives an empty text rather than a numeral.
    if (count < 0) {
        return std::string();
    }
    // Splits the count into cycles of 22 years: 120 is cycle 5, year 10, giving "Vx" in the Roman
    // form and "v10" with digits. A count under 22 has no cycle letters: 5 gives "v" or "5".
    const unsigned cycle = static_cast<unsigned>(count) / 22;
    const unsigned yearOfCycle = static_cast<unsigned>(count) % 22;
    if (format == YearFormat::RomanAndDigits) {
        return Lower(RomanNumeral(cycle)) + std::to_string(yearOfCycle);
    }
    return RomanNumeral(cycle) + Lower(RomanNumeral(yearOfCycle));
}

void DeleteAstrologOutputs(const std::string& workingFolder) {
    // Forwards with an EnginePlace that holds only the folder.
    DeleteAstrologOutputs(EnginePlace{workingFolder, std::string(), nullptr});
}

void DeleteAstrologOutputs(const EnginePlace& workingFolder) {
    DeleteEngineFiles(workingFolder, {"chart.txt", "riseset.txt", "risesetn.txt", "planets.txt",
                                      "wheel.txt", "aspects.txt", "chart.wmf"});
}

namespace {

constexpr const char* kNoListing = "The engine wrote no chart listing.";

// A line as a message may quote it: at most 60 bytes, control bytes as "?".
std::string Quoted(const std::string& line) {
    // Caps the quote at 60 bytes and turns control bytes into "?", so binary junk keeps the
    // message to one readable line; a longer line gets "..." inside the quotes.
    std::string text = line.substr(0, 60);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            c = '?';
        }
    }
    return "'" + text + (line.size() > 60 ? "...'" : "'");
}

bool IsSignAbbreviation(const std::string& text) {
    // "Leo" is its own name, so SignName cannot tell a known abbreviation.
    return text.size() == 3 && (text == "Leo" || SignName(text) != text);
}

// Two digits, or a blank and a digit.
int TwoDigits(const std::string& text) {
    // Exactly two bytes, the first a blank or digit and the second a digit: " 6" and "06" give 6,
    // while "6 " and "  " give -1.
    if (text.size() != 2 || (text[0] != ' ' && (text[0] < '0' || text[0] > '9')) || text[1] < '0' ||
        text[1] > '9') {
        return -1;
    }
    return Number(text);
}

} // namespace

ChartListing ReadChartListing(const std::vector<std::string>& lines) {
    ChartListing listing;
    if (!lines.empty()) {
        // The heading is the first line, whatever it holds.
        listing.Heading = lines.front();
    }
    std::size_t sun = 0;
    std::size_t moon = 0;
    for (const std::string& line : lines) {
        // Only the bodies' own lines: a heading line may start with a
        // weekday ("Sun Mar 24, 2024" with -n or =d in a settings file).
        ChartListing::Body body;
        body.Sun = BeginsWith(line, "Sun :");
        if (!body.Sun && !BeginsWith(line, "Moon:")) {
            continue;
        }
        // Every Sun and Moon line is counted, so duplicates reach the count checks after the loop.
        ++(body.Sun ? sun : moon);
        // Degrees keeps the two raw columns for the degree sign form, while At holds them parsed.
        body.Degrees = Columns(line, 7, 2);
        const std::string sign = Columns(line, 9, 3);
        body.At =
            SignPosition{SignName(sign), TwoDigits(body.Degrees), TwoDigits(Columns(line, 12, 2))};
        // A malformed line throws at once inside the loop, so it is reported before any missing or
        // duplicate line.
        if (!IsSignAbbreviation(sign) || body.At.Degree < 0 || body.At.Degree > 29 ||
            body.At.Minute < 0 || body.At.Minute > 59) {
            throw Error(std::string("The engine's chart listing has a ") +
                        (body.Sun ? "Sun" : "Moon") +
                        " line Nivor cannot read (a sign, degree 0 to 29 and minute 0 to 59 "
                        "in columns 7 to 13): " +
                        Quoted(line));
        }
        listing.Bodies.push_back(std::move(body));
    }
    // A listing with neither line gets the same message as no listing at all.
    if (sun == 0 && moon == 0) {
        throw Error(kNoListing);
    }
    // Here sun != 0 means the Moon's line is the one missing.
    if (sun == 0 || moon == 0) {
        throw Error(std::string("The engine's chart listing has no ") +
                    (sun != 0 ? "Moon" : "Sun") + " line.");
    }
    // A chart has one Sun and one Moon: a listing with more is none Nivor can
    // trust, whichever line would be taken.
    if (sun > 1 || moon > 1) {
        throw Error("The engine's chart listing has " + std::to_string(sun > 1 ? sun : moon) +
                    (sun > 1 ? " Sun" : " Moon") + " lines.");
    }
    return listing;
}

void AppendChartSigns(const ChartListing& listing, SignDegrees signDegrees, std::string& dateText,
                      ThelemicDate& parts) {
    // Texts follow listing order: the Sun's line adds " Sol in ..." and the Moon's ", Luna in
    // ...", and the same sign text goes into Sol or Luna.
    for (const ChartListing::Body& body : listing.Bodies) {
        std::string sign;
        if (signDegrees == SignDegrees::Simple) {
            sign = body.At.Sign;
            dateText += (body.Sun ? " Sol in " : ", Luna in ") + sign;
        } else {
            // The raw columns come first, so a one-digit degree such as " 6" leaves a double blank
            // after "Sol" that the caller's CollapseBlanks reduces.
            sign = body.Degrees + "\xB0 " + body.At.Sign;
            dateText += (body.Sun ? " Sol " : ", Luna ") + sign;
        }
        (body.Sun ? parts.Sol : parts.Luna) = sign;
    }
}

std::string CivilText(const OptionValues& options, DateTime date, DateTime time,
                      const FormatSettings& format) {
    std::string civil =
        DatePart(options.DateFormat, date, format) + TimePart(options.TimeFormat, time, format);
    CollapseBlanks(civil);
    return civil;
}

OptionValues ChartListingOnly(OptionValues options) {
    // Takes a copy, so the caller's options keep their chart flags.
    options.WheelChart = false;
    options.AspectCharts = false;
    return options;
}

CalculationResult CalculateThelemicDate(DateTime pickedDate, DateTime pickedTime,
                                        const OptionValues& options, const FormatSettings& format,
                                        const JobRunner& runJob, CalculationState& state,
                                        const std::string& workingFolder) {
    return CalculateThelemicDate(pickedDate, pickedTime, options, format, runJob, state,
                                 EnginePlace{workingFolder, std::string(), nullptr});
}

CalculationResult CalculateThelemicDate(DateTime pickedDate, DateTime pickedTime,
                                        const OptionValues& options, const FormatSettings& format,
                                        const JobRunner& runJob, CalculationState& state,
                                        const EnginePlace& workingFolder) {
    // Deleted before anything else, so a run that writes nothing cannot leave an earlier
    // calculation's listing to be read.
    DeleteAstrologOutputs(workingFolder);
    // A listing without the Sun's or the Moon's line must not show an earlier
    // calculation's sign as this one's.
    ThelemicDate& parts = state.LastThelemicDate;
    parts.Sol.clear();
    parts.Luna.clear();
    parts.Civil.clear();
    // SolAt and LunaAt go back to no sign with -1 degree and minute.
    state.SolAt = SignPosition{};
    state.LunaAt = SignPosition{};
    state.EngineHeading.clear();

    // The picked moment, without seconds.
    const DateTime date = std::trunc(pickedDate);
    const DateParts day = DecodeDate(date);
    const TimeParts time = DecodeTime(pickedTime);
    ChartMoment& moment = state.CurrentMoment;
    moment.Year = static_cast<std::uint16_t>(day.year);
    moment.Month = static_cast<std::uint16_t>(day.month);
    moment.Day = static_cast<std::uint16_t>(day.day);
    SetTwelveHourClock(time.hour, moment);
    moment.Minute = static_cast<std::uint16_t>(time.minute);
    moment.Zone = options.Zone;
    moment.Longitude = options.Longitude;
    moment.Latitude = options.Latitude;
    // CurrentMoment and NextDay are set before the date check, so they are filled even when the
    // check throws.
    state.NextDay = DayAfter(day);

    // Throws before any engine run is made.
    CheckCalculableDate(day.year, day.month, day.day);
    // The year and the weekday come from the date alone: a record whose
    // engine run fails keeps them (the batch writes them in its row).
    const int count = ThelemicYearCount(day.year, day.month, day.day);
    parts.Anno = AnnoNumeral(count, options.YearFormat);
    std::string dateText = Prefix(options.YearWord) + parts.Anno;
    const int weekday = DayOfWeek(date);
    // DayOfWeek counts from 1, hence the -1 index into kDies.
    parts.Dies = kDies[static_cast<std::size_t>(weekday - 1)];

    // The chart job always runs; the Picture run precedes the Wheel run, and every job is done
    // before the listing is read.
    runJob(AstrologJob::Chart, moment, std::string());
    if (options.WheelChart) {
        runJob(AstrologJob::Picture, moment, std::string());
        runJob(AstrologJob::Wheel, moment, std::string());
    }
    if (options.AspectCharts) {
        runJob(AstrologJob::Aspects, moment, std::string());
    }

    // The listing is read only as a regular file, bounded.
    const std::optional<std::vector<std::string>> chartLines =
        ReadEngineListing(workingFolder, kChartListing);
    // A listing that cannot be read back gets the plain message, without kSettingsFileCause.
    if (!chartLines) {
        throw Error(kNoListing);
    }
    // A listing that is there but cannot be read was most likely changed by
    // the engine's own settings.
    ChartListing listing;
    try {
        listing = ReadChartListing(*chartLines);
    } catch (const Error& e) {
        // Every ReadChartListing error, its own no-listing message for an empty file included,
        // gets kSettingsFileCause after a blank.
        throw Error(std::string(e.what()) + " " + kSettingsFileCause);
    }
    state.EngineHeading = listing.Heading;
    // ReadChartListing has ensured exactly one Sun body and one Moon body by here.
    for (const ChartListing::Body& body : listing.Bodies) {
        (body.Sun ? state.SolAt : state.LunaAt) = body.At;
    }
    if (options.YearBegins == YearBegins::Equinox) {
        // The year by the listing's own Sun: before its first minute in Aries
        // the year before still runs.
        const int atEquinox =
            ThelemicYearCount(day.year, day.month, day.day, options.YearBegins, state.SolAt);
        // The date-only check passed, but the equinox count can still fall below zero: 20 March
        // 1904 with the Sun still in Pisces gives -1.
        if (atEquinox < 0) {
            throw Error("Dates before the vernal equinox of 1904 have no Thelemic year");
        }
        // Anno is replaced only here; under the fixed turn the date-only numeral stands.
        parts.Anno = AnnoNumeral(atEquinox, options.YearFormat);
        dateText = Prefix(options.YearWord) + parts.Anno;
    }
    AppendChartSigns(listing, options.SignDegrees, dateText, parts);

    std::string weekdayText = "Dies " + parts.Dies;

    // CivilText gets the truncated date but the full pickedTime.
    const std::string civil = CivilText(options, date, pickedTime, format);
    CollapseBlanks(dateText);
    CollapseBlanks(weekdayText);
    parts.Civil = civil;

    CalculationResult result;
    result.Civil = civil;
    // One line joins all three parts with blanks, Two keeps the civil text on its own line, and
    // Three gives each part its own line.
    switch (options.Lines) {
    case LineCount::One:
        result.Lines = {dateText + " " + weekdayText + " " + civil};
        break;
    case LineCount::Two:
        result.Lines = {dateText + " " + weekdayText, civil};
        break;
    case LineCount::Three:
        result.Lines = {dateText, weekdayText, civil};
        break;
    }
    return result;
}

} // namespace nivor
