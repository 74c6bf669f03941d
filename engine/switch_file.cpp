/*
 * Turns a switch file's text into a ChartRequest, throwing EngineError on the first problem, with
 * the file, line and switch named. parseSwitchFile builds a Parser whose constructor does all the
 * work. splitLines cuts the text into lines, the first line must start with '@', each later line
 * is tokenised and every token is dispatched by parseSwitch, and finish checks the rules that span
 * switches. Parser keeps per-line state (tokens_, next_, line_, switch_) that parameter advances
 * and fail reads for its messages. Pinned settings are matched before any other switch, and a
 * later switch overwrites a field an earlier one set.
 */
#include "switch_file.h"

#include <algorithm>

#include "angles.h"
#include "engine_error.h"

namespace nivor::engine {

namespace {

// Years that the ephemeris covers whole (the Moshier theory reaches from
// late February of -3000 to late April of 3003).
constexpr int kFirstYear = -2999;
// parseMoment accepts -qb years in this inclusive range, and its message quotes both ends.
constexpr int kLastYear = 3002;

struct Token {
    std::string_view text;
    int line;
};

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Text after the first NUL byte is ignored.
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\n", "\r\n" and a lone "\r" each end a line, with "\r\n" counted once so line numbers
        // stay right: "a\r\nb\rc" gives "a", "b", "c". A final terminator adds no empty line.
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// ":" leads Astrolog's program settings (":d"); the others its switches.
bool isSwitchLead(char c) {
    // hasMoreObjectNames uses the same test, so any token starting with one of these ends a list
    // of object names or wheel rows.
    return c == '-' || c == '/' || c == '=' || c == '_' || c == ':';
}

// Settings a front end pins so that Astrolog's own settings file cannot change
// what it reads back. This engine always computes as the pinned form says: a
// flag's clear form ("_k"), or a value switch with its neutral values
// (":d 48", "-x 1"), is accepted and has no effect; any other form asks for
// something this engine does not do and is refused.
struct PinnedSetting {
    char lead; // ':' for a program setting, else any switch lead
    const char* name;
    int parameters;      // 0 for a flag
    // When null, each parameter must be an integer from 1 to 10000.
    const char* neutral; // each parameter's neutral value; nullptr: any value
};
// Examples traced through parsePinned: "_k" is accepted and does nothing, while "-k" and "=k" are
// refused; "-x 1" passes and "-x 2" fails; ":d 48" passes and ":d 0" fails its range; "-YRZ" needs
// four parameters, each "0".
constexpr PinnedSetting kPinnedSettings[] = {
    {'-', "k", 0, nullptr},  {'-', "k0", 0, nullptr}, {'-', "h", 0, nullptr},
    {'-', "sr", 0, nullptr}, {'-', "YV", 0, nullptr}, {'-', "Yr", 0, nullptr},
    {'-', "Yh", 0, nullptr}, {'-', "YT", 0, nullptr}, {'-', "3", 0, nullptr},
    {'-', "9", 0, nullptr},  {'-', "f", 0, nullptr},  {'-', "Ys", 1, "0"},
    {'-', "x", 1, "1"},      {':', "d", 1, nullptr},  {'-', "YRZ", 4, "0"},
};

// Only ASCII letters change, which is enough for ST/DT and object names to match in any case.
std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Walks the switches of one line at a time.
class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : fileName_(fileName) {
        auto lines = splitLines(text);
        if (lines.empty() || lines[0].empty() || lines[0][0] != '@')
            throw EngineError("switch file '" + fileName + "' does not start with '@'");
        for (std::size_t i = 1; i < lines.size(); ++i)
            parseLine(lines[i], static_cast<int>(i + 1));
        finish();
    }

    ChartRequest request;

private:
    const std::string& fileName_;
    bool haveMoment_ = false;
    std::vector<std::string_view> tokens_;
    std::size_t next_ = 0;
    int line_ = 0;
    std::string switch_;

