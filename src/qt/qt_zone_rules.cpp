#include "qt/qt_zone_rules.h"

#include "calc/time_zone.h"
#include "platform/utf8_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace nivor {

namespace {

// Qt accepts any id it can load, links included ("US/Central"); anything with
// a byte outside the id alphabet is no id.
bool IsIdText(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+' || c == '.';
    });
}

// A name Qt's list of ids leaves out (links such as "US/Central", and
// "Etc/UTC") as the tz database's folder spells it, each part matched without
// regard to case; empty when there is no such zone file. QTimeZone alone
// cannot tell: it takes any word it has no file for ("Chicago") as a rule
// text and makes a valid zone at offset 0 of it.
QByteArray ZoneFileName(const std::string& name) {
    QDir folder(QStringLiteral("/usr/share/zoneinfo"));
    const QStringList parts = QString::fromStdString(name).split(QLatin1Char('/'));
    QStringList found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.compare(parts[i], Qt::CaseInsensitive) == 0;
        });
        const bool last = i + 1 == parts.size();
        if (match == entries.end() || (!last && !folder.cd(*match)) ||
            (last && !QFileInfo(folder.filePath(*match)).isFile())) {
            return {};
        }
        found.append(*match);
    }
    return found.join(QLatin1Char('/')).toUtf8();
}

QTimeZone ZoneNamed(const std::string& name) {
    return QTimeZone(QByteArray::fromStdString(name));
}

} // namespace

QtZoneRules::QtZoneRules() = default;

void QtZoneRules::LoadNames() const {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        names_.push_back(id.toStdString());
        byLowerName_.emplace(AsciiLower(names_.back()), names_.back());
    }
}

std::optional<std::string> QtZoneRules::CanonicalName(const std::string& name) const {
    // A name spelled as the tz database spells it needs no list: the common
    // case, and the system's own zone at every start.
    if (IsIdText(name) && name.find("..") == std::string::npos &&
        QFileInfo(QStringLiteral("/usr/share/zoneinfo/") + QString::fromStdString(name)).isFile() &&
        QTimeZone(QByteArray::fromStdString(name)).isValid()) {
        return name;
    }
    LoadNames();
    if (const auto found = byLowerName_.find(AsciiLower(name)); found != byLowerName_.end()) {
        return found->second;
    }
    if (!IsIdText(name) || name.find("..") != std::string::npos) {
        return std::nullopt;
    }
    if (const QByteArray file = ZoneFileName(name); !file.isEmpty() && QTimeZone(file).isValid()) {
        return file.toStdString();
    }
    return std::nullopt;
}

int QtZoneRules::OffsetAtUtc(const std::string& name, long long utcSeconds) const {
    return ZoneNamed(name).offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC));
}

LocalOffset QtZoneRules::OffsetAtLocal(const std::string& name, const LocalClock& clock) const {
    const QTimeZone zone = ZoneNamed(name);
    return OffsetAtWallClock(
        [&zone](long long utc) {
            return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
        },
        WallClockSeconds(clock));
}

std::vector<std::string> QtZoneRules::Names() const {
    LoadNames();
    return names_;
}

std::string SystemZoneText(const ZoneRules& rules) {
    std::string id;
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        id = tz[0] == ':' ? tz + 1 : tz;
    } else {
        id = QTimeZone::systemTimeZoneId().toStdString();
    }
    if (const auto name = rules.CanonicalName(id); name && IsZoneName(*name)) {
        return *name;
    }
    return OffsetSwitchText(QDateTime::currentDateTime().offsetFromUtc());
}

PlaceDefaults SystemPlaceDefaults(const ZoneRules& rules) {
    const std::string zone = SystemZoneText(rules);
    if (IsZoneName(zone)) {
        return PlaceDefaultsForZone(zone);
    }
    // A zone without a name has no city: Greenwich.
    PlaceDefaults defaults;
    defaults.Zone = zone;
    defaults.Longitude = kGreenwichLongitude;
    defaults.Latitude = kGreenwichLatitude;
    return defaults;
}

} // namespace nivor
