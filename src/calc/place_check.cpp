/*
 * Reads and checks the place options: longitude and latitude texts written in several degree
 * forms, and the time zone text. ReadAngle turns a trimmed text into signed degrees. ReadLongitude
 * makes that east-positive and ReadLatitude keeps it north-positive. CheckPlaceTexts and
 * CheckPlaceToKeep raise Error for texts they cannot read. FarFromZoneWarning compares the
 * longitude with the meridian that the zone's standard offset keeps, and returns a warning or an
 * empty text.
 */
#include "calc/place_check.h"

#include "calc/time_zone.h"
#include "platform/error.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace nivor {

namespace {

// Strips spaces and tabs at both ends. A text of blanks alone gives an empty text.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Up to `most` digits at `pos`, at least one.
std::optional<int> Digits(const std::string& text, std::size_t& pos, std::size_t most) {
    int value = 0;
    std::size_t count = 0;
    while (pos < text.size() && Digit(text[pos]) && count < most) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return value;
}

// `positive` and `negative`: the upper-case letters of the two directions;
// `plainSign`: the sign a plain number's value gets (a plain longitude is
// west). Returns degrees in the positive letter's direction.
std::optional<double> ReadAngle(const std::string& raw, char positive, char negative,
                                double limit) {
    // The accepted forms are an optional sign and one to three degree digits, then one of: a
    // fraction (".37") with an optional letter; ":" with required minutes and optional ":seconds",
    // then an optional letter; or a letter with optional minutes and ":seconds". For example,
    // "13E22" with 'W' and 'E' gives 13 + 22/60, negated by the E, so -13.3667.
    const std::string text = Trimmed(raw);
    std::size_t pos = 0;
    int sign = 1;
    bool hadSign = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        sign = text[pos] == '-' ? -1 : 1;
        hadSign = true;
        ++pos;
    }
    const std::optional<int> degrees = Digits(text, pos, 3);
    if (!degrees) {
        return std::nullopt;
    }
    double value = *degrees;
    int letterSign = 0;
    const auto letter = [&] {
        if (pos < text.size()) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
            if (c == positive || c == negative) {
                letterSign = c == positive ? 1 : -1;
                ++pos;
                return true;
            }
        }
        return false;
    };
    // A digit after two minute digits, as in "13E123", is left in place, so the check at the end
    // rejects the text.
    const auto minutesSeconds = [&](bool required) {
        const std::size_t before = pos;
        const std::optional<int> minutes = Digits(text, pos, 2);
        if (!minutes) {
            return !required && pos == before;
        }
        if (*minutes > 59) {
            return false;
        }
        value += *minutes / 60.0;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            const std::optional<int> seconds = Digits(text, pos, 2);
            if (!seconds || *seconds > 59) {
                return false;
            }
            value += *seconds / 3600.0;
        }
        return true;
    };
    // "13.37E" reads as 13.37. At least one digit must follow the point.
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        double scale = 0.1;
        while (pos < text.size() && Digit(text[pos])) {
            value += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
        letter();
    } else if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!minutesSeconds(true)) {
            return std::nullopt;
        }
        letter();
    } else if (letter()) {
        if (!minutesSeconds(false)) {
            return std::nullopt;
        }
    }
    // Trailing text is refused, and so is a sign together with a letter ("-13E").
    if (pos != text.size() || (letterSign != 0 && hadSign)) {
        return std::nullopt;
    }
    // A letter sets the direction; otherwise the sign does. A bare "6" is 6 in the positive
    // letter's direction. The limit is inclusive, so 180 and 90 pass.
    const double result = value * (letterSign != 0 ? letterSign : sign);
    if (std::fabs(result) > limit) {
        return std::nullopt;
    }
    return result;
}

std::string PlaceText(double degrees, char positive, char negative) {
    // Rounds to whole arcminutes: 13.37 gives 802 minutes, written "13E22". Negative degrees take
    // the negative letter.
    const long long minutes = std::llround(std::fabs(degrees) * 60);
    char text[32];
    std::snprintf(text, sizeof text, "%lld%c%02lld", minutes / 60,
                  degrees < 0 ? negative : positive, minutes % 60);
    return text;
}

} // namespace