    // switch_ names the switch being parsed; it is cleared when the error concerns the token
    // itself, so an unknown switch is not also reported as "in -" that switch.
    [[noreturn]] void fail(const std::string& what) const {
        std::string where = " (" + fileName_ + ", line " + std::to_string(line_) + ")";
        if (switch_.empty())
            throw EngineError(what + where);
        throw EngineError(what + " in -" + switch_ + where);
    }

    void parseLine(std::string_view line, int number) {
        line_ = number;
        tokens_.clear();
        next_ = 0;
        std::size_t i = 0;
        // Tokens are runs of non-blanks; ';' starts a comment only where a token would begin, so
        // "a;b" is one token.
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            if (i >= line.size() || line[i] == ';')
                break; // a semicolon starts a comment that runs to the end of the line
            std::size_t start = i;
            while (i < line.size() && !isBlank(line[i]))
                ++i;
            tokens_.push_back(line.substr(start, i - start));
        }
        // parseSwitch takes its own parameters through parameter(), which advances next_, so the
        // loop resumes after them; parameters must stand on the same line, since parameter fails
        // at the line's end.
        while (next_ < tokens_.size()) {
            std::string_view token = tokens_[next_++];
            switch_.clear();
            // A lone lead such as "-" is refused as well, because its name would be empty.
            if (!isSwitchLead(token[0]) || token.size() < 2)
                fail("unexpected '" + std::string(token) + "' where a switch should stand");
            parseSwitch(token[0], token.substr(1));
        }
        switch_.clear();
    }

    std::string_view parameter(const char* what) {
        if (next_ >= tokens_.size())
            fail(std::string("missing parameter (") + what + ")");
        return tokens_[next_++];
    }

    bool hasMoreObjectNames() const {
        return next_ < tokens_.size() && !isSwitchLead(tokens_[next_][0]);
    }

    // "-" and "/" switch a flag on (every flag starts off), "=" on, "_" off.
    static bool flagValue(char lead) { return lead != '_'; }

    // A listing appears at most once, in the order it was first switched on; switching it off
    // removes it.
    void setListing(Listing listing, bool on) {
        auto& list = request.listings;
        auto found = std::find(list.begin(), list.end(), listing);
        if (on && found == list.end())
            list.push_back(listing);
        if (!on && found != list.end())
            list.erase(found);
    }

    // A pinned setting (see kPinnedSettings); false for any other switch.
    bool parsePinned(char lead, std::string_view name) {
        for (const PinnedSetting& pinned : kPinnedSettings) {
            // Names match exactly and case-sensitively; the lead matters only as ':' or not, so
            // "-k", "/k", "=k" and "_k" find one entry while ":k" does not.
            if (name != pinned.name || ((lead == ':') != (pinned.lead == ':')))
                continue;
            if (pinned.parameters == 0) {
                if (lead != '_')
                    fail("not supported by this engine (only _" + std::string(name) +
                         " is accepted)");
                return true;
            }
            for (int i = 0; i < pinned.parameters; ++i) {
                std::string_view text = parameter("value");
                if (pinned.neutral != nullptr && text != pinned.neutral)
                    fail("not supported by this engine (only the value " +
                         std::string(pinned.neutral) + " is accepted)");
                if (pinned.neutral == nullptr && !parseInteger(text, 1, 10000))
                    fail("bad value '" + std::string(text) + "' (1 to 10000)");
            }
            return true;
        }
        return false;
    }

