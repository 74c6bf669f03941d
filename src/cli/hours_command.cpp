/*
 * Prints the planetary hours of the day a moment falls in, or writes many days of them into an
 * iCalendar file. RunHoursCommand resolves WHEN with the settings' options and the request's
 * overrides. It then builds an HoursClock that maps the hours' local times to UTC through a named
 * zone's rules or one fixed offset. HoursMaker fills the shared CalculationState with each day's
 * moment and the next civil date, runs MakePlanetaryHours through a job callback that reuses rise
 * and set listings, and turns engine messages into errors. All days run under one hold of the
 * engine's folder, with one FailingMessages cleared before each day.
 */
#include "cli/hours_command.h"

#include "bridge/engine_files.h"
#include "calc/date_request.h"
#include "calc/thelemic_date.h"
#include "calc/time_zone.h"
#include "cli/program_context.h"
#include "cli/system_context.h"
#include "hours/hour_in_force.h"
#include "hours/hour_schedule.h"
#include "hours/hours_calendar.h"
#include "hours/planetary_hours.h"
#include "hours/rulers.h"
#include "platform/date_text.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/user_messages.h"
#include "platform/utf8_text.h"
#include "qt/locale_adapter.h"
#include "qt/qt_zone_rules.h"
#include "qt/win1252.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace nivor {

namespace {

constexpr DateTime kUnixEpoch = 25569.0; // 1 January 1970 00:00
constexpr double kSecondsPerDay = 86400.0;

// What the engine runs and the hours report: the first message of a day is
// its failure.
class FailingMessages : public UserMessages {
public:
    void ShowMessage(const std::string& text) override { Note(text); }
    void ShowError(const std::string& text) override { Note(text); }
    const std::string& First() const { return first_; }
    // Each day starts with no message, so one day's report is never taken as the next day's
    // failure.
    void Clear() { first_.clear(); }

private:
    void Note(const std::string& text) {
        if (first_.empty()) {
            first_ = text;
        }
    }
    std::string first_;
};

void Write(std::FILE* stream, const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

QString Utf8(const std::string& win1252) {
    return QString::fromUtf8(Win1252ToUtf8(win1252));
}

// A date alone ("2024-03-20"), as against a date with a time.
bool IsDateAlone(const std::string& text) {
    // Ten characters with neither a "T" nor a space: "2024-03-20" passes, "2024-03-20T06:00" does
    // not.
    return text.size() == 10 && text.find_first_of("T ") == std::string::npos;
}

// The hours in one offset, or in a named zone's offsets: how a local time of
// the hours and a UTC moment stand to each other.
class HoursClock {
public:
    HoursClock(const ZoneRules* rules, std::string zoneName, std::optional<int> fixedOffset)
        : rules_(rules), zoneName_(std::move(zoneName)), fixedOffset_(fixedOffset) {}

    // Without a fixed offset or zone rules no time tied to UTC can be printed. RunHoursCommand
    // refuses --json and --ics in that case before any Iso call, since rules_ would be null.
    bool Known() const { return fixedOffset_.has_value() || rules_ != nullptr; }

    // The hours' starts and the last hour's end in UTC (25 values).
    std::vector<long long> UtcBounds(const PlanetaryHoursTable& table) const {
        // The fixed offset is passed, or 0 when the zone is named.
        return HourUtcBounds(table, fixedOffset_.value_or(0));
    }

    // The offset of the day listing's local times (the events'): from the
    // first hour, which begins at the day's sunrise.
    int ListingOffset(const PlanetaryHoursTable& table) const {
        if (fixedOffset_) {
            return *fixedOffset_;
        }
        // The sunrise's local serial read as if it were UTC, minus the first hour's true UTC
        // start, is the offset east: sunrise at 06:10 local against 11:10Z gives -18000. at()
        // throws when the table holds no bounds.
        return static_cast<int>(ToUtc(table.Day.SunRise, 0) - table.UtcBounds.at(0));
    }

    // "2024-03-20T06:10:00-05:00".
    QString Iso(long long utc) const {
        // A named zone is asked for its offset at this very moment, so hours on either side of a
        // daylight-time change each carry their own offset.
        const int offset = fixedOffset_ ? *fixedOffset_ : rules_->OffsetAtUtc(zoneName_, utc);
        return QDateTime::fromSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset).toString(Qt::ISODate);
    }

    static long long ToUtc(DateTime local, int secondsEast) {
        // Days since the epoch times 86400, rounded to whole seconds, then moved by the offset:
        // 25569.25 (06:00 on 1 January 1970) at -18000 gives 21600 + 18000 = 39600, which is
        // 11:00Z.
        return std::llround((local - kUnixEpoch) * kSecondsPerDay) - secondsEast;
    }

private:
    const ZoneRules* rules_;
    std::string zoneName_;
    std::optional<int> fixedOffset_;
};

// The command's place, zone and engine: everything one day's hours need.
class HoursMaker {
public:
    HoursMaker(ProgramContext& context, FailingMessages& messages, const OptionValues& options)
        : context_(context), messages_(messages), options_(options), engine_(context.Jobs()) {}

