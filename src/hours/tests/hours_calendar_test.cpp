#include "hours/hours_calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nivor {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Unfolded content lines, as a reader joins them.
std::vector<std::string> Unfolded(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == ' ' && !out.empty())
            out.back() += line.substr(1);
        else
            out.push_back(line);
    }
    return out;
}

HoursCalendar OneHour() {
    HoursCalendar calendar;
    calendar.Place = "93W21 45N05";
    calendar.Zone = "America/Chicago";
    calendar.Stamp = 1710936000; // 2024-03-20 12:00 UTC
    CalendarHour hour;
    hour.UtcStart = 1710936900;
    hour.UtcEnd = 1710940560;
    hour.Ruler = 3;
    hour.Night = false;
    hour.HourInHalf = 3;
    hour.DayYear = 2024;
    hour.DayMonth = 3;
    hour.DayDay = 20;
    calendar.Hours.push_back(hour);
    return calendar;
}

TEST(HoursCalendar, OneEventInUtcWithRulerAndPlaceInItsDay) {
    const std::vector<std::string> lines = Unfolded(Lines(CalendarText(OneHour())));
    const std::vector<std::string> event(std::find(lines.begin(), lines.end(), "BEGIN:VEVENT"),
                                         lines.end());
    EXPECT_EQ(event,
              (std::vector<std::string>{"BEGIN:VEVENT", "UID:20240320-d03-93W21-45N05@nivor",
                                        "DTSTAMP:20240320T120000Z", "DTSTART:20240320T121500Z",
                                        "DTEND:20240320T131600Z", "SUMMARY:\u263F\uFE0E Mercury",
                                        "DESCRIPTION:Day hour 3 of 12", "TRANSP:TRANSPARENT",
                                        "END:VEVENT", "END:VCALENDAR"}));
    EXPECT_EQ(lines.front(), "BEGIN:VCALENDAR");
}

// A long note is folded at 75 octets, never inside a UTF-8 character, and
// its commas and semicolons escaped; unfolding gives it back.
TEST(HoursCalendar, LongTextIsFoldedAndEscaped) {
    HoursCalendar calendar = OneHour();
    calendar.Place = "T\u00F8rshavn\u2609\u2609\u2609";
    calendar.Note = "The hours stop before Friday, May 17, 2024: the Sun does not rise; "
                    "\u2609\u2609\u2609\u2609\u2609\u2609\u2609\u2609\u2609\u2609 so there are "
                    "no planetary hours.";
    const std::vector<std::string> raw = Lines(CalendarText(calendar));
    for (const std::string& line : raw) {
        EXPECT_LE(line.size(), 75u) << line;
        ASSERT_FALSE(line.empty());
        const auto first = static_cast<unsigned char>(line[line[0] == ' ' ? 1 : 0]);
        EXPECT_NE(first & 0xC0, 0x80) << "a line begins inside a character: " << line;
    }
    const std::vector<std::string> lines = Unfolded(raw);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "X-WR-CALDESC:Planetary hours at T\u00F8rshavn\u2609\u2609\u2609 (zone "
                        "America/Chicago). The hours stop before Friday\\, May 17\\, 2024: the "
                        "Sun does not rise\\; \u2609\u2609\u2609\u2609\u2609\u2609\u2609\u2609"
                        "\u2609\u2609 so there are no planetary hours."),
              lines.end());
    // The UID holds only safe characters.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "UID:20240320-d03-T--rshavn---------@nivor"),
              lines.end());
}

TEST(HoursCalendar, NightHourDescription) {
    CalendarHour hour;
    hour.Night = true;
    hour.HourInHalf = 11;
    EXPECT_EQ(HourDescription(hour), "Night hour 11 of 12");
    EXPECT_EQ(RulerSummary(7), "\u2642\uFE0E Mars");
    EXPECT_EQ(RulerSummary(0), "");
}

} // namespace
} // namespace nivor
