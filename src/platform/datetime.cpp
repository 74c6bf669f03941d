#include "platform/datetime.h"

#include <cmath>

namespace nivor {

namespace {

constexpr long long kMsecPerDay = 86'400'000;

// Days from 1 January 0001 (day 1) to 30 December 1899 (day 0 of DateTime).
constexpr long long kDateDelta = 693'594;

// Values are clamped a little beyond 31 December 9999 (day 2958465) so that
// the millisecond count cannot overflow.
constexpr double kDayLimit = 3'000'000.0;

// The value as whole milliseconds, rounded to nearest (ties to even, as the
// x87 unit does), computed in extended precision. NaN counts as 0.
long long ToMsec(DateTime value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value > kDayLimit) {
        value = kDayLimit;
    } else if (value < -kDayLimit) {
        value = -kDayLimit;
    }
    return static_cast<long long>(std::nearbyint(static_cast<long double>(value) * kMsecPerDay));
}

// Day number counted from 1 January 0001 = 1. For a value below zero the whole
// days count toward the past and the time of day is the fraction's magnitude.
long long DayNumber(DateTime value) {
    return kDateDelta + ToMsec(value) / kMsecPerDay;
}

long long MsecOfDay(DateTime value) {
    const long long msec = ToMsec(value);
    return (msec < 0 ? -msec : msec) % kMsecPerDay;
}

const int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                 {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

} // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) {
        return 0;
    }
    return kDaysInMonth[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, DateTime& out) {
    if (!IsValidDate(year, month, day)) {
        return false;
    }
    long long days = day;
    for (int m = 1; m < month; ++m) {
        days += DaysInMonth(year, m);
    }
    const long long y = year - 1;
    out = static_cast<DateTime>(y * 365 + y / 4 - y / 100 + y / 400 + days - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, DateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999) {
        return false;
    }
    const long long total = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
    out = static_cast<DateTime>(total) / static_cast<DateTime>(kMsecPerDay);
    return true;
}

DateTime CombineDateTime(DateTime date, DateTime time) {
    return date >= 0 ? date + time : date - time;
}

DateParts DecodeDate(DateTime value) {
    DateParts parts;
    long long n = DayNumber(value); // 1 = 1 January 0001
    if (n < 1 || n > 3'652'059) {   // outside 1 January 0001 .. 31 December 9999
        return parts;
    }
    // Whole 400-, 100-, 4- and 1-year periods before the day.
    --n;
    long long year = 1;
    year += (n / 146'097) * 400;
    n %= 146'097;
    long long c = n / 36'524;
    if (c == 4) {
        c = 3;
    }
    year += c * 100;
    n -= c * 36'524;
    year += (n / 1461) * 4;
    n %= 1461;
    long long y = n / 365;
    if (y == 4) {
        y = 3;
    }
    year += y;
    n -= y * 365;
    int month = 1;
    while (n >= DaysInMonth(static_cast<int>(year), month)) {
        n -= DaysInMonth(static_cast<int>(year), month);
        ++month;
    }
    parts.year = static_cast<int>(year);
    parts.month = month;
    parts.day = static_cast<int>(n) + 1;
    return parts;
}

TimeParts DecodeTime(DateTime value) {
    long long msec = MsecOfDay(value);
    TimeParts parts;
    parts.msec = static_cast<int>(msec % 1000);
    msec /= 1000;
    parts.second = static_cast<int>(msec % 60);
    msec /= 60;
    parts.minute = static_cast<int>(msec % 60);
    parts.hour = static_cast<int>(msec / 60);
    return parts;
}

int DayOfWeek(DateTime value) {
    // Day 1 (1 January 0001) was a Monday.
    const long long n = DayNumber(value);
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

} // namespace nivor
