/*
 * Turns a table of planetary hours into UTC instants and follows the hour in force from an
 * injected clock. HourUtcBounds and UtcHoursOf build the 25 bounds and 24 rulers that HourSchedule
 * keeps in day_. Current looks the clock up in that day and asks dayAt_ for a new day only when
 * the lookup fails, dropping any day that Usable rejects. NextChange calls Current and reports
 * when to look again.
 */
#include "hours/hour_schedule.h"

#include "hours/hours_table.h"

#include <algorithm>
#include <cmath>

namespace nivor {

namespace {

constexpr DateTime kUnixEpoch = 25569.0; // 1 January 1970 00:00
constexpr double kSecondsPerDay = 86400.0;

// Only a day with 25 non-decreasing bounds, 24 rulers and a positive total span is kept, which
// lets Find index Rulers and bounds[index + 1] without further checks.
bool Usable(const UtcHours& hours) {
    return hours.Bounds.size() == 2 * kHoursPerHalf + 1 &&
           hours.Rulers.size() == 2 * kHoursPerHalf &&
           std::is_sorted(hours.Bounds.begin(), hours.Bounds.end()) &&
           hours.Bounds.front() < hours.Bounds.back();
}

} // namespace

std::vector<long long> HourUtcBounds(const PlanetaryHoursTable& table, int secondsEast) {
    if (!table.UtcBounds.empty())
        return table.UtcBounds;
    const auto utc = [secondsEast](DateTime local) {
        // Local days since the epoch become seconds, rounded to the nearest, less the offset east:
        // local 25569.5 with secondsEast 3600 gives 43200 - 3600 = 39600.
        return std::llround((local - kUnixEpoch) * kSecondsPerDay) - secondsEast;
    };
    std::vector<long long> bounds;
    for (const PlanetaryHour& hour : table.Hours)
        bounds.push_back(utc(hour.Start));
    // The last hour's end closes the list, so there is one more bound than there are hours.
    if (!table.Hours.empty())
        bounds.push_back(utc(table.Hours.back().End));
    return bounds;
}

UtcHours UtcHoursOf(const PlanetaryHoursTable& table, int secondsEast) {
    UtcHours hours;
    hours.Bounds = HourUtcBounds(table, secondsEast);
    for (const PlanetaryHour& hour : table.Hours)
        hours.Rulers.push_back(hour.Ruler);
    return hours;
}

HourSchedule::HourSchedule(Clock clock, DayAt dayAt)
    : clock_(std::move(clock)), dayAt_(std::move(dayAt)) {}

std::optional<ScheduledHour> HourSchedule::Find(long long now) const {
    if (!day_)
        return std::nullopt;
    const std::vector<long long>& bounds = day_->Bounds;
    if (now < bounds.front() || now >= bounds.back())
        return std::nullopt;
    // The last start at or before now.
    const auto after = std::upper_bound(bounds.begin(), bounds.end() - 1, now);
    const int index = static_cast<int>(after - bounds.begin()) - 1;
    ScheduledHour hour;
    hour.Index = index;
    hour.Ruler = day_->Rulers[static_cast<std::size_t>(index)];
    hour.Night = index >= kHoursPerHalf;
    hour.Start = bounds[static_cast<std::size_t>(index)];
    hour.End = bounds[static_cast<std::size_t>(index) + 1];
    return hour;
}

std::optional<ScheduledHour> HourSchedule::Current() {
    const long long now = clock_();
    if (auto hour = Find(now))
        return hour;
    // Only a failed lookup rebuilds the day, so while the clock stays within one planetary day
    // dayAt_ is not called.
    day_ = dayAt_(now);
    if (day_ && !Usable(*day_))
        day_.reset();
    // A new day that still does not hold now, or no day at all, yields nothing, and the next call
    // asks dayAt_ again.
    return Find(now);
}

long long HourSchedule::NextChange() {
    const long long now = clock_();
    const std::optional<ScheduledHour> hour = Current();
    if (!hour)
        return now + kRetrySeconds;
    // The max keeps the next wake-up at least one second ahead, even when End is not later than
    // now.
    return std::max(hour->End, now + 1);
}

} // namespace nivor
