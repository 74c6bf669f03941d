#pragma once

#include "options/option_values.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace nivor {

// One option chosen from a radio group: its key in the settings file, how to
// read and set its field as an item index, the index a fresh start has, how
// many items the group has, and the item a stored number below the range (-1,
// "no item chosen", included) stands for. The one map of keys and fields:
// loading, saving and the Options window all go by it. `set` takes an index
// within 0 to items - 1 only.
struct ChoiceOption {
    const char* key;
    int (*get)(const OptionValues&);
    void (*set)(OptionValues&, int index);
    int defaultIndex;
    int items;
    int belowRangeIndex;
};

namespace option_table_detail {

template <auto Field>
using ChoiceType = std::remove_cvref_t<decltype(std::declval<OptionValues&>().*Field)>;

template <auto Field> int GetChoice(const OptionValues& values) {
    return static_cast<int>(values.*Field);
}

template <auto Field> void SetChoice(OptionValues& values, int index) {
    values.*Field = static_cast<ChoiceType<Field>>(index);
}

// The entry of one field: its item count from its type, its default from
// fresh OptionChoices. A number below the range stands for `belowRange`: the
// item whose result the readers give any value that matches none of theirs
// (no date, no word before the year, the "IVv" numerals, standard time, the
// tropical zodiac).
template <auto Field> constexpr ChoiceOption Choice(const char* key, ChoiceType<Field> belowRange) {
    using E = ChoiceType<Field>;
    static_assert(std::is_enum_v<E> && kChoiceItems<E> > 0);
    return {key,
            &GetChoice<Field>,
            &SetChoice<Field>,
            static_cast<int>(OptionChoices{}.*Field),
            kChoiceItems<E>,
            static_cast<int>(belowRange)};
}

// The entry of a field whose readers would give a broken result for a value
// matching none of theirs (no result line, no sign, a house system the engine
// refuses): below the range it takes its default.
template <auto Field> constexpr ChoiceOption Choice(const char* key) {
    return Choice<Field>(key, OptionChoices{}.*Field);
}

} // namespace option_table_detail

// In save order.
inline constexpr std::array<ChoiceOption, 9> kChoiceOptions{{
    option_table_detail::Choice<&OptionValues::DateFormat>("DateFormat", DateFormat::None),
    option_table_detail::Choice<&OptionValues::TimeFormat>("TimeFormat", TimeFormat::None),
    option_table_detail::Choice<&OptionValues::Lines>("Lines"),
    option_table_detail::Choice<&OptionValues::YearFormat>("Format", YearFormat::AllRoman),
    option_table_detail::Choice<&OptionValues::DaylightTime>("Time", DaylightTime::Standard),
    option_table_detail::Choice<&OptionValues::SignDegrees>("Aspect"),
    option_table_detail::Choice<&OptionValues::Zodiac>("Zodiac", Zodiac::Tropical),
    option_table_detail::Choice<&OptionValues::HouseSystem>("House System"),
    option_table_detail::Choice<&OptionValues::YearWord>("Basic", YearWord::None),
}};

// The entry of a choice field; a field the table lacks does not compile.
template <auto Field> constexpr const ChoiceOption& ChoiceOptionFor() {
    constexpr std::size_t index = [] {
        std::size_t i = 0;
        while (i < kChoiceOptions.size() &&
               kChoiceOptions[i].get != &option_table_detail::GetChoice<Field>) {
            ++i;
        }
        return i;
    }();
    static_assert(index < kChoiceOptions.size(), "a choice field without a table entry");
    return kChoiceOptions[index];
}

// An option that is on or off, likewise; saved after the choices.
struct FlagOption {
    const char* key;
    bool OptionValues::*field;
    bool defaultValue;
};

namespace option_table_detail {

constexpr FlagOption Flag(const char* key, bool OptionChoices::*field) {
    return {key, field, OptionChoices{}.*field};
}

} // namespace option_table_detail

inline constexpr std::array<FlagOption, 4> kFlagOptions{{
    option_table_detail::Flag("Clear", &OptionValues::ClearOutput),
    option_table_detail::Flag("Wheel Chart", &OptionValues::WheelChart),
    option_table_detail::Flag("Aspect Charts", &OptionValues::AspectCharts),
    option_table_detail::Flag("Hints", &OptionValues::Hints),
}};

// A stored number as the option's index: above the range the last item,
// below it (and -1, no item chosen) the option's belowRangeIndex.
inline int ChoiceFromStored(const ChoiceOption& option, int stored) {
    const int index = IndexFromStored(stored, option.items);
    return index == -1 ? option.belowRangeIndex : index;
}

} // namespace nivor
