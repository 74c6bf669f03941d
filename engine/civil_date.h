#pragma once

#include <string>

namespace nivor::engine {

// A calendar date: Gregorian from 15 October 1582 on, Julian before (as the
// almanacs count). Years are astronomical: 0 is 1 BC.
struct CivilDate {
    int year = 2000;
    int month = 1;
    int day = 1;
};

bool operator==(const CivilDate& a, const CivilDate& b);

// Days in the month of that calendar; 0 for a month outside 1 to 12.
int daysInMonth(int year, int month);

// False for days that no calendar had: 5 to 14 October 1582, 30 February.
bool isValidDate(const CivilDate& date);

// Julian day number of the date's midnight (a .5 value), and back. Time scale
// is whatever the caller means (UT in this engine).
double julianDayAtMidnight(const CivilDate& date);
CivilDate civilDateOf(double julianDay);

// 0 Sunday to 6 Saturday for the civil day that contains julianDay.
int weekdayOf(double julianDay);
const char* weekdayAbbreviation(int weekday);

// "5/21/2024" month first; with dayFirst "21-05-2024".
std::string formatDate(const CivilDate& date, bool dayFirst);

// 12-hour clock with a lower-case mark: "3:07pm", "12:00am" (midnight).
std::string formatClock12(int minutesOfDay);

} // namespace nivor::engine
