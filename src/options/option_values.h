#pragma once

#include <functional>
#include <string>

namespace nivor {

// Each option chosen from a radio group is an enumeration whose items stand
// in the group's order: an item's number is the radio button's index and the
// number the settings file stores. kChoiceItems<E> is how many items it has.
template <class E> inline constexpr int kChoiceItems = 0;

enum class DateFormat { Short, Long, None };
template <> inline constexpr int kChoiceItems<DateFormat> = 3;

enum class TimeFormat { Short, Long, None };
template <> inline constexpr int kChoiceItems<TimeFormat> = 3;

// How many lines the result takes.
enum class LineCount { One, Two, Three };
template <> inline constexpr int kChoiceItems<LineCount> = 3;

// The word before the year: "An ", "Anno " or none.
enum class YearWord { An, Anno, None };
template <> inline constexpr int kChoiceItems<YearWord> = 3;

// The Sun's and the Moon's signs: " Sol in Taurus" or with the whole degrees,
// " Sol  6\xB0 Taurus".
enum class SignDegrees { Simple, Degrees };
template <> inline constexpr int kChoiceItems<SignDegrees> = 2;

// The year's numeral: the cycle of 22 years and the year in it. AllRoman is
// "IVv" (the cycle in capitals, the year in small letters); RomanAndDigits is
// "iv5" (the cycle in small letters, the year in digits).
enum class YearFormat { AllRoman, RomanAndDigits };
template <> inline constexpr int kChoiceItems<YearFormat> = 2;

// Whether a given time is read as standard time or as daylight time.
enum class DaylightTime { Standard, Daylight };
template <> inline constexpr int kChoiceItems<DaylightTime> = 2;

// The engine's house systems, numbered as its "/c" switch numbers them.
enum class HouseSystem {
    Placidus,
    Koch,
    Equal,
    Campanus,
    Meridian,
    Regiomontanus,
    Porphyry,
    Morinus,
    Topocentric,
    Alcabitius,
    EqualMidheaven, // "Equal (MC)"
    NeoPorphyry,
    WholeSign,
    None,
};
template <> inline constexpr int kChoiceItems<HouseSystem> = 14;

enum class Zodiac { Tropical, Sidereal };
template <> inline constexpr int kChoiceItems<Zodiac> = 2;

// When the Thelemic year turns: on the civil date 20 March at 00:00, or at
// the vernal equinox, the first minute the engine lists the Sun at 0° Aries.
enum class YearBegins { TwentyMarch, Equinox };
template <> inline constexpr int kChoiceItems<YearBegins> = 2;

// The options chosen in radio groups and check boxes: everything but the
// place. The initial values are the fresh start's (and the settings file's
// defaults); being plain values they are constants the table of settings keys
// takes its defaults from.
struct OptionChoices {
    nivor::DateFormat DateFormat = nivor::DateFormat::Long;
    nivor::TimeFormat TimeFormat = nivor::TimeFormat::Short;
    nivor::LineCount Lines = nivor::LineCount::Two;
    nivor::YearWord YearWord = nivor::YearWord::An;
    nivor::SignDegrees SignDegrees = nivor::SignDegrees::Degrees;
    nivor::YearFormat YearFormat = nivor::YearFormat::RomanAndDigits;
    nivor::DaylightTime DaylightTime = nivor::DaylightTime::Standard;
    nivor::HouseSystem HouseSystem = nivor::HouseSystem::Placidus;
    nivor::Zodiac Zodiac = nivor::Zodiac::Tropical;
    nivor::YearBegins YearBegins = nivor::YearBegins::TwentyMarch;
    bool ClearOutput = true;
    bool AspectCharts = false;
    bool WheelChart = false;
    bool Hints = true;
};

// Every choice that shapes a calculation, with the place; one instance for
// the whole run. The place texts are kept exactly as typed.
struct OptionValues : OptionChoices {
    std::string Longitude = "93W21";
    std::string Latitude = "45N05";
    std::string Zone = "6";

    // The installation defaults: as a fresh start but YearFormat AllRoman and
    // YearWord Anno; the place stays; nothing is saved; hints come on at once
    // (ApplyShowHints).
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
