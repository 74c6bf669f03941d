/*
 * Converts calendar dates to Julian day numbers and back, switching from the Julian to the
 * Gregorian calendar on 15 October 1582, and formats dates, weekdays and 12-hour clock times. The
 * ordinal helper packs a date into one comparable number so that validity, leap years and the
 * choice of formula can test against the reform date. Forward and backward conversion follow the
 * same Meeus algorithm, so a valid date survives a round trip unchanged.
 */
#include "civil_date.h"

#include <cmath>
#include <cstdio>

namespace nivor::engine {

namespace {

// Ordinal of a date for comparisons around the calendar reform.
long ordinal(int year, int month, int day) {
    // With month and day below 100, the number orders like the date: 15 October 1582 gives
    // 15821015.
    return (year * 100L + month) * 100L + day;
}

bool isGregorian(int year, int month, int day) {
    return ordinal(year, month, day) >= ordinal(1582, 10, 15);
}

bool isLeapYear(int year, bool gregorian) {
    // In the Julian calendar every fourth year is a leap year; the Gregorian one also drops
    // century years not divisible by 400.
    if (year % 4 != 0)
        return false;
    if (!gregorian)
        return true;
    return year % 100 != 0 || year % 400 == 0;
}

constexpr double kFirstGregorianDay = 2299160.5; // 15 October 1582, 0h

} // namespace

bool operator==(const CivilDate& a, const CivilDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // February counts as Gregorian only after 1582; since the reform came in October, this agrees
    // with the reform date.
    if (month == 2 && isLeapYear(year, year > 1582))
        return 29;
    return days[month - 1];
}

bool isValidDate(const CivilDate& date) {
    if (date.day < 1 || date.day > daysInMonth(date.year, date.month))
        return false;
    long o = ordinal(date.year, date.month, date.day);
    // Rejects the ten days dropped at the reform.
    return o < ordinal(1582, 10, 5) || o > ordinal(1582, 10, 14);
}

double julianDayAtMidnight(const CivilDate& date) {
    // Meeus, Astronomical Algorithms, chapter 7.
    int y = date.year;
    int m = date.month;
    // January and February are counted as months 13 and 14 of the year before, so the leap day
    // falls at the end of the counted year.
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    int b = 0;
    if (isGregorian(date.year, date.month, date.day)) {
        int a = static_cast<int>(std::floor(y / 100.0));
        b = 2 - a + static_cast<int>(std::floor(a / 4.0));
    }
    // Tracing 1 January 2000: y 1999, m 13, b -13, giving 2452653 + 428 + 1 - 13 - 1524.5 =
    // 2451544.5.
    return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + date.day + b - 1524.5;
}

CivilDate civilDateOf(double julianDay) {
    // Adding 0.5 moves from the midnight-based value to the noon-based day number, so any moment
    // within a civil day gives the same z.
    double z = std::floor(julianDay + 0.5);
    double a = z;
    if (julianDay >= kFirstGregorianDay) {
        double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1 + alpha - std::floor(alpha / 4);
    }
    double b = a + 1524;
    double c = std::floor((b - 122.1) / 365.25);
    double d = std::floor(365.25 * c);
    double e = std::floor((b - d) / 30.6001);
    CivilDate date;
    date.day = static_cast<int>(b - d - std::floor(30.6001 * e));
    date.month = static_cast<int>(e < 14 ? e - 1 : e - 13);
    date.year = static_cast<int>(date.month > 2 ? c - 4716 : c - 4715);
    return date;
}

int weekdayOf(double julianDay) {
    // Adding 1.5 makes 2451544.5 (1 January 2000) give 2451546, which is 6, Saturday; the second
    // modulo keeps negative day numbers in 0 to 6.
    long n = static_cast<long>(std::floor(julianDay + 1.5));
    return static_cast<int>(((n % 7) + 7) % 7);
}

const char* weekdayAbbreviation(int weekday) {
    static const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return names[((weekday % 7) + 7) % 7];
}

std::string formatDate(const CivilDate& date, bool dayFirst) {
    char buffer[48];
    if (dayFirst)
        std::snprintf(buffer, sizeof buffer, "%02d-%02d-%d", date.day, date.month, date.year);
    else
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", date.month, date.day, date.year);
    return buffer;
}

std::string formatClock12(int minutesOfDay) {
    int hour = minutesOfDay / 60;
    int minute = minutesOfDay % 60;
    // Hours 0 and 12 print as 12, so 0 gives "12:00am" and 780 gives "1:00pm".
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d:%02d%s", hour12, minute, hour < 12 ? "am" : "pm");
    return buffer;
}

} // namespace nivor::engine
