#pragma once

// Zone rules from a small table, for tests of the core: each zone has an
// offset and the UTC moments at which it changes.

#include "calc/zone_rules.h"
#include "platform/utf8_text.h"

#include <map>
#include <string>
#include <vector>

namespace nivor::testing {

class FakeZoneRules : public ZoneRules {
public:
    struct Change {
        LocalClock utc; // the moment of the change, in UTC
        int offset;     // seconds east from then on
    };

    void Add(const std::string& name, int offset, const std::vector<Change>& changes = {}) {
        Zone& zone = zones_[name];
        zone.initial = offset;
        for (const Change& change : changes) {
            zone.changes.emplace_back(WallClockSeconds(change.utc), change.offset);
        }
    }

    // America/Chicago in 2024 (CDT from 10 March 08:00 UTC to 3 November
    // 07:00 UTC) and Asia/Kolkata.
    static FakeZoneRules Chicago2024AndKolkata() {
        FakeZoneRules rules;
        rules.Add("America/Chicago", -6 * 3600,
                  {{{2024, 3, 10, 8, 0}, -5 * 3600}, {{2024, 11, 3, 7, 0}, -6 * 3600}});
        rules.Add("Asia/Kolkata", 19800);
        return rules;
    }

    std::optional<std::string> CanonicalName(const std::string& name) const override {
        for (const auto& entry : zones_) {
            if (AsciiLower(entry.first) == AsciiLower(name)) {
                return entry.first;
            }
        }
        return std::nullopt;
    }

    LocalOffset OffsetAtLocal(const std::string& name, const LocalClock& clock) const override {
        return OffsetAtWallClock([&](long long utc) { return OffsetAtUtc(name, utc); },
                                 WallClockSeconds(clock));
    }

    int OffsetAtUtc(const std::string& name, long long utcSeconds) const override {
        const Zone& zone = zones_.at(name);
        int offset = zone.initial;
        for (const auto& [at, after] : zone.changes) {
            if (utcSeconds >= at) {
                offset = after;
            }
        }
        return offset;
    }

    std::vector<std::string> Names() const override {
        std::vector<std::string> names;
        for (const auto& entry : zones_) {
            names.push_back(entry.first);
        }
        return names;
    }

private:
    struct Zone {
        int initial = 0;
        std::vector<std::pair<long long, int>> changes;
    };

    std::map<std::string, Zone> zones_;
};

} // namespace nivor::testing
