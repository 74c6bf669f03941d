#include "hours/rulers.h"

#include <array>

namespace nivor {

const std::string& RulerName(int ruler) {
    static const std::array<std::string, kRulerCount> kNames = {
        "Sun", "Venus", "Mercury", "Moon", "Saturn", "Jupiter", "Mars"};
    static const std::string kNone;
    if (ruler < 1 || ruler > kRulerCount)
        return kNone;
    return kNames[static_cast<std::size_t>(ruler - 1)];
}

int FirstRulerOfWeekday(int weekday) {
    // Sunday: Sun, Monday: Moon, Tuesday: Mars, Wednesday: Mercury,
    // Thursday: Jupiter, Friday: Venus, Saturday: Saturn.
    static constexpr std::array<int, 7> kFirst = {1, 4, 7, 3, 6, 2, 5};
    if (weekday < 1 || weekday > 7)
        return 0;
    return kFirst[static_cast<std::size_t>(weekday - 1)];
}

int RulerOfHour(int firstRuler, int n) {
    return (firstRuler - 1 + n - 1) % kRulerCount + 1;
}

} // namespace nivor
