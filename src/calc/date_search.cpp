#include "calc/date_search.h"

#include "calc/calculation_context.h"
#include "platform/error.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace nivor {

namespace {

constexpr long long kWholeCircle = 360 * 60; // arcminutes
constexpr long long kSign = 30 * 60;
constexpr long long kDegree = 60;

// How fast a body moves, in arcminutes of longitude per minute of time: its
// least and greatest speed and a mean, with some room on either side (the
// Sun 0.953° to 1.019° a day, the Moon 11.8° to 15.4°; neither ever goes
// backwards). `slack` is the time of a little more than one arcminute, the
// listing's step.
struct Motion {
    double mean;
    long long slack; // minutes
};
constexpr Motion kSunMotion{0.9856 * 60 / 1440, 26};
constexpr Motion kMoonMotion{13.18 * 60 / 1440, 3};
// The longest step between two looks at a body: so that it never travels a
// whole circle between them (the Sun 60 days, the Moon about 4.5).
constexpr long long kMostArc = 60 * 60;

int SignIndex(const std::string& name) {
    for (int i = 0; i < 12; ++i) {
        if (name == SignNameAt(i)) {
            return i;
        }
    }
    return -1;
}

long long Wrapped(long long arc) {
    return ((arc % kWholeCircle) + kWholeCircle) % kWholeCircle;
}

class Search {
public:
    Search(const SearchZone& zone, const PlaceProbe& probe) : zone_(zone), probe_(probe) {}

    ResolvedMoment Clock(long long utcMinute) const {
        WhenRequest now; // Kind::Now places the given UTC moment on the zone's clock
        return ResolveWhen(now, zone_.Zone, zone_.DaylightTime, zone_.Rules, utcMinute * 60);
    }

    long long LocalMidnight(int year, int month, int day) const {
        WhenRequest when;
        when.kind = WhenRequest::Kind::Local;
        when.year = year;
        when.month = month;
        when.day = day;
        const ResolvedMoment moment =
            ResolveWhen(when, zone_.Zone, zone_.DaylightTime, zone_.Rules, 0);
        if (!moment.OffsetKnown) {
            throw Error("Invalid time zone: '" + zone_.Zone +
                        "' (a search needs hours west or a zone name)");
        }
        return FloorMinutes(moment.UtcSeconds);
    }

    static long long FloorMinutes(long long seconds) {
        return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
    }

    // The body's listed longitude in arcminutes at a UTC minute.
    long long Longitude(bool sun, long long minute) {
        auto found = samples_.find(minute);
        if (found == samples_.end()) {
            found = samples_.emplace(minute, probe_(Clock(minute))).first;
        }
        const SignPosition& at = sun ? found->second.Sol : found->second.Luna;
        const int sign = SignIndex(at.Sign);
        if (sign < 0 || at.Degree < 0 || at.Minute < 0) {
            throw Error(std::string("The engine's chart listing gives no place of the ") +
                        (sun ? "Sun" : "Moon"));
        }
        return sign * kSign + at.Degree * kDegree + at.Minute;
    }

