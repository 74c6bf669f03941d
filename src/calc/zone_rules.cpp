#include "calc/zone_rules.h"

#include <algorithm>

namespace nivor {

long long WallClockSeconds(const LocalClock& clock) {
    // Days since 1970-01-01 of a proleptic Gregorian date, counted in eras of
    // 400 years that begin on 1 March.
    const long long year = clock.Month <= 2 ? clock.Year - 1 : clock.Year;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long month = clock.Month > 2 ? clock.Month - 3 : clock.Month + 9;
    const long long dayOfYear = (153 * month + 2) / 5 + clock.Day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + clock.Hour * 3600LL + clock.Minute * 60LL;
}

LocalOffset OffsetAtWallClock(const std::function<int(long long)>& offsetAtUtc,
                              long long wallSeconds) {
    constexpr long long kReach = 15 * 3600; // beyond any offset from UTC
    const int before = offsetAtUtc(wallSeconds - kReach);
    const int after = offsetAtUtc(wallSeconds + kReach);
    const bool beforeHolds = offsetAtUtc(wallSeconds - before) == before;
    const bool afterHolds = offsetAtUtc(wallSeconds - after) == after;
    if (beforeHolds && afterHolds && before != after) {
        // The larger offset east gives the earlier of the two moments.
        return {std::max(before, after), LocalTimeKind::Overlap};
    }
    if (beforeHolds) {
        return {before, LocalTimeKind::Unique};
    }
    if (afterHolds) {
        return {after, LocalTimeKind::Unique};
    }
    return {after, LocalTimeKind::Gap};
}

} // namespace nivor