    // The hours of the planetary day in force at `date` + `time` (local), or
    // nothing with the message that `messages` holds (a day without sunrise
    // or sunset). Raises the other failures.
    std::optional<PlanetaryHoursTable> At(DateTime date, DateTime time) {
        messages_.Clear();
        const EnginePlace& engine = context_.Engine();
        // Removes the engine's output files left by earlier runs before this day's runs write
        // theirs.
        DeleteAstrologOutputs(engine);
        const DateParts day = DecodeDate(std::trunc(date));
        // Raises for a date the calculation cannot take, before any state is changed or any engine
        // run is made.
        CheckCalculableDate(day.year, day.month, day.day);
        const TimeParts clock = DecodeTime(time);
        CalculationState& state = context_.State();
        ChartMoment& moment = state.CurrentMoment;
        moment.Year = static_cast<std::uint16_t>(day.year);
        moment.Month = static_cast<std::uint16_t>(day.month);
        moment.Day = static_cast<std::uint16_t>(day.day);
        // Turns the 24-hour clock into the engine's 12-hour form: hour 0 is 12 AM, 12 is 12 PM, 13
        // is 1 PM.
        moment.Hour = static_cast<std::uint16_t>(clock.hour % 12 == 0 ? 12 : clock.hour % 12);
        moment.Meridiem = clock.hour < 12 ? "AM" : "PM";
        moment.Minute = static_cast<std::uint16_t>(clock.minute);
        moment.Zone = options_.Zone;
        moment.Longitude = options_.Longitude;
        moment.Latitude = options_.Latitude;
        // The civil day after the date, for the next-day listing the hours need.
        const DateParts next = DecodeDate(std::trunc(date) + 1);
        state.NextDay = {static_cast<std::uint16_t>(next.year),
                         static_cast<std::uint16_t>(next.month),
                         static_cast<std::uint16_t>(next.day)};

        const PlanetaryHoursInput input{
            state,
            ListingLocale{context_.Format(), context_.DateOrderSwitch(),
                          QDate::currentDate().year()},
            std::trunc(date),
            [this](AstrologJob job, const ChartMoment& at, const std::string& name) {
                RunJob(job, at, name);
            },
            messages_,
            engine,
            context_.Zones(),
        };
        std::optional<PlanetaryHoursTable> table = MakePlanetaryHours(input);
        // Only a complete table with both halves' hours counts as success; a missing or shorter
        // one falls to the message checks below.
        if (table && table->Hours.size() == 2 * kHoursPerHalf) {
            // An engine's report that came with hours all the same (a
            // non-zero exit code) still ends the command.
            if (!messages_.First().empty()) {
                throw Error(messages_.First());
            }
            return table;
        }
        // Of all reports, only the no-sunrise message yields nothing. Any other message raises,
        // and a failure with no message at all raises kNoListingMessage.
        if (messages_.First() == kNoSunriseMessage) {
            return std::nullopt;
        }
        throw Error(messages_.First().empty() ? std::string(kNoListingMessage) : messages_.First());
    }

private:
    // A rise and set listing the engine already wrote for the same moment is
    // written again rather than asked for: one day's next-day listing is the
    // following day's day listing, so a calendar of many days costs one run
    // a day, not two.
    void RunJob(AstrologJob job, const ChartMoment& at, const std::string& name) {
        // Only rise and set listings are cached; every other job always runs.
        if (job != AstrologJob::RiseSet) {
            engine_(job, at, name);
            return;
        }
        // Every moment field, the zone and the place go into the key, so two requests share a
        // listing only when the engine would be given the same input.
        const std::string key = std::to_string(at.Year) + '-' + std::to_string(at.Month) + '-' +
                                std::to_string(at.Day) + ' ' + std::to_string(at.Hour) + ':' +
                                std::to_string(at.Minute) + at.Meridiem + ' ' + at.Zone + ' ' +
                                at.Longitude + ' ' + at.Latitude;
        if (const auto listing = listings_.find(key); listing != listings_.end()) {
            try {
                // A cached listing is written back under the name asked for; if writing fails, the
                // engine is asked again instead.
                WriteEngineFile(context_.Engine(), name, listing->second);
                return;
            } catch (const Error&) {
                // Asked for again below.
            }
        }
        // Since only the first message is kept, a changed First() means this run reported the
        // day's first failure.
        const std::string before = messages_.First();
        engine_(job, at, name);
        std::optional<std::vector<std::string>> lines = ReadEngineListing(context_.Engine(), name);
        if (!lines || messages_.First() != before) {
            return; // a failed run is never taken again
        }
        // At most four listings are kept; when the map is full it is emptied entirely rather than
        // losing one entry.
        if (listings_.size() >= 4) {
            listings_.clear();
        }
        listings_[key] = std::move(*lines);
    }