std::optional<double> ReadLongitude(const std::string& text) {
    // The engine counts west as positive.
    const std::optional<double> west = ReadAngle(text, 'W', 'E', 180);
    if (!west) {
        return std::nullopt;
    }
    // Negating makes east positive, so a plain "6" becomes 6° west (-6).
    return -*west;
}

std::optional<double> ReadLatitude(const std::string& text) {
    return ReadAngle(text, 'N', 'S', 90);
}

void CheckPlaceTexts(const OptionValues& options) {
    if (!ReadLongitude(options.Longitude)) {
        throw Error("Longitude '" + options.Longitude +
                    "' is not a longitude: write 13E22, 13:22E or 13.37E");
    }
    if (!ReadLatitude(options.Latitude)) {
        throw Error("Latitude '" + options.Latitude +
                    "' is not a latitude: write 52N30, 52:30N or 52.5N");
    }
}

void CheckPlaceToKeep(const OptionValues& options, const ZoneRules* rules) {
    CheckPlaceTexts(options);
    // Zone names are checked untrimmed. Without `rules`, any zone name passes.
    const std::string zone = Trimmed(options.Zone); // the engine drops the blanks
    if (IsZoneName(options.Zone)) {
        if (rules != nullptr && !rules->CanonicalName(options.Zone)) {
            throw Error(FormatMessage("Unknown time zone: '%s'", options.Zone));
        }
        return;
    }
    // Any other text must be in one of the engine's zone forms or be a local-time name.
    if (!EngineZoneSecondsEast(zone) && !IsLocalTimeZoneName(zone)) {
        throw Error("Time zone '" + zone +
                    "' is not a time zone: write hours west of Greenwich (6, -1, -5:30), a zone "
                    "name (America/Chicago) or a zone abbreviation (CST, CET)");
    }
}

std::string FarFromZoneWarning(const OptionValues& options, const ZoneRules* rules,
                               long long utcSeconds) {
    // An unreadable longitude or zone, or a zone name with no rules to resolve it, gives no
    // warning.
    const std::optional<double> longitude = ReadLongitude(options.Longitude);
    if (!longitude) {
        return std::string();
    }
    int secondsEast = 0;
    std::string zoneName = "zone " + options.Zone;
    if (IsZoneName(options.Zone)) {
        const std::optional<std::string> name =
            rules != nullptr ? rules->CanonicalName(options.Zone) : std::nullopt;
        if (!name) {
            return std::string();
        }
        zoneName = "zone " + *name;
        // Standard time: the smaller of the offsets half a year apart.
        const long long halfYear = 183LL * 86400;
        // Taking the smaller offset keeps daylight saving out. For Europe/Berlin that is min(3600,
        // 7200) = 3600.
        secondsEast = std::min(rules->OffsetAtUtc(*name, utcSeconds),
                               rules->OffsetAtUtc(*name, utcSeconds + halfYear));
    } else {
        const std::optional<int> standard = EngineZoneSecondsEast(options.Zone);
        if (!standard) {
            return std::string();
        }
        secondsEast = *standard;
    }
    // 3600 seconds east is 15° E; -21600 is 90° W.
    const double zoneLongitude = secondsEast / 240.0; // 15 degrees an hour
    double apart = std::fabs(*longitude - zoneLongitude);
    // The gap is taken the short way round. Longitude 170 against zone -165 gives 335, then 25,
    // which draws no warning.
    if (apart > 180) {
        apart = 360 - apart;
    }
    if (apart <= 30) {
        return std::string();
    }
    // For 13.37 east against America/Chicago the text reads "13E22 is far from the zone
    // America/Chicago (90W00 keeps its time)…".
    return PlaceText(*longitude, 'E', 'W') + " is far from the " + zoneName + " (" +
           PlaceText(zoneLongitude, 'E', 'W') +
           " keeps its time): check the place and the zone, or sunrise and sunset will look "
           "wrong";
}

} // namespace nivor
