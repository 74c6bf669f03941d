#pragma once

#include "cli/program_context.h"
#include "bridge/work_folder.h"
#include "qt/qt_zone_rules.h"

namespace nivor {

class UserMessages;

// The program's context over this computer, as every face (the window, the
// batch command, --date) starts it: the settings file where this user's
// settings live, the locale's date and time forms, the engine's place (the
// bundled engine serving over a pipe when the engine found is Nivor's own,
// else a working folder chosen for this process and removed with the object), and the system's zone rules,
// with the machine's zone and its city as the place of a start without
// stored settings. The option values are not loaded: each face loads them
// when it needs them.
class SystemContext {
public:
    explicit SystemContext(UserMessages& messages);
    SystemContext(const SystemContext&) = delete;
    SystemContext& operator=(const SystemContext&) = delete;

    ProgramContext& Context() { return context_; }
    const QtZoneRules& ZoneRules() const { return zoneRules_; }

private:
    WorkFolder workFolder_;
    QtZoneRules zoneRules_;
    ProgramContext context_;
};

} // namespace nivor
