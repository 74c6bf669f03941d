#pragma once

#include "hours/planetary_hours.h"

#include <functional>
#include <optional>
#include <vector>

namespace nivor {

// The hours of one planetary day as instants: what following the hour in
// force needs, free of the clocks' changes.
struct UtcHours {
    std::vector<long long> Bounds; // 25: each hour's start (UTC seconds), then the last one's end
    std::vector<int> Rulers;       // 24: the day hours, then the night hours
};

// The instants of a table's hours: the table's own UtcBounds (a zone name),
// or its local times in the fixed offset `secondsEast` (a zone in hours).
std::vector<long long> HourUtcBounds(const PlanetaryHoursTable& table, int secondsEast);
UtcHours UtcHoursOf(const PlanetaryHoursTable& table, int secondsEast);

// One hour in force.
struct ScheduledHour {
    int Index = 0; // 0 to 23: the day hours, then the night hours
    int Ruler = 0; // 1 to 7, see RulerName
    bool Night = false;
    long long Start = 0; // UTC seconds
    long long End = 0;   // the next change: the next hour's start
};

// Follows the hour in force by an injected clock. The planetary day is made
// (by `dayAt`, for the instant asked) only when the clock stands outside the
// day held: after its last hour (the next sunrise), before its first (a clock
// set back), or after a suspend of any length; a change of date at midnight
// or of the clocks' offset changes nothing, since the hours are instants.
class HourSchedule {
public:
    using Clock = std::function<long long()>; // now, UTC seconds
    // The hours of the planetary day in force at an instant, or nothing when
    // there are none (polar day or night, or the hours could not be made).
    using DayAt = std::function<std::optional<UtcHours>(long long utc)>;

    // How long to wait before asking again when there are no hours.
    static constexpr long long kRetrySeconds = 3600;

    HourSchedule(Clock clock, DayAt dayAt);

    // The hour in force now; nothing without hours.
    std::optional<ScheduledHour> Current();

    // When the hour in force changes (its end), or, without hours, when to
    // ask again. Never earlier than one second after now.
    long long NextChange();

    // Forgets the day held (the place or zone changed): the next question
    // makes it afresh.
    void Reset() { day_.reset(); }

private:
    std::optional<ScheduledHour> Find(long long now) const;

    Clock clock_;
    DayAt dayAt_;
    std::optional<UtcHours> day_;
};

} // namespace nivor
