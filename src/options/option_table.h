#pragma once

#include "options/option_values.h"

#include <array>

namespace nivor {

// One option chosen from a radio group: its key in the settings file, its
// field, the index a fresh start has (and a stored -1, "no item chosen",
// takes), and how many items the group has. The one map of keys and fields:
// loading, saving and the Options window all go by it. In save order.
struct ChoiceOption {
    const char* key;
    int OptionValues::*field;
    int defaultIndex;
    int items;
};

inline constexpr std::array<ChoiceOption, 9> kChoiceOptions{{
    {"DateFormat", &OptionValues::DateFormat, 1, kDateFormatItems},
    {"TimeFormat", &OptionValues::TimeFormat, 0, kTimeFormatItems},
    {"Lines", &OptionValues::Lines, 1, kLinesItems},
    {"Format", &OptionValues::YearFormat, 1, kFormatItems},
    {"Time", &OptionValues::DaylightTime, 0, kTimeItems},
    {"Aspect", &OptionValues::SignDegrees, 1, kAspectItems},
    {"Zodiac", &OptionValues::Zodiac, 0, kZodiacItems},
    {"House System", &OptionValues::HouseSystem, 0, kHouseSystemItems},
    {"Basic", &OptionValues::YearWord, 0, kBasicItems},
}};

// An option that is on or off, likewise; saved after the choices.
struct FlagOption {
    const char* key;
    bool OptionValues::*field;
    bool defaultValue;
};

inline constexpr std::array<FlagOption, 4> kFlagOptions{{
    {"Clear", &OptionValues::ClearOutput, true},
    {"Wheel Chart", &OptionValues::WheelChart, false},
    {"Aspect Charts", &OptionValues::AspectCharts, false},
    {"Hints", &OptionValues::Hints, true},
}};

// The entry of a choice field; null for a field that is none.
inline const ChoiceOption* ChoiceOptionFor(int OptionValues::*field) {
    for (const ChoiceOption& option : kChoiceOptions) {
        if (option.field == field) {
            return &option;
        }
    }
    return nullptr;
}

// A stored number as the option's index: above the range the last item,
// below it (and -1, no item chosen) the option's default.
inline int ChoiceFromStored(const ChoiceOption& option, int stored) {
    const int index = IndexFromStored(stored, option.items);
    return index == -1 ? option.defaultIndex : index;
}

} // namespace nivor
