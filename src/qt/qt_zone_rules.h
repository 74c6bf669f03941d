#pragma once

#include "calc/zone_rules.h"
#include "options/zone_place.h"

#include <map>
#include <string>
#include <vector>

namespace nivor {

// The zone rules of the system's tz database, through Qt's QTimeZone.
class QtZoneRules : public ZoneRules {
public:
    QtZoneRules();

    std::optional<std::string> CanonicalName(const std::string& name) const override;
    LocalOffset OffsetAtLocal(const std::string& name, const LocalClock& clock) const override;
    int OffsetAtUtc(const std::string& name, long long utcSeconds) const override;
    std::vector<std::string> Names() const override;

private:
    // Qt's list of ids, read at the first look-up that needs it: reading it
    // costs more than a whole calculation, and a number zone never needs it.
    void LoadNames() const;

    mutable bool loaded_ = false;
    mutable std::vector<std::string> names_;
    mutable std::map<std::string, std::string> byLowerName_;
};

// The machine's time zone as a zone text: the zone the TZ variable names when
// it is set, else the system's zone, spelled as `rules` spell it; where that
// names no zone `rules` know, or a zone whose name is no zone name by
// IsZoneName ("CET", "EST": the engine reads those as its own fixed zones),
// the current offset as a number of hours west ("6", "-5:30").
std::string SystemZoneText(const ZoneRules& rules);

// The machine's zone (SystemZoneText) with the principal place of that zone
// (Greenwich for a zone without a city, such as UTC), for a start without
// stored values.
PlaceDefaults SystemPlaceDefaults(const ZoneRules& rules);

} // namespace nivor
