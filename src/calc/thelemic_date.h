#pragma once

#include "bridge/astrolog_job.h"
#include "options/option_values.h"
#include "platform/datetime.h"
#include "platform/format_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nivor {

// Where the chart listing puts a body: its sign's name and the whole degrees
// and minutes within the sign; -1 where the listing gives no number.
struct SignPosition {
    std::string Sign; // "Taurus"
    int Degree = -1;  // 0 to 29
    int Minute = -1;  // 0 to 59
};

// The parts of one calculation. Texts are single-byte Windows-1252.
struct ThelemicDate {
    std::string Anno;  // the two-tier year numeral, no prefix ("IVvi", "iv6")
    std::string Sol;   // the Sun's sign text ("Taurus" or " 6° Taurus")
    std::string Luna;  // the Moon's sign text
    std::string Dies;  // the short Latin weekday ("Solis")
    std::string Civil; // the civil date and time text after blank collapsing
};

struct CivilDay {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
};

// Program-wide values that each calculation writes and other commands read.
struct CalculationState {
    ChartMoment CurrentMoment;
    CivilDay NextDay;
    ThelemicDate LastThelemicDate;
    SignPosition SolAt;        // the Sun's place, whatever the Aspect option
    SignPosition LunaAt;       // the Moon's place
    std::string EngineHeading; // the chart listing's first line
};

// What the main window shows after a calculation.
struct CalculationResult {
    std::vector<std::string> Lines; // the result field's lines, by Lines
    std::string Civil;              // the application title and window caption
};

std::string RomanNumeral(unsigned n);                  // "" for 0, "IV" for 4
std::string SignName(const std::string& abbreviation); // "Tau" -> "Taurus"; else as given
void CollapseBlanks(std::string& text);                // each pair of blanks -> one

// The year count since 20 March 1904 (each year turning on 20 March); negative
// before then.
int ThelemicYearCount(int year, int month, int day);
// The year count under the Year Begins option. At the equinox, the year turns
// at the first minute the engine lists the Sun in Aries: a date in January or
// February, or in March or April with `sun` (the Sun's place the listing gives
// for that moment) still in Aquarius or Pisces, belongs to the year before.
// Under the sidereal zodiac that is the Sun's entry into the sidereal Aries.
int ThelemicYearCount(int year, int month, int day, YearBegins begins, const SignPosition& sun);
// The two-tier numeral of a count of 0 or more: "IVv" or "iv5".
std::string AnnoNumeral(int count, YearFormat format);

// The last year the engine computes: its ephemeris ends early in 3003, where
// Astrolog answers every body at 0 Aries with a success code.
inline constexpr int kLastComputableYear = 2999;

// Raises the calculation's date errors: Error("Dates before 20 March 1904
// have no Thelemic year") and Error("Dates after 2999 are beyond what the
// engine can compute").
void CheckCalculableDate(int year, int month, int day);

// The listings a calculation deletes before its runs: chart.txt, riseset.txt,
// risesetn.txt, planets.txt, wheel.txt, aspects.txt, chart.wmf in `workingFolder`.
void DeleteAstrologOutputs(const std::string& workingFolder = kDefaultWorkingFolder);
void DeleteAstrologOutputs(const EnginePlace& engine);

// What a calculation reads from the chart listing, read once. The Sun's line
// begins "Sun :" and the Moon's "Moon:" (any other line is not read, a heading
// that starts with the weekday "Sun" included); each holds the whole degrees
// in columns 7 and 8, the sign's abbreviation in columns 9 to 11 and the
// minutes in columns 12 and 13.
struct ChartListing {
    struct Body {
        bool Sun = false;    // else the Moon
        std::string Degrees; // columns 7 and 8 as written (" 6")
        SignPosition At;
    };
    std::string Heading;      // the first line
    std::vector<Body> Bodies; // the Sun's and the Moon's line, in listing order
};

// Reads the listing's lines. Raises Error("The engine wrote no chart listing.")
// for a listing that is empty or holds neither a Sun nor a Moon line (garbage,
// binary junk), Error("The engine's chart listing has no Sun line.") (or
// Moon) when one of them is missing, Error("The engine's chart listing has
// a Sun line Nivor cannot read (...): 'LINE'") when a line is not in that form
// (a sign of the twelve, degree 0 to 29, minute 0 to 59), and Error("The
// engine's chart listing has 3 Sun lines.") (or Moon) for more than one.
ChartListing ReadChartListing(const std::vector<std::string>& lines);

// Each Sun and Moon line appends its sign to `dateText` and sets parts.Sol or
// parts.Luna, by SignDegrees (Simple: " Sol in Taurus", Degrees:
// " Sol  6\xB0 Taurus").
void AppendChartSigns(const ChartListing& listing, SignDegrees signDegrees, std::string& dateText,
                      ThelemicDate& parts);

// The options for a face that shows the result alone (--date, the batch):
// the engine is asked only for the chart listing, not for the picture, wheel
// and aspects listings that only the output and chart windows show.
OptionValues ChartListingOnly(OptionValues options);

// The calculation behind the Calculate command, after the window shows
// "- Please wait -": deletes the old listings, decodes the picked date and time
// into state.CurrentMoment and state.NextDay, forms the year (the errors of
// CheckCalculableDate before any run), runs the Chart job and the Wheel and
// Aspects jobs the options ask for (the wheel as a Picture run, then a Wheel
// run), reads "chart.txt" in `workingFolder` once, and
// composes the text. Sol, Luna and Civil are emptied first and Anno and Dies
// set from the date before any run, so a failed calculation leaves none of an
// earlier one's parts, and keeps its own year and weekday. A missing listing raises
// Error("The engine wrote no chart listing."), and a listing without what
// the date needs raises ReadChartListing's errors followed by a blank and
// kSettingsFileCause.
CalculationResult CalculateThelemicDate(DateTime pickedDate, DateTime pickedTime,
                                        const OptionValues& options, const FormatSettings& format,
                                        const JobRunner& runJob, CalculationState& state,
                                        const std::string& workingFolder = kDefaultWorkingFolder);
// The same with the listings read from `engine` (its working folder, or its
// serving engine's answers).
CalculationResult CalculateThelemicDate(DateTime pickedDate, DateTime pickedTime,
                                        const OptionValues& options, const FormatSettings& format,
                                        const JobRunner& runJob, CalculationState& state,
                                        const EnginePlace& engine);

} // namespace nivor
