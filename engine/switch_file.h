#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "civil_date.h"

namespace nivor::engine {

// The bodies an `R` switch can add to the listings, in listing order. All six
// start restricted (left out); `R` restricts: `=R Chir` leaves Chiron out,
// `_R Chir` shows it, `-R Chir` and `/R Chir` toggle it. The Sun and the Moon
// (`Sun`, `Moo`) are always shown: `_R Sun Moo` is accepted, restricting them
// is refused.
//
// Settings that a front end pins against Astrolog's own settings file are
// accepted in the form this engine always computes by and ignored: the clear
// forms `_k`, `_k0`, `_h`, `_sr`, `_YV`, `_Yr`, `_Yh`, `_YT`, `_3`, `_9`,
// `_f`; `sz`, `v`; `Ys 0`, `x 1`, `YRZ 0 0 0 0` and `:d N`. Any other form of
// them is refused as not supported.
enum class Extra { Chiron, Ceres, Pallas, Juno, Vesta, Lilith };
constexpr int kExtraCount = 6;

// The listings the switch file asks for; with none of them the chart listing
// goes to the output.
enum class Listing { AspectList, AspectGrid, Influence, Horizon, RiseSet, TextWheel };

// The chart's moment and place as `qb` gives them.
struct ChartMoment {
    CivilDate date;
    int secondsOfDay = 0;  // local clock time
    bool daylight = false; // "DT": the clock runs one hour ahead of standard time
    double zoneHours = 0;  // hours west of Greenwich (UTC-6 is 6)
    double longitude = 0;  // degrees, east positive
    double latitude = 0;   // degrees, north positive
    // Hours to add to the local clock time to get UT.
    double clockToUtHours() const { return zoneHours - (daylight ? 1.0 : 0.0); }
};

// Everything a switch file asks for, checked.
struct ChartRequest {
    ChartMoment moment;
    std::optional<std::string> outputFile;  // os; standard output when absent
    int houseSystem = 0;                    // c: 0 Placidus ... 12 Whole sign, 13 none
    bool sidereal = false;                  // s: Fagan-Bradley
    bool dayFirst = false;                  // Yd
    std::array<bool, kExtraCount> extras{}; // shown (not restricted)
    std::vector<Listing> listings;          // in the order of their first switch
    bool metafile = false;                  // XM0
    std::optional<std::string> pictureFile; // Xo
    int wheelRows = 10;                     // w N
};

// Reads a switch file's text (its name is used in messages only). Throws
// EngineError with a message that names the switch, the problem and the line.
ChartRequest parseSwitchFile(std::string_view text, const std::string& fileName);

// A file name the switch file may use: a plain name inside the working folder,
// without path separators and without "..". Throws EngineError otherwise.
void checkPlainFileName(const std::string& name, const std::string& what);

} // namespace nivor::engine