    void parseSwitch(char lead, std::string_view name) {
        // Set first, so a failure in a pinned setting's values names the switch.
        switch_ = std::string(name);
        if (parsePinned(lead, name))
            return;
        // Every ':' setting other than the pinned ones is unknown.
        if (lead == ':') {
            switch_.clear();
            fail("unknown switch '" + std::string(1, lead) + std::string(name) + "'");
        }
        if (name == "v")
            return; // the chart listing: what a file without another listing gets
        if (name == "sz")
            return; // positions as degree, sign and minute: the only form written
        if (name == "qb")
            parseMoment();
        else if (name == "os")
            request.outputFile = fileName(parameter("file name"), "output file");
        else if (name == "c") {
            auto text = parameter("house system");
            auto value = parseInteger(text, 0, 13);
            if (!value)
                fail("bad house system '" + std::string(text) + "' (0 to 13)");
            request.houseSystem = *value;
        } else if (name == "s")
            request.sidereal = flagValue(lead);
        else if (name == "Yd")
            request.dayFirst = flagValue(lead);
        else if (name == "R")
            parseExtras(lead);
        else if (name == "Zd")
            setListing(Listing::RiseSet, flagValue(lead));
        else if (name == "a0" || name == "a")
            setListing(Listing::AspectList, flagValue(lead));
        else if (name == "g0" || name == "g")
            setListing(Listing::AspectGrid, flagValue(lead));
        else if (name == "j0" || name == "j")
            setListing(Listing::Influence, flagValue(lead));
        else if (name == "Z")
            setListing(Listing::Horizon, flagValue(lead));
        else if (name == "XM0")
            request.metafile = flagValue(lead);
        else if (name == "Xo")
            request.pictureFile = fileName(parameter("file name"), "picture file");
        else if (name == "w") {
            // The rows a house are optional ("_w" clears the wheel).
            if (hasMoreObjectNames()) {
                // "-w 10" sets ten rows and turns the wheel on; "_w 10" still stores the ten rows
                // but removes the listing.
                auto text = parameter("rows a house");
                auto value = parseInteger(text, 1, 50);
                if (!value)
                    fail("bad row count '" + std::string(text) + "' (1 to 50)");
                request.wheelRows = *value;
            }
            setListing(Listing::TextWheel, flagValue(lead));
        } else {
            // Cleared so the message names the switch only once.
            switch_.clear();
            fail("unknown switch '" + std::string(1, lead) + std::string(name) + "'");
        }
    }

    std::string fileName(std::string_view text, const char* what) {
        std::string name(text);
        try {
            // checkPlainFileName's error is rethrown through fail so that it gains the file and
            // line.
            checkPlainFileName(name, what);
        } catch (const EngineError& error) {
            fail(error.what());
        }
        return name;
    }

    // Each object has a short and a long name; lookups compare the lower-cased token with both.
    void parseExtras(char lead) {
        static const char* const names[kExtraCount][2] = {{"chir", "chiron"}, {"cere", "ceres"},
                                                          {"pall", "pallas"}, {"juno", "juno"},
                                                          {"vest", "vesta"},  {"lili", "lilith"}};
        // The do-while requires at least one object: a bare "-R" fails in parameter().
        do {
            std::string_view text = parameter("object");
            std::string key = lower(text);
            // The Sun and the Moon are always listed: "_R" (show) is all a
            // switch file may say of them.
            if (key == "sun" || key == "moo" || key == "moon") {
                if (lead != '_')
                    fail("the Sun and the Moon cannot be restricted (only _R shows them)");
                continue;
            }
            int found = -1;
            for (int i = 0; i < kExtraCount; ++i)
                if (key == names[i][0] || key == names[i][1])
                    found = i;
            if (found < 0)
                fail("unknown object '" + std::string(text) +
                     "' (Sun, Moo, Chir, Cere, Pall, Juno, Vest or Lili)");
            // The switch restricts: "=" always hides the body, "_" always
            // shows it, "-" and "/" toggle it.
            bool& shown = request.extras[static_cast<std::size_t>(found)];
            // Toggling with "-" or "/" flips the current value, so "-R chir chir" leaves Chiron as
            // it was, while "=R chir" hides it whatever came before.
            shown = (lead == '=') ? false : (lead == '_') ? true : !shown;
        } while (hasMoreObjectNames());
    }