    ProgramContext& context_;
    FailingMessages& messages_;
    const OptionValues& options_;
    JobRunner engine_;
    std::map<std::string, std::vector<std::string>> listings_;
};

// The width of a UTF-8 text in characters.
std::size_t Characters(const std::string& text) {
    // Counts every byte that is not a continuation byte (10xxxxxx), so "–", three bytes, counts as
    // one. This gives characters, not display columns.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Pads with spaces up to the width; a longer text is left whole, never cut.
std::string Padded(std::string text, std::size_t width) {
    const std::size_t characters = Characters(text);
    if (characters < width) {
        text.append(width - characters, ' ');
    }
    return text;
}

// The hours as text: the heading, the lengths of light and darkness, the
// 24 hours (the hour in force marked) and the Sun and Moon events.
std::string HoursText(const PlanetaryHoursTable& table, const FormatSettings& format,
                      std::optional<std::size_t> inForce) {
    // All start and end texts are made first, so the widest of each sets its column and the dashes
    // line up when times differ in length, such as 9:05 AM and 10:12 AM.
    std::vector<std::string> starts, ends;
    std::size_t startWidth = 0, endWidth = 0;
    for (const PlanetaryHour& hour : table.Hours) {
        starts.push_back(ShortTimeText(hour.Start, format));
        ends.push_back(ShortTimeText(hour.End, format));
        startWidth = std::max(startWidth, Characters(starts.back()));
        endWidth = std::max(endWidth, Characters(ends.back()));
    }
    std::string text = HoursDayHeading(table.DayDate, format) + '\n';
    text += Win1252ToUtf8(table.StatusText) + "\n\n";
    for (std::size_t i = 0; i < table.Hours.size(); ++i) {
        const PlanetaryHour& hour = table.Hours[i];
        // Ruler names are padded to seven characters before the day or night word.
        std::string line = Padded(starts[i], startWidth) + " \u2013 " + Padded(ends[i], endWidth) +
                           "  " + Padded(RulerName(hour.Ruler), 7) + "  " +
                           (hour.Night ? "night" : "day");
        if (inForce && *inForce == i) {
            line += "  <- now";
        }
        text += line + '\n';
    }
    text += '\n';
    for (const std::string& line : SunMoonLines(table.Times, format)) {
        text += line + '\n';
    }
    return text;
}

// An event that did not happen that day is JSON null. One that did is turned from listing time to
// UTC with the listing's offset and printed in the clock's zone.
QJsonValue EventValue(const std::optional<DateTime>& local, int listingOffset,
                      const HoursClock& clock) {
    if (!local) {
        return QJsonValue();
    }
    return clock.Iso(HoursClock::ToUtc(*local, listingOffset));
}

QByteArray HoursJson(const PlanetaryHoursTable& table, const OptionValues& options,
                     const HoursClock& clock, std::optional<std::size_t> inForce,
                     const FormatSettings& format) {
    // Hour i runs from bounds[i] to bounds[i + 1]; the 25th value is the last hour's end.
    const std::vector<long long> bounds = clock.UtcBounds(table);
    QJsonArray hours;
    for (std::size_t i = 0; i < table.Hours.size(); ++i) {
        const PlanetaryHour& hour = table.Hours[i];
        QJsonObject object;
        object.insert(QStringLiteral("start"), clock.Iso(bounds.at(i)));
        object.insert(QStringLiteral("end"), clock.Iso(bounds.at(i + 1)));
        object.insert(QStringLiteral("ruler"), QString::fromStdString(RulerName(hour.Ruler)));
        object.insert(QStringLiteral("part"),
                      hour.Night ? QStringLiteral("night") : QStringLiteral("day"));
        // Numbering restarts at each half: with 12 hours a half, index 13 is night hour 2.
        object.insert(QStringLiteral("hour"), static_cast<int>(i % kHoursPerHalf) + 1);
        object.insert(QStringLiteral("now"), inForce && *inForce == i);
        hours.append(object);
    }
    // Events come from the day listing in local time and are converted with the offset read from
    // the first hour.
    const int listingOffset = clock.ListingOffset(table);
    const RiseSetTimes& times = table.Times;
    QJsonObject events;
    const std::pair<const char*, const std::optional<DateTime>*> named[] = {
        {"sunNadir", &times.SunNadir},     {"sunRise", &times.SunRise},
        {"sunZenith", &times.SunZenith},   {"sunSet", &times.SunSet},
        {"moonNadir", &times.MoonNadir},   {"moonRise", &times.MoonRise},
        {"moonZenith", &times.MoonZenith}, {"moonSet", &times.MoonSet},
    };
    for (const auto& [name, value] : named) {
        events.insert(QLatin1String(name), EventValue(*value, listingOffset, clock));
    }
    const DateParts day = DecodeDate(table.DayDate);
    QJsonObject object;
    object.insert(QStringLiteral("day"), QDate(day.year, day.month, day.day).toString(Qt::ISODate));
    object.insert(QStringLiteral("heading"),
                  QString::fromStdString(HoursDayHeading(table.DayDate, format)));
    object.insert(QStringLiteral("zone"), Utf8(options.Zone));
    object.insert(QStringLiteral("longitude"), Utf8(options.Longitude));
    object.insert(QStringLiteral("latitude"), Utf8(options.Latitude));
    // Sunrise is the first bound, sunset is the start of the first night hour, and nextSunrise is
    // the last hour's end.
    object.insert(QStringLiteral("sunrise"), clock.Iso(bounds.front()));
    object.insert(QStringLiteral("sunset"), clock.Iso(bounds.at(kHoursPerHalf)));
    object.insert(QStringLiteral("nextSunrise"), clock.Iso(bounds.back()));
    object.insert(QStringLiteral("hours"), hours);
    object.insert(QStringLiteral("events"), events);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The calendar's hours of one planetary day.
void AddCalendarDay(const PlanetaryHoursTable& table, const HoursClock& clock,
                    std::vector<CalendarHour>& out) {
    // Each hour keeps its own planetary day's civil date, so hours after midnight still belong to
    // the day that began at the previous sunrise.
    const std::vector<long long> bounds = clock.UtcBounds(table);
    const DateParts day = DecodeDate(table.DayDate);
    for (std::size_t i = 0; i < table.Hours.size(); ++i) {
        CalendarHour hour;
        hour.UtcStart = bounds.at(i);
        hour.UtcEnd = bounds.at(i + 1);
        hour.Ruler = table.Hours[i].Ruler;
        hour.Night = table.Hours[i].Night;
        hour.HourInHalf = static_cast<int>(i % kHoursPerHalf) + 1;
        hour.DayYear = day.year;
        hour.DayMonth = day.month;
        hour.DayDay = day.day;
        out.push_back(hour);
    }
}

} // namespace

int RunHoursCommand(const StartRequest& request) {
    try {
        const std::string whenText = request.when.toStdString();
        WhenRequest when = ParseWhen(whenText);
        // Only a local date without a time is moved; a full moment or "now" is used as given.
        if (when.kind == WhenRequest::Kind::Local && IsDateAlone(whenText)) {
            // The day that begins at this date's sunrise: a moment late on
            // the date lies within it wherever the Sun rises that day.
            when.hour = 23;
            when.minute = 59;
        }
        FailingMessages messages;
        SystemContext system(messages);
        ProgramContext& context = system.Context();
        const QtZoneRules& zoneRules = system.ZoneRules();
        OptionValues& options = context.Options();
        context.Settings().LoadOptionValues(options);
        if (request.zone) {
            options.Zone = ToWin1252(*request.zone);
        }
        if (request.longitude) {
            options.Longitude = ToWin1252(*request.longitude);
        }
        if (request.latitude) {
            options.Latitude = ToWin1252(*request.latitude);
        }
        const ResolvedMoment moment =
            ResolveWhen(when, options.Zone, options.DaylightTime == DaylightTime::Daylight,
                        &zoneRules, QDateTime::currentSecsSinceEpoch());

        // A zone name gets the rules and its canonical name, or the name as given when none is
        // found. An offset zone gets the resolved moment's offset when that is known; otherwise
        // the clock stays unknown.
        const bool named = IsZoneName(options.Zone);
        const HoursClock clock(
            named ? &zoneRules : nullptr,
            named ? zoneRules.CanonicalName(options.Zone).value_or(options.Zone) : std::string(),
            !named && moment.OffsetKnown ? std::optional<int>(moment.SecondsEast) : std::nullopt);
        // The text output needs no UTC times, so only these two forms are refused when the clock
        // is unknown.
        if ((request.json || request.ics) && !clock.Known()) {
            throw Error(FormatMessage("--json and --ics need a zone given in hours or by "
                                      "name (such as 6 or America/Chicago), not '%s'",
                                      options.Zone));
        }
        const FormatSettings utf8Format =
            FormatSettingsFromLocale(QLocale::system(), LocaleText::Utf8);

        // One hold covers every day the command makes, so all engine runs and readings share the
        // folder.
        const EnginePlaceHold hold(context.Engine());
        HoursMaker maker(context, messages, options);
        const std::optional<PlanetaryHoursTable> first = maker.At(moment.Date, moment.Time);
        // A missing sunrise or sunset on the first day is an error, whereas on later calendar days
        // it ends the calendar with a note.
        if (!first) {
            throw Error(messages.First());
        }

        if (!request.ics) {
            std::optional<std::size_t> inForce;
            // The hour in force is marked only when WHEN was now; a given moment is shown without
            // a mark.
            if (when.kind == WhenRequest::Kind::Now) {
                if (const auto hour =
                        FindHourInForce(first->Day, first->Hours, moment.Date + moment.Time)) {
                    inForce = HourIndexOf(*hour);
                }
            }
            Write(stdout, request.json
                              ? HoursJson(*first, options, clock, inForce, utf8Format).toStdString()
                              : HoursText(*first, utf8Format, inForce));
            return 0;
        }

        HoursCalendar calendar;
        calendar.Place = Win1252ToUtf8(options.Longitude) + " " + Win1252ToUtf8(options.Latitude);
        calendar.Zone = Win1252ToUtf8(options.Zone);
        calendar.Stamp = QDateTime::currentSecsSinceEpoch();
        AddCalendarDay(*first, clock, calendar.Hours);
        // With days 1 the loop never runs; each later day is the first planetary day's date plus
        // k.
        for (int k = 1; k < request.days; ++k) {
            const DateTime date = first->DayDate + k;
            // Uses 23:59 of that date, as for a date alone above, so the day found is the one
            // beginning at that date's sunrise.
            const std::optional<PlanetaryHoursTable> table = maker.At(date, 1439.0 / 1440.0);
            if (!table) {
                // The calendar keeps the days made so far, and the note is also printed on
                // standard error after writing; the status stays 0.
                calendar.Note = "The hours stop before " +
                                Win1252ToUtf8(LongDateText(date, context.Format())) + ": " +
                                messages.First();
                break;
            }
            AddCalendarDay(*table, clock, calendar.Hours);
        }
        const std::string path = request.ics->toStdString();
        std::string reason;
        if (path == "-") {
            // As a conversion's output: a lone "-" is standard output.
            Write(stdout, CalendarText(calendar));
        } else if (!ReplaceFileAtomic(path, CalendarText(calendar), &reason)) {
            // The file is replaced as a whole, and the failure reason is appended when one was
            // given.
            throw Error(FormatMessage("Cannot create file %s", path) +
                        (reason.empty() ? std::string() : ": " + reason));
        }
        // Written only after the calendar, so the note follows a successful write.
        if (!calendar.Note.empty()) {
            Write(stderr, "nivor: " + calendar.Note + '\n');
        }
        return 0;
    } catch (const std::bad_alloc&) {
        Write(stderr, "nivor: Out of memory\n");
        return 1;
    } catch (const std::exception& error) {
        // Error texts are taken as Windows-1252, converted, and their control characters shown
        // escaped.
        Write(stderr, "nivor: " + EscapeControlCharacters(Win1252ToUtf8(error.what())) + '\n');
        return 1;
    }
}

} // namespace nivor
