#pragma once

#include <functional>
#include <string>

namespace nivor {

// Item counts of the option radio groups (the last index is the count - 1).
inline constexpr int kDateFormatItems = 3;   // Short Format, Long Format, None
inline constexpr int kTimeFormatItems = 3;   // Short Format, Long Format, None
inline constexpr int kLinesItems = 3;        // One Line, Two Lines, Three Lines
inline constexpr int kBasicItems = 3;        // An, Anno, None
inline constexpr int kAspectItems = 2;       // Simple, Degrees
inline constexpr int kFormatItems = 2;       // IVv, iv5
inline constexpr int kTimeItems = 2;         // Standard Time, Daylight Time
inline constexpr int kHouseSystemItems = 14; // Placidus ... None
inline constexpr int kZodiacItems = 2;       // Tropical, Siderial

// Every choice that shapes a calculation; one instance for the whole run.
// Indexes run from -1 (no item chosen, only from a stored value) to the last
// item; readers treat -1 and any unknown index by their fall-back branch. The
// place texts are kept exactly as typed.
struct OptionValues {
    int DateFormat = 1;
    int TimeFormat = 0;
    int Lines = 1;
    int YearWord = 0;
    int SignDegrees = 1;
    int YearFormat = 1;
    int DaylightTime = 0;
    int HouseSystem = 0;
    int Zodiac = 0;
    std::string Long = "93W21";
    std::string Lat = "45N05";
    std::string Zone = "6";
    bool ClearOutput = true;
    bool AspectCharts = false;
    bool WheelChart = false;
    bool Hints = true;

    // The installation defaults: as a fresh start but YearFormat 0 and YearWord 1;
    // the place stays; nothing is saved; hints come on at once (ApplyShowHints).
    void ResetToDefaults();
};

// A stored number as an item index: below -1 gives -1, beyond the last item
// gives the last item's index, anything else stays.
int IndexFromStored(int stored, int itemCount);

// The program-wide hints switch. The windows install the handler; until then
// ApplyShowHints only remembers the state. Installing a handler does not call
// it: a window that installs it late catches up with handler(ShowHints()).
// An empty handler uninstalls it. ShowHints() is true until first applied.
void SetShowHintsHandler(std::function<void(bool)> handler);
void ApplyShowHints(bool show);
bool ShowHints();

} // namespace nivor
