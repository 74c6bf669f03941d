#include "widgets/qt_zone_rules.h"

#include "calc/time_zone.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace nivor {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Qt accepts any id it can load, links included ("US/Central"); anything with
// a byte outside the id alphabet is no id.
bool IsIdText(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '+' || c == '.';
    });
}

QTimeZone ZoneNamed(const std::string& name) {
    return QTimeZone(QByteArray::fromStdString(name));
}

} // namespace

QtZoneRules::QtZoneRules() {
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        names_.push_back(id.toStdString());
        byLowerName_.emplace(Lower(names_.back()), names_.back());
    }
}

std::optional<std::string> QtZoneRules::CanonicalName(const std::string& name) const {
    if (const auto found = byLowerName_.find(Lower(name)); found != byLowerName_.end()) {
        return found->second;
    }
    if (IsIdText(name) && ZoneNamed(name).isValid()) {
        return name;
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
    return names_;
}

std::string SystemZoneText() {
    QByteArray id;
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        id = QByteArray(tz[0] == ':' ? tz + 1 : tz);
        if (!IsIdText(id.toStdString()) || !QTimeZone(id).isValid()) {
            id.clear();
        }
    } else {
        id = QTimeZone::systemTimeZoneId();
    }
    if (!id.isEmpty() && QTimeZone(id).isValid()) {
        return id.toStdString();
    }
    return OffsetSwitchText(QDateTime::currentDateTime().offsetFromUtc());
}

PlaceDefaults SystemPlaceDefaults(const ZoneRules& rules) {
    std::string zone = SystemZoneText();
    if (IsZoneName(zone)) {
        if (const auto name = rules.CanonicalName(zone)) {
            zone = *name;
        }
        return PlaceDefaultsForZone(zone);
    }
    PlaceDefaults defaults;
    defaults.Zone = zone;
    return defaults;
}

} // namespace nivor
