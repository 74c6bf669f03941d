#include "cli/date_command.h"

#include "qt/locale_adapter.h"
#include "calc/date_request.h"
#include "cli/program_context.h"
#include "cli/system_context.h"
#include "calc/thelemic_date.h"
#include "platform/error.h"
#include "bridge/engine_files.h"
#include "platform/user_messages.h"
#include "platform/utf8_text.h"
#include "qt/qt_zone_rules.h"
#include "qt/win1252.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace nivor {

namespace {

// What the engine runs report is a failure of the date: the first message
// ends the command.
class FailingMessages : public UserMessages {
public:
    void ShowMessage(const std::string& text) override { Note(text); }
    void ShowError(const std::string& text) override { Note(text); }
    const std::string& First() const { return first_; }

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

QJsonObject PositionObject(const SignPosition& at) {
    QJsonObject position;
    position.insert(QStringLiteral("sign"), Utf8(at.Sign));
    position.insert(QStringLiteral("degree"), at.Degree);
    position.insert(QStringLiteral("minute"), at.Minute);
    return position;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// The result lines with the civil text (in them in Windows-1252, converted)
// replaced by its UTF-8 form; the civil text stands last in its line.
std::vector<std::string> WithCivilText(std::vector<std::string> lines,
                                       const std::string& win1252Civil,
                                       const std::string& utf8Civil) {
    const std::string converted = Win1252ToUtf8(win1252Civil);
    if (converted.empty() || converted == utf8Civil) {
        return lines;
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const auto at = line->rfind(converted);
        if (at != std::string::npos) {
            line->replace(at, converted.size(), utf8Civil);
            break;
        }
    }
    return lines;
}

} // namespace

int RunDateCommand(const StartRequest& request) {
    try {
        const WhenRequest when = ParseWhen(request.when.toStdString());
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
        CalculationState& state = context.State();
        // The runs and their reading hold the working folder, as every face
        // does: two dates at once in one folder never mix their listings.
        const EnginePlaceHold hold(context.Engine());
        CalculationResult result;
        try {
            result = CalculateThelemicDate(moment.Date, moment.Time, ChartListingOnly(options),
                                           context.Format(), context.Jobs(), state,
                                           context.Engine());
        } catch (const Error&) {
            // What the engine run told (its exit code and reason, or that it
            // was not found) says more than the missing listing that followed.
            if (!messages.First().empty()) {
                throw Error(messages.First());
            }
            throw;
        }
        if (!messages.First().empty()) {
            throw Error(messages.First());
        }

        // The civil text from the locale's own names in UTF-8, not squeezed
        // through Windows-1252 as the calculation's text is.
        const std::string civil =
            CivilText(options, std::trunc(moment.Date), moment.Time,
                      FormatSettingsFromLocale(QLocale::system(), LocaleText::Utf8));
        const std::vector<std::string> lines = WithCivilText(
            Utf8ResultLines(result, state, options, request.symbols), result.Civil, civil);
        if (!request.json) {
            std::string text;
            for (const std::string& line : lines) {
                text += line + '\n';
            }
            Write(stdout, text);
            return 0;
        }

        const ThelemicDate& parts = state.LastThelemicDate;
        const DateParts day = DecodeDate(moment.Date);
        const int count =
            ThelemicYearCount(day.year, day.month, day.day, options.YearBegins, state.SolAt);
        QJsonObject object;
        object.insert(QStringLiteral("text"), QString::fromUtf8(Joined(lines)));
        object.insert(QStringLiteral("anno"), Utf8(parts.Anno));
        object.insert(QStringLiteral("year"), count);
        object.insert(QStringLiteral("yearBegins"), options.YearBegins == YearBegins::Equinox
                                                        ? QStringLiteral("equinox")
                                                        : QStringLiteral("20 March"));
        object.insert(QStringLiteral("cycle"), count / 22);
        object.insert(QStringLiteral("yearInCycle"), count % 22);
        object.insert(QStringLiteral("sol"), PositionObject(state.SolAt));
        object.insert(QStringLiteral("luna"), PositionObject(state.LunaAt));
        object.insert(QStringLiteral("dies"), Utf8(parts.Dies));
        object.insert(QStringLiteral("civil"), QString::fromStdString(civil));
        // A zone in the engine's own form ("CST") has no offset Nivor knows.
        object.insert(QStringLiteral("moment"),
                      moment.OffsetKnown
                          ? QJsonValue(QDateTime::fromSecsSinceEpoch(moment.UtcSeconds, Qt::UTC)
                                           .toString(Qt::ISODate))
                          : QJsonValue());
        object.insert(QStringLiteral("zone"), Utf8(options.Zone));
        object.insert(QStringLiteral("offsetMinutes"),
                      moment.OffsetKnown ? QJsonValue(moment.SecondsEast / 60) : QJsonValue());
        object.insert(QStringLiteral("longitude"), Utf8(options.Longitude));
        object.insert(QStringLiteral("latitude"), Utf8(options.Latitude));
        object.insert(QStringLiteral("engine"), Utf8(state.EngineHeading));
        Write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n");
        return 0;
    } catch (const std::bad_alloc&) {
        Write(stderr, "nivor: Out of memory\n");
        return 1;
    } catch (const std::exception& error) {
        // The message may echo what was given (a zone, a date): control
        // characters are shown, never sent to the terminal.
        Write(stderr, "nivor: " + EscapeControlCharacters(Win1252ToUtf8(error.what())) + '\n');
        return 1;
    }
}

} // namespace nivor
