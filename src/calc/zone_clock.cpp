#include "calc/zone_clock.h"

#include "calc/time_zone.h"
#include "platform/utf8_text.h"

namespace nivor {

ZoneClockReading ReadZoneClock(const OptionValues& options, const ZoneRules* rules,
                               long long utcSeconds, const ComputerZone& computer) {
    ZoneClockReading reading;
    reading.Moment = ResolveWhen(WhenRequest{}, options.Zone,
                                 options.DaylightTime == DaylightTime::Daylight, rules, utcSeconds);
    if (IsZoneName(options.Zone)) {
        // ResolveWhen has raised for a name the rules do not know.
        const std::string name = *rules->CanonicalName(options.Zone);
        if (AsciiLower(name) != AsciiLower(computer.Name)) {
            reading.OtherZone = name;
        }
    } else if (reading.Moment.SecondsEast != computer.SecondsEast) {
        reading.OtherZone = "zone " + options.Zone;
    }
    return reading;
}

} // namespace nivor
