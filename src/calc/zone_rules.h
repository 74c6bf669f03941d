#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nivor {

// A civil (wall-clock) date and time in some zone, to the minute.
struct LocalClock {
    int Year = 0;
    int Month = 0;  // 1 to 12
    int Day = 0;    // 1 to 31
    int Hour = 0;   // 0 to 23
    int Minute = 0; // 0 to 59
};

// How a wall-clock time stands in a zone: it occurs once, not at all (the
// clocks went forward over it) or twice (the clocks went back over it).
enum class LocalTimeKind { Unique, Gap, Overlap };

// A zone's offset from UTC in seconds east (Chicago in winter -21600).
struct LocalOffset {
    int SecondsEast = 0;
    LocalTimeKind Kind = LocalTimeKind::Unique;
};

// The world's time zones by IANA name ("America/Chicago"), with their historic
// rules. The program answers from the system's tz database; tests use a small
// table. Names are matched without regard to case.
class ZoneRules {
public:
    virtual ~ZoneRules() = default;

    // The zone's own spelling of `name`, or nothing for an unknown name.
    virtual std::optional<std::string> CanonicalName(const std::string& name) const = 0;

    // The offset in force at a wall-clock time of the zone `name` (as
    // CanonicalName gives it). Unique: the offset then. Overlap: the offset of
    // the earlier of the two moments (the one before the clocks went back).
    // Gap: the offset after the clocks went forward.
    virtual LocalOffset OffsetAtLocal(const std::string& name, const LocalClock& clock) const = 0;

    // The offset in force at a moment given as seconds since 1970-01-01 UTC.
    virtual int OffsetAtUtc(const std::string& name, long long utcSeconds) const = 0;

    // Every name the rules know, for completing a typed name.
    virtual std::vector<std::string> Names() const = 0;
};

// A wall-clock time as seconds since 1970-01-01 00:00 read as if it were UTC.
long long WallClockSeconds(const LocalClock& clock);

// How a wall-clock time (WallClockSeconds) stands in a zone whose offset at
// any UTC moment `offsetAtUtc` gives, as ZoneRules::OffsetAtLocal answers. The
// offsets in force 15 hours on either side are the only ones the time can
// have (no zone changes twice within 30 hours); each is the time's offset
// when the moment it gives has that offset.
LocalOffset OffsetAtWallClock(const std::function<int(long long)>& offsetAtUtc,
                              long long wallSeconds);

} // namespace nivor
