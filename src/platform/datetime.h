#pragma once

namespace nivor {

// The date-time value: days since 30 December 1899 00:00, the time of day as
// the fraction. For a value below zero the whole part counts days before that
// date and the fraction's magnitude is still the time of day (-1.25 is
// 29 December 1899, 06:00).
using DateTime = double;

struct DateParts {
    int year = 0;  // 1 to 9999
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
};

struct TimeParts {
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    int second = 0; // 0 to 59
    int msec = 0;   // 0 to 999
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);           // 0 for a month outside 1 to 12
bool IsValidDate(int year, int month, int day); // years 1 to 9999

// Encoding: false (and `out` untouched) for an invalid date or time.
bool TryEncodeDate(int year, int month, int day, DateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, DateTime& out);

// A date (whole days) and a time of day (a fraction) as one value: the time is
// added to a date from 30 December 1899 on and subtracted from an earlier one,
// so that the fraction's magnitude stays the time of day.
DateTime CombineDateTime(DateTime date, DateTime time);

// Decoding first takes the value to the nearest millisecond, so 0.9999999999
// decodes as the next day at 00:00:00.000. A date outside the years 1 to 9999
// decodes as all zeros; NaN counts as 0.
DateParts DecodeDate(DateTime value);
TimeParts DecodeTime(DateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(DateTime value);

} // namespace nivor