    // The first minute in (from, limit] at which the body has reached the
    // longitude `target`, or limit + 1. The body is short of it at `from`.
    long long Reach(bool sun, long long from, long long target, long long limit) {
        const Motion motion = sun ? kSunMotion : kMoonMotion;
        long long lo = from;
        long long lonLo = Longitude(sun, lo);
        const long long distance = Wrapped(target - lonLo);
        long long travelLo = 0;
        // Step forward by the mean speed until the body has passed the target.
        long long hi = 0;
        long long travelHi = 0;
        for (;;) {
            if (lo >= limit) {
                return limit + 1;
            }
            const long long remaining = distance - travelLo;
            const double arc = static_cast<double>(std::min(remaining, kMostArc));
            const long long step =
                std::max<long long>(1, std::llround(arc / motion.mean) + motion.slack);
            const long long t = std::min(lo + step, limit);
            const long long lonT = Longitude(sun, t);
            const long long travel = travelLo + Wrapped(lonT - lonLo);
            if (travel >= distance) {
                hi = t;
                travelHi = travel;
                break;
            }
            lo = t;
            lonLo = lonT;
            travelLo = travel;
        }
        // Narrow [lo, hi): from the speed seen between them, a guess a little
        // after and then a little before the crossing, then halving.
        bool after = true;
        while (hi - lo > 1) {
            long long t = 0;
            if (hi - lo > 3 * motion.slack) {
                const double rate = static_cast<double>(travelHi - travelLo) /
                                    static_cast<double>(hi - lo);
                const double guess = static_cast<double>(lo) +
                                     static_cast<double>(distance - travelLo) / rate;
                t = std::llround(guess) + (after ? motion.slack : -motion.slack);
                after = !after;
                t = std::clamp(t, lo + 1, hi - 1);
            } else {
                t = lo + (hi - lo) / 2;
            }
            const long long lonT = Longitude(sun, t);
            const long long travel = travelLo + Wrapped(lonT - lonLo);
            if (travel >= distance) {
                hi = t;
                travelHi = travel;
            } else {
                lo = t;
                lonLo = lonT;
                travelLo = travel;
            }
        }
        return hi;
    }

    // The runs of [from, end) in which the body's longitude lies in [start,
    // start + width).
    std::vector<std::pair<long long, long long>> Within(bool sun, long long start, long long width,
                                                        long long from, long long end) {
        std::vector<std::pair<long long, long long>> runs;
        long long t = from;
        while (t < end) {
            const long long offset = Wrapped(Longitude(sun, t) - start);
            if (offset < width) {
                const long long out = Reach(sun, t, Wrapped(start + width), end - 1);
                runs.emplace_back(t, out);
                t = out;
            } else {
                t = Reach(sun, t, start, end - 1);
            }
        }
        return runs;
    }

    // Cuts [from, end) at the wall clock's midnights and keeps the days that
    // fall on `weekday`.
    std::vector<std::pair<long long, long long>> OnWeekday(long long from, long long end,
                                                           int weekday) const {
        std::vector<std::pair<long long, long long>> runs;
        long long t = from;
        while (t < end) {
            const DateTime day = std::floor(Clock(t).Date);
            // The next date's first minute: the clock's date moves on within
            // 26 hours, days of a clock change included.
            long long lo = t;
            long long hi = std::min(end, t + 26 * 60);
            if (std::floor(Clock(hi).Date) == day) {
                hi = end;
            } else {
                while (hi - lo > 1) {
                    const long long mid = lo + (hi - lo) / 2;
                    (std::floor(Clock(mid).Date) == day ? lo : hi) = mid;
                }
            }
            if (DayOfWeek(day) == weekday) {
                runs.emplace_back(t, hi);
            }
            t = hi;
        }
        return runs;
    }

private:
    const SearchZone& zone_;
    const PlaceProbe& probe_;
    std::map<long long, ChartPlaces> samples_;
};

// The first and the last minute the engine can be asked about.
constexpr int kFirstYear = 1904;

long long YearStartMinute(Search& search, int count, bool atEquinox) {
    const int year = kFirstYear + count;
    if (!atEquinox) {
        return search.LocalMidnight(year, 3, 20);
    }
    // On 10 March the Sun stands in Pisces (in Aquarius under the sidereal
    // zodiac); the first minute in Aries after that is the equinox, before
    // the end of April. 1904's year begins no earlier than 20 March.
    const long long from =
        year == kFirstYear ? search.LocalMidnight(year, 3, 20) : search.LocalMidnight(year, 3, 10);
    if (Wrapped(search.Longitude(true, from)) < kSign) {
        return from;
    }
    const long long limit = search.LocalMidnight(year, 5, 1);
    const long long start = search.Reach(true, from, 0, limit);
    if (start > limit) {
        throw Error("The engine's Sun does not reach Aries between 10 March and 30 April " +
                    std::to_string(year));
    }
    return start;
}

} // namespace

