/*
 * Writes a set of planetary hours as iCalendar text. CalendarText emits the calendar header and
 * then one event per hour. UtcText produces every timestamp, Escaped every text value and UidPlace
 * the place part of each UID, while RulerSummary and HourDescription supply the event text. Every
 * line passes through AddLine, which folds it and adds the CR LF ending.
 */
#include "hours/hours_calendar.h"

#include "hours/rulers.h"

#include <cstdio>
#include <ctime>

namespace nivor {

namespace {

// "20240320T111500Z".
std::string UtcText(long long seconds) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r breaks the seconds down in UTC, which is why the text ends in Z whatever the local
    // zone is.
    gmtime_r(&value, &parts);
    char text[96];
    // snprintf cuts the output at the buffer size, so a field wider than its minimum cannot run
    // past the buffer.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// A TEXT value with its backslashes, semicolons, commas and line ends escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// The place as it may stand in a UID: letters and digits, the rest as "-".
std::string UidPlace(const std::string& place) {
    std::string out;
    for (const char c : place) {
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
        // Each byte outside the plain set becomes one '-', so a multibyte UTF-8 character becomes
        // several dashes.
        out += plain ? c : '-';
    }
    return out;
}

// One content line, folded: at most 75 octets a line, a continuation line
// beginning with a blank, and a UTF-8 character never cut.
void AddLine(std::string& out, const std::string& line) {
    std::size_t at = 0;
    std::size_t room = 75;
    // For a line of 100 ASCII octets, the first piece takes 75 octets, and the remaining 25 fit
    // within 74, which ends the loop.
    while (line.size() - at > room) {
        std::size_t cut = at + room;
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
        // falls before a character's lead byte.
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line, at, cut - at);
        out += "\r\n ";
        at = cut;
        room = 74; // the blank that begins the continuation counts
    }
    out.append(line, at, std::string::npos);
    out += "\r\n";
}

} // namespace

std::string RulerSummary(int ruler) {
    static const char* const symbols[] = {"\u2609", "\u2640", "\u263F", "\u263D",
                                          "\u2644", "\u2643", "\u2642"};
    // A ruler outside 1 to 7 gets its name alone instead of an index past the symbols.
    if (ruler < 1 || ruler > kRulerCount)
        return RulerName(ruler);
    // U+FE0E asks for the text rather than the emoji form of the preceding symbol.
    return std::string(symbols[ruler - 1]) + "\uFE0E " + RulerName(ruler);
}

std::string HourDescription(const CalendarHour& hour) {
    return std::string(hour.Night ? "Night" : "Day") + " hour " + std::to_string(hour.HourInHalf) +
           " of 12";
}

std::string CalendarText(const HoursCalendar& calendar) {
    std::string out;
    AddLine(out, "BEGIN:VCALENDAR");
    AddLine(out, "VERSION:2.0");
    AddLine(out, "PRODID:-//Nivor//Planetary hours//EN");
    AddLine(out, "CALSCALE:GREGORIAN");
    AddLine(out, "X-WR-CALNAME:" + Escaped("Planetary hours " + calendar.Place));
    std::string description = "Planetary hours at " + calendar.Place;
    if (!calendar.Zone.empty())
        description += " (zone " + calendar.Zone + ")";
    if (!calendar.Note.empty())
        description += ". " + calendar.Note;
    AddLine(out, "X-WR-CALDESC:" + Escaped(description));
    // One stamp is written into every event.
    const std::string stamp = UtcText(calendar.Stamp);
    const std::string place = UidPlace(calendar.Place);
    for (const CalendarHour& hour : calendar.Hours) {
        char day[48];
        std::snprintf(day, sizeof day, "%04d%02d%02d", hour.DayYear, hour.DayMonth, hour.DayDay);
        char number[24];
        // The hour number is d or n followed by two digits, so night hour 3 reads n03.
        std::snprintf(number, sizeof number, "%c%02d", hour.Night ? 'n' : 'd', hour.HourInHalf);
        AddLine(out, "BEGIN:VEVENT");
        // Planetary date, hour number and place do not change when the same hours are written
        // again, so the UID stays the same.
        AddLine(out, "UID:" + std::string(day) + "-" + number + "-" + place + "@nivor");
        AddLine(out, "DTSTAMP:" + stamp);
        AddLine(out, "DTSTART:" + UtcText(hour.UtcStart));
        AddLine(out, "DTEND:" + UtcText(hour.UtcEnd));
        AddLine(out, "SUMMARY:" + Escaped(RulerSummary(hour.Ruler)));
        AddLine(out, "DESCRIPTION:" + Escaped(HourDescription(hour)));
        AddLine(out, "TRANSP:TRANSPARENT");
        AddLine(out, "END:VEVENT");
    }
    AddLine(out, "END:VCALENDAR");
    return out;
}

} // namespace nivor
