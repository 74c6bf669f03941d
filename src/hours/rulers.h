#pragma once

#include <string>

namespace nivor {

// Rulers of the planetary hours, numbered 1 to 7 in the Chaldean order
// starting at the Sun: Sun, Venus, Mercury, Moon, Saturn, Jupiter, Mars; after
// 7 the cycle starts again at 1.
inline constexpr int kRulerCount = 7;

// The name shown for a ruler number 1 to 7 ("Sun" ... "Mars"); an empty text
// for any other number.
const std::string& RulerName(int ruler);

// The ruler of the first day hour for a weekday, 1 = Sunday to 7 = Saturday:
// the planet the day is named after. 0 for a weekday outside 1 to 7.
int FirstRulerOfWeekday(int weekday);

// The ruler of hour n of a day whose first hour has ruler `firstRuler`: n is
// 1 to 12 for the day hours and 13 to 24 for the night hours.
int RulerOfHour(int firstRuler, int n);

} // namespace nivor
