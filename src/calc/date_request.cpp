/*
 * Turns a written date and time into a resolved moment, and dresses result lines with symbols.
 * ParseWhen checks a date, an optional time and an optional offset, and marks the request Local or
 * Instant. ResolveWhen then finds the UTC seconds and the zone's offset in seconds east, using
 * ZoneRules for zone names and the engine's own zone forms otherwise, and splits the local wall
 * time into a DateTime day and a day fraction. Utf8ResultLines converts a calculation's lines to
 * UTF-8 and, on request, replaces the Sun, Moon and sign words with symbols, using the date parts
 * and sign positions the calculation left in CalculationState.
 */
#include "calc/date_request.h"

#include "calc/time_zone.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/utf8_text.h"

#include <array>
#include <cctype>

namespace nivor {

namespace {

constexpr const char* kTextPresentation = "\xEF\xB8\x8E"; // U+FE0E
constexpr const char* kSunSymbol = "\xE2\x98\x89";        // U+2609
constexpr const char* kMoonSymbol = "\xE2\x98\xBD";       // U+263D

[[noreturn]] void Invalid(const std::string& text) {
    throw Error("Invalid date and time: '" + text +
                "' (expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS, "
                "optionally followed by Z or an offset such as +01:00)");
}

// Reads exactly `count` digits at `pos`.
bool Digits(const std::string& text, std::size_t& pos, std::size_t count, int& value) {
    // On failure `pos` stays where it was, but `value` may hold a partial number; every caller
    // then rejects the whole text.
    if (pos + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(const std::string& text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "Z", "+HH", "+HHMM" or "+HH:MM" (or with "-") to the end of the text.
bool Offset(const std::string& text, std::size_t pos, int& minutesEast) {
    // 'Z' counts only when it is the whole remainder, so 'Zx' falls through and fails at the sign
    // test.
    if (text.substr(pos) == "Z" || text.substr(pos) == "z") {
        minutesEast = 0;
        return true;
    }
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
        return false;
    }
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours = 0;
    int minutes = 0;
    if (!Digits(text, pos, 2, hours)) {
        return false;
    }
    // Minutes are read only when text remains after the hours, and the colon is optional: '+01',
    // '+0100' and '+01:00' all give 60, and '-05:30' gives -330.
    if (pos < text.size()) {
        Expect(text, pos, ':');
        if (!Digits(text, pos, 2, minutes)) {
            return false;
        }
    }
    // Anything left after the minutes, or hours above 14, rejects the offset.
    if (pos != text.size() || hours > 14 || minutes > 59) {
        return false;
    }
    minutesEast = sign * (hours * 60 + minutes);
    return true;
}

const std::array<const char*, 12> kSignNames = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

std::string Collapsed(std::string text) {
    CollapseBlanks(text);
    return text;
}

// Replaces the first occurrence of `from` in `text`; false when there is none.
bool ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (from.empty() || at == std::string::npos) {
        return false;
    }
    text.replace(at, from.size(), to);
    return true;
}

// The body's words in the date text as the calculation writes them, and the
// same with symbols, both in UTF-8.
void ReplaceBody(std::vector<std::string>& lines, const char* lead, const char* word,
                 const char* symbol, const std::string& signText, const SignPosition& at,
                 SignDegrees signDegrees) {
    if (signText.empty()) {
        return;
    }
    // With Simple sign degrees, ' in ' stands between the body and its sign text; otherwise a
    // single blank does.
    const std::string joiner = signDegrees == SignDegrees::Simple ? " in " : " ";
    const std::string from = Win1252ToUtf8(Collapsed(std::string(lead) + word + joiner + signText));
    std::string symbolic = signText;
    // The sign name and the body word are swapped for the marker bytes \x01 and \x02, and their
    // symbols go in only after Collapsed and Win1252ToUtf8. This keeps the symbols' UTF-8 bytes
    // out of that conversion. A sign name not found in signText stays as written.
    ReplaceFirst(symbolic, at.Sign, "\x01");
    std::string to = Win1252ToUtf8(Collapsed(std::string(lead) + "\x02" + joiner + symbolic));
    ReplaceFirst(to, "\x02", std::string(symbol) + kTextPresentation);
    ReplaceFirst(to, "\x01", SignSymbol(at.Sign));
    // Only the first line that holds the phrase changes, and only at the phrase's first
    // occurrence.
    for (std::string& line : lines) {
        if (ReplaceFirst(line, from, to)) {
            return;
        }
    }
}

constexpr long long kSecondsPerDay = 86400;
// Day 0 of DateTime is 30 December 1899; 1 January 1970 is day 25569.
constexpr long long kUnixEpochDay = 25569;

// The zone's offset (seconds east) at a UTC moment, and for a name its own
// spelling.
int OffsetAtUtc(const std::string& zone, bool daylightTime, const ZoneRules* rules,
                long long utcSeconds) {
    // A zone name needs rules that know it; with null rules every name fails as unknown.
    if (IsZoneName(zone)) {
        const std::optional<std::string> name =
            rules != nullptr ? rules->CanonicalName(zone) : std::nullopt;
        if (!name) {
            throw Error(FormatMessage("Unknown time zone: '%s'", zone));
        }
        return rules->OffsetAtUtc(*name, utcSeconds);
    }
    const std::optional<int> standard = EngineZoneSecondsEast(zone);
    if (!standard) {
        throw Error(FormatMessage("Invalid time zone: '%s'", zone));
    }
    // A fixed engine zone gives its standard offset, plus one hour when daylight time is set: 3600
    // east with daylight gives 7200.
    return *standard + (daylightTime ? 3600 : 0);
}

long long FloorDiv(long long a, long long b) {
    // Rounds toward minus infinity: FloorDiv(-1, 86400) is -1, so a wall time one second before
    // the epoch falls on the previous day, at second 86399.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

ResolvedMoment ResolveWhen(const WhenRequest& when, const std::string& zone, bool daylightTime,
                           const ZoneRules* rules, long long nowUtcSeconds) {
    ResolvedMoment moment;
    const LocalClock clock{when.year, when.month, when.day, when.hour, when.minute};
    const long long written = WallClockSeconds(clock) + when.second;
    long long wall = 0;
    switch (when.kind) {
    case WhenRequest::Kind::Local:
        wall = written;
        if (IsZoneName(zone)) {
            // Called only for its check: an unknown or unresolvable name throws here, before rules
            // is dereferenced below.
            OffsetAtUtc(zone, daylightTime, rules, 0); // an unknown name raises here
            // The offset is looked up from the written wall clock rather than from UTC. The clock
            // carries no seconds, so seconds do not affect the lookup.
            moment.SecondsEast =
                rules->OffsetAtLocal(*rules->CanonicalName(zone), clock).SecondsEast;
        } else if (!EngineZoneSecondsEast(zone)) {
            // A zone in another of the engine's forms: the engine judges it.
            moment.OffsetKnown = false;
            // With OffsetKnown false and UtcSeconds 0, the UTC moment is left to the engine; the
            // date and time below still come from the written wall clock.
            moment.UtcSeconds = 0;
            break;
        } else {
            // A fixed offset is the same at every moment, so UTC 0 serves as well as any.
            moment.SecondsEast = OffsetAtUtc(zone, daylightTime, rules, 0);
        }
        moment.UtcSeconds = wall - moment.SecondsEast;
        break;
    case WhenRequest::Kind::Instant:
    case WhenRequest::Kind::Now:
        // An instant subtracts its written offset: '2020-04-26T10:00+02:00' is 08:00 UTC. The
        // zone's offset at that UTC moment then gives the local wall time, for example 09:00 for
        // 3600 east.
        moment.UtcSeconds = when.kind == WhenRequest::Kind::Now
                                ? nowUtcSeconds
                                : written - static_cast<long long>(when.offsetMinutes) * 60;
        moment.SecondsEast = OffsetAtUtc(zone, daylightTime, rules, moment.UtcSeconds);
        wall = moment.UtcSeconds + moment.SecondsEast;
        break;
    }
    // wall counts seconds from 1970, so whole days plus 25569 give the DateTime day, and the
    // remainder over 86400 gives its fraction: 43200 seconds is day 25569, time 0.5.
    const long long days = FloorDiv(wall, kSecondsPerDay);
    moment.Date = static_cast<DateTime>(days + kUnixEpochDay);
    moment.Time = static_cast<DateTime>(wall - days * kSecondsPerDay) / kSecondsPerDay;
    return moment;
}

WhenRequest ParseWhen(const std::string& text) {
    WhenRequest when;
    // Empty text returns the request as default-constructed, without the Local kind that is set
    // below.
    if (text.empty()) {
        return when;
    }
    std::size_t pos = 0;
    when.kind = WhenRequest::Kind::Local;
    if (!Digits(text, pos, 4, when.year) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, when.month) || !Expect(text, pos, '-') ||
        !Digits(text, pos, 2, when.day)) {
        Invalid(text);
    }
    if (pos < text.size()) {
        // The time is optional; after the date, only 'T', 't' or a blank may start it.
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') {
            Invalid(text);
        }
        ++pos;
        if (!Digits(text, pos, 2, when.hour) || !Expect(text, pos, ':') ||
            !Digits(text, pos, 2, when.minute)) {
            Invalid(text);
        }
        // Seconds are optional, but a colon after the minutes must be followed by two digits.
        if (Expect(text, pos, ':') && !Digits(text, pos, 2, when.second)) {
            Invalid(text);
        }
        // Any text left after the time must be a complete offset, which makes the request an
        // Instant. A date alone, or a time without an offset, stays Local.
        if (pos < text.size()) {
            if (!Offset(text, pos, when.offsetMinutes)) {
                Invalid(text);
            }
            when.kind = WhenRequest::Kind::Instant;
        }
    }
    // Ranges are checked only after the shape has been read, so a well-formed '25:00' gets this
    // far and fails on the hour.
    if (!IsValidDate(when.year, when.month, when.day) || when.hour > 23 || when.minute > 59 ||
        when.second > 59) {
        Invalid(text);
    }
    return when;
}

std::string SignSymbol(const std::string& name) {
    // Sign i maps to code point U+2648 + i followed by U+FE0E, so 'Taurus' gives U+2649. A name
    // not in the list is returned unchanged.
    for (std::size_t i = 0; i < kSignNames.size(); ++i) {
        if (name == kSignNames[i]) {
            std::string symbol;
            AppendUtf8(symbol, static_cast<char32_t>(0x2648 + i));
            return symbol + kTextPresentation;
        }
    }
    return name;
}

std::vector<std::string> Utf8ResultLines(const CalculationResult& result,
                                         const CalculationState& state, const OptionValues& options,
                                         bool symbols) {
    const ThelemicDate& parts = state.LastThelemicDate;
    std::vector<std::string> lines;
    lines.reserve(result.Lines.size());
    for (const std::string& line : result.Lines) {
        lines.push_back(Win1252ToUtf8(line));
    }
    if (symbols) {
        // Sol is sought after a blank and Luna after a comma and a blank, the leads that come
        // before them in the lines. Without symbols, the lines are only converted to UTF-8.
        ReplaceBody(lines, " ", "Sol", kSunSymbol, parts.Sol, state.SolAt, options.SignDegrees);
        ReplaceBody(lines, ", ", "Luna", kMoonSymbol, parts.Luna, state.LunaAt,
                    options.SignDegrees);
    }
    return lines;
}

} // namespace nivor
