#include "cli/system_context.h"

#include "qt/locale_adapter.h"
#include "options/settings_file.h"

#include <QLocale>

namespace nivor {

SystemContext::SystemContext(UserMessages& messages)
    : workFolder_(WorkFolder::Choose()),
      context_(SettingsFilePath(), FormatSettingsFromLocale(QLocale::system()), messages) {
    context_.SetEnginePlace({workFolder_.WorkingFolder(), workFolder_.EngineCurrentFolder()});
    context_.SetZoneRules(&zoneRules_);
    context_.SetPlaceDefaults(SystemPlaceDefaults(zoneRules_));
}

} // namespace nivor
