/*
 * Builds the program context from this user's settings path and the system locale.
 */
#include "cli/system_context.h"

#include "bridge/engine_files.h"
#include "qt/locale_adapter.h"
#include "options/settings_file.h"

#include <QLocale>

namespace nivor {

SystemContext::SystemContext(UserMessages& messages)
    : context_(SettingsFilePath(), FormatSettingsFromLocale(QLocale::system()), messages) {
    // workFolder_ and zoneRules_ are declared before context_, so both already exist when these
    // calls use them.
    context_.SetEnginePlace(ChooseEnginePlace(workFolder_));
    context_.SetZoneRules(&zoneRules_);
    context_.SetPlaceDefaults(SystemPlaceDefaults(zoneRules_));
}

} // namespace nivor
