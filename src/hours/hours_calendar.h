#pragma once

#include <string>
#include <vector>

namespace nivor {

// One planetary hour as a calendar event.
struct CalendarHour {
    long long UtcStart = 0; // seconds since 1970-01-01 00:00 UTC
    long long UtcEnd = 0;
    int Ruler = 0;      // 1 to 7, see RulerName
    bool Night = false; // one of the night's hours
    int HourInHalf = 0; // 1 to 12 within the day or the night
    int DayYear = 0;    // the civil date whose sunrise begins the hour's planetary day
    int DayMonth = 0;
    int DayDay = 0;
};

// What a calendar of planetary hours holds.
struct HoursCalendar {
    std::string Place;   // "93W21 45N05": the place as the options state it (UTF-8)
    std::string Zone;    // the zone the hours were made in, for the description
    long long Stamp = 0; // when the file is written (DTSTAMP), UTC seconds
    std::vector<CalendarHour> Hours;
    std::string Note; // said once in the calendar's description (the hours stop early), or empty
};

// "☉︎ Sun": the planet's symbol (drawn as text, U+FE0E) and its name.
std::string RulerSummary(int ruler);

// "Day hour 3 of 12" or "Night hour 11 of 12".
std::string HourDescription(const CalendarHour& hour);

// The calendar as an iCalendar file (RFC 5545): a VCALENDAR with one VEVENT
// per hour, its start and end in UTC, the ruler as its SUMMARY and the hour's
// place in its day or night as its DESCRIPTION. Each UID is made from the
// hour's planetary day, its number within that day and the place, so a file
// of the same hours imported again replaces the events rather than adding
// them twice. Lines end in CR LF and are folded at 75 octets, never inside a
// UTF-8 character; text values are escaped.
std::string CalendarText(const HoursCalendar& calendar);

} // namespace nivor