ResolvedMoment ThelemicYearStart(int count, bool atEquinox, const SearchZone& zone,
                                 const PlaceProbe& probe) {
    Search search(zone, probe);
    return search.Clock(YearStartMinute(search, count, atEquinox));
}

std::vector<FoundInterval> FindThelemicDate(const DatePattern& pattern, bool yearAtEquinox,
                                            const SearchZone& zone, const PlaceProbe& probe) {
    if (pattern.YearCount < 0 || kFirstYear + pattern.YearCount > kLastComputableYear) {
        throw Error("Anno " + std::to_string(pattern.YearCount) +
                    " lies beyond 2999, the last year the engine can compute");
    }
    Search search(zone, probe);
    const long long from = YearStartMinute(search, pattern.YearCount, yearAtEquinox);
    const int nextYear = kFirstYear + pattern.YearCount + 1;
    const long long end = nextYear > kLastComputableYear
                              ? search.LocalMidnight(kLastComputableYear + 1, 1, 1)
                              : YearStartMinute(search, pattern.YearCount + 1, yearAtEquinox);

    std::vector<std::pair<long long, long long>> runs{{from, end}};
    const auto narrow = [&](bool sun, const BodyPattern& body) {
        if (!body.Named()) {
            return;
        }
        const long long start = body.Sign * kSign + std::max(body.Degree, 0) * kDegree;
        const long long width = body.Degree >= 0 ? kDegree : kSign;
        std::vector<std::pair<long long, long long>> narrower;
        for (const auto& [first, stop] : runs) {
            for (const auto& run : search.Within(sun, start, width, first, stop)) {
                narrower.push_back(run);
            }
        }
        runs = std::move(narrower);
    };
    narrow(true, pattern.Sol);
    narrow(false, pattern.Luna);
    if (pattern.Weekday != 0) {
        std::vector<std::pair<long long, long long>> narrower;
        for (const auto& [first, stop] : runs) {
            for (const auto& run : search.OnWeekday(first, stop, pattern.Weekday)) {
                narrower.push_back(run);
            }
        }
        runs = std::move(narrower);
    }

    std::vector<FoundInterval> found;
    long long lastEnd = -1;
    for (const auto& [first, stop] : runs) {
        if (first >= stop) {
            continue;
        }
        if (!found.empty() && first == lastEnd) {
            found.back().Last = search.Clock(stop - 1); // one run cut by a search step
        } else {
            found.push_back({search.Clock(first), search.Clock(stop - 1)});
        }
        lastEnd = stop;
    }
    return found;
}

std::string NoMatchText(const DatePattern& pattern, const std::string& anno) {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    std::string text = "No moment of Anno " + (anno.empty() ? std::string("0") : anno) + " matches";
    const std::string day =
        pattern.Weekday != 0 ? std::string(" on a ") + kDays[pattern.Weekday - 1] : std::string();
    if (pattern.Luna.Named()) {
        text += ": the Moon is never " + PlacePhrase(pattern.Luna) + day;
        if (pattern.Sol.Named()) {
            text += " while the Sun is " + PlacePhrase(pattern.Sol);
        }
    } else if (pattern.Sol.Named()) {
        text += ": the Sun is never " + PlacePhrase(pattern.Sol) + day;
    }
    return text;
}

PlaceProbe EngineProbe(CalculationContext& context) {
    return [&context](const ResolvedMoment& moment) {
        OptionValues options = context.Options();
        options.WheelChart = false;
        options.AspectCharts = false;
        // Only the places count here: the minutes before 1904's equinox have
        // them too, though no Thelemic year at the equinox.
        options.YearBegins = YearBegins::TwentyMarch;
        CalculateThelemicDate(moment.Date, moment.Time, options, context.Format(), context.Jobs(),
                              context.State(), context.Engine());
        return ChartPlaces{context.State().SolAt, context.State().LunaAt};
    };
}

} // namespace nivor
