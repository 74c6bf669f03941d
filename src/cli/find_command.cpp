/*
 * Finds when a written Thelemic date holds and prints those stretches of time. RunFindCommand
 * reads the text into a DatePattern before building any context. It then loads the settings'
 * options, lays the request's zone and place over them, and hands FindThelemicDate a probe that
 * runs the engine for each moment it tries. The probe turns the first message the engine runs
 * report into the error, so the search stops at the first failure. The intervals come out as text
 * lines or one compact JSON object; an empty result still prints its explanation and gives status
 * 1.
 */
#include "cli/find_command.h"

#include "calc/date_reader.h"
#include "calc/date_search.h"
#include "calc/thelemic_date.h"
#include "cli/program_context.h"
#include "cli/system_context.h"
#include "platform/date_text.h"
#include "platform/error.h"
#include "bridge/engine_files.h"
#include "platform/folder_lock.h"
#include "platform/user_messages.h"
#include "platform/utf8_text.h"
#include "qt/locale_adapter.h"
#include "qt/qt_zone_rules.h"
#include "qt/win1252.h"

#include <QDateTime>
#include <QJsonArray>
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

// What an engine run reports ends the search: the first message is its error.
class FailingMessages : public UserMessages {
public:
    void ShowMessage(const std::string& text) override { Note(text); }
    void ShowError(const std::string& text) override { Note(text); }
    const std::string& First() const { return first_; }

private:
    // Only the first message is kept; later ones never replace it, so the error named is the
    // earliest one reported.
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

// "Sunday, April 26, 2020 e.v. 2:13 AM – 4:07 PM"; the date again after the
// dash when the run ends on another day.
std::string IntervalText(const FoundInterval& run, const FormatSettings& format) {
    // Whole days are compared, so a run from 11:50 PM to 12:10 AM names both dates, while a run
    // within one day names its date once.
    const DateTime firstDay = std::floor(run.First.Date);
    const DateTime lastDay = std::floor(run.Last.Date);
    std::string text = LongDateText(firstDay, format) + " e.v. " +
                       ShortTimeText(run.First.Time, format) + " \xE2\x80\x93 ";
    if (lastDay != firstDay) {
        text += LongDateText(lastDay, format) + " e.v. ";
    }
    return text + ShortTimeText(run.Last.Time, format);
}

// The zone's clock reading with no offset shown: the UTC moment moved by SecondsEast, so 17:00Z
// with -18000 gives "…T12:00".
QString WallClock(const ResolvedMoment& moment) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(moment.UtcSeconds, Qt::UTC);
    return utc.addSecs(moment.SecondsEast).toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
}

// The same moment in UTC, in ISO form.
QString Utc(const ResolvedMoment& moment) {
    return QDateTime::fromSecsSinceEpoch(moment.UtcSeconds, Qt::UTC).toString(Qt::ISODate);
}

} // namespace

int RunFindCommand(const StartRequest& request) {
    try {
        const std::string written = request.find.toStdString();
        // Read first, so a text that cannot be read fails with a DateTextError before any settings
        // or engine are touched.
        const DatePattern pattern = ReadThelemicDate(written);
        FailingMessages messages;
        SystemContext system(messages);
        ProgramContext& context = system.Context();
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
        // The year rule from the settings decides both the search and the yearBegins field of the
        // JSON.
        const bool atEquinox = options.YearBegins == YearBegins::Equinox;
        const SearchZone zone{options.Zone, options.DaylightTime == DaylightTime::Daylight,
                              &system.ZoneRules()};

        // The runs and their reading hold the working folder, as every face does.
        const EnginePlaceHold hold(context.Engine());
        // The engine probe is made once, under the hold, and reused for every moment the search
        // tries.
        const PlaceProbe engine = EngineProbe(context);
        // Wraps each engine run. An Error from the run is replaced by the first reported message
        // when there is one, and a run that returns normally but reported something also ends the
        // search.
        const PlaceProbe probe = [&](const ResolvedMoment& moment) {
            ChartPlaces places;
            try {
                places = engine(moment);
            } catch (const Error&) {
                // What the engine run told says more than the missing listing.
                if (!messages.First().empty()) {
                    throw Error(messages.First());
                }
                throw;
            }
            if (!messages.First().empty()) {
                throw Error(messages.First());
            }
            return places;
        };
        const std::vector<FoundInterval> found = FindThelemicDate(pattern, atEquinox, zone, probe);

        const FormatSettings format = FormatSettingsFromLocale(QLocale::system(), LocaleText::Utf8);
        const std::string anno = Win1252ToUtf8(AnnoNumeral(pattern.YearCount, options.YearFormat));
        // Computed before the output form is chosen, since both the text and the JSON carry it
        // when nothing is found.
        const std::string none = NoMatchText(pattern, anno);
        if (!request.json) {
            std::string text;
            for (const FoundInterval& run : found) {
                text += IntervalText(run, format) + '\n';
            }
            Write(stdout, found.empty() ? none + '\n' : text);
            // No match is written to standard output but still gives status 1, so a caller can
            // tell an empty search from a found one.
            return found.empty() ? 1 : 0;
        }

        QJsonArray runs;
        for (const FoundInterval& run : found) {
            QJsonObject object;
            object.insert(QStringLiteral("first"), WallClock(run.First));
            object.insert(QStringLiteral("last"), WallClock(run.Last));
            object.insert(QStringLiteral("firstUtc"), Utc(run.First));
            object.insert(QStringLiteral("lastUtc"), Utc(run.Last));
            object.insert(QStringLiteral("text"), QString::fromStdString(IntervalText(run, format)));
            runs.append(object);
        }
        QJsonObject object;
        object.insert(QStringLiteral("anno"), QString::fromStdString(anno));
        object.insert(QStringLiteral("year"), pattern.YearCount);
        object.insert(QStringLiteral("yearBegins"),
                      atEquinox ? QStringLiteral("equinox") : QStringLiteral("20 March"));
        object.insert(QStringLiteral("intervals"), runs);
        // The message field appears only when the intervals list is empty.
        if (found.empty()) {
            object.insert(QStringLiteral("message"), QString::fromStdString(none));
        }
        object.insert(QStringLiteral("zone"), Utf8(options.Zone));
        object.insert(QStringLiteral("longitude"), Utf8(options.Longitude));
        object.insert(QStringLiteral("latitude"), Utf8(options.Latitude));
        Write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n");
        return found.empty() ? 1 : 0;
    } catch (const std::bad_alloc&) {
        Write(stderr, "nivor: Out of memory\n");
        return 1;
    } catch (const DateTextError& error) {
        // Already UTF-8: it quotes what was given, symbols and all.
        Write(stderr, "nivor: " + EscapeControlCharacters(error.what()) + '\n');
        return 1;
    } catch (const std::exception& error) {
        // Other error texts are taken as Windows-1252 and converted before their control
        // characters are escaped.
        Write(stderr, "nivor: " + EscapeControlCharacters(Win1252ToUtf8(error.what())) + '\n');
        return 1;
    }
}

} // namespace nivor