    // All eight parameters are taken before any is checked, so a short -qb fails as a missing
    // parameter before any value is judged.
    void parseMoment() {
        ChartMoment m;
        auto monthText = parameter("month");
        auto dayText = parameter("day");
        auto yearText = parameter("year");
        auto timeText = parameter("time");
        auto daylightText = parameter("ST or DT");
        auto zoneText = parameter("time zone");
        auto longitudeText = parameter("longitude");
        auto latitudeText = parameter("latitude");

        auto month = parseInteger(monthText, 1, 12);
        if (!month)
            fail("bad month '" + std::string(monthText) + "' (1 to 12)");
        auto year = parseInteger(yearText, kFirstYear, kLastYear);
        if (!year)
            fail("bad year '" + std::string(yearText) + "' (" + std::to_string(kFirstYear) +
                 " to " + std::to_string(kLastYear) + ")");
        auto day = parseInteger(dayText, 1, 31);
        // The year is parsed before the day so that isValidDate can judge, for example, 29
        // February against it; 0 only fills the date on the path that fails just below.
        m.date = CivilDate{*year, *month, day ? *day : 0};
        if (!day || !isValidDate(m.date))
            fail("bad day '" + std::string(dayText) + "' for " + std::to_string(*month) + "/" +
                 std::to_string(*year));
        auto seconds = parseClockTime(timeText);
        if (!seconds)
            fail("bad time '" + std::string(timeText) + "' (like 3:07PM or 15:07)");
        m.secondsOfDay = *seconds;
        std::string daylight = lower(daylightText);
        if (daylight != "st" && daylight != "dt")
            fail("bad daylight flag '" + std::string(daylightText) + "' (ST or DT)");
        m.daylight = daylight == "dt";
        // Local-time zone names are refused before parseZone is tried.
        if (isLocalTimeName(zoneText))
            fail("time zone '" + std::string(zoneText) +
                 "' is local time, which this engine does not compute; give the zone in hours "
                 "west (6) or by name (CST)");
        auto zone = parseZone(zoneText);
        if (!zone)
            fail("bad time zone '" + std::string(zoneText) + "'");
        m.zoneHours = *zone;
        auto longitude = parseAngle(longitudeText, 'W', 'E', 180);
        if (!longitude)
            fail("bad longitude '" + std::string(longitudeText) + "'");
        // Stored east positive, as searchEvents and findRiseSetEvents take it.
        m.longitude = -*longitude; // the switch counts west positive
        auto latitude = parseAngle(latitudeText, 'N', 'S', 90);
        if (!latitude)
            fail("bad latitude '" + std::string(latitudeText) + "'");
        m.latitude = *latitude;
        request.moment = m;
        // finish needs this; when several -qb switches appear, the last one wins.
        haveMoment_ = true;
    }

    void finish() {
        switch_.clear();
        // These rules concern the whole file, so the message names the file without a line or
        // switch.
        line_ = 0;
        auto failHere = [&](const std::string& what) {
            throw EngineError(what + " in switch file '" + fileName_ + "'");
        };
        if (!haveMoment_)
            failHere("no chart given (-qb M D Y TIME ST|DT ZONE LON LAT)");
        if (request.metafile && !request.pictureFile)
            failHere("no picture file given (-Xo FILE) for -XM0");
        if (!request.metafile && request.pictureFile)
            failHere("no picture mode given (-XM0) for -Xo");
        if (request.pictureFile && request.outputFile &&
            *request.pictureFile == *request.outputFile)
            failHere("-os and -Xo name the same file '" + *request.outputFile + "'");
    }
};

} // namespace

// Any '/', '\\' or ".." anywhere is refused, so "a..b" fails too, as do an empty name and ".".
void checkPlainFileName(const std::string& name, const std::string& what) {
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos || name == ".")
        throw EngineError("bad " + what + " name '" + name +
                          "' (a plain name inside the working folder)");
}

ChartRequest parseSwitchFile(std::string_view text, const std::string& fileName) {
    Parser parser(text, fileName);
    // The finished request is returned by value from the parser.
    return parser.request;
}

} // namespace nivor::engine
