#include "settings/settings_file.h"

#include "platform/process.h"

#include <utility>

namespace nivor {

namespace {

constexpr const char* kSection = "nivor";

} // namespace

std::string SettingsFilePath() {
    return ProgramFolder() + "Nivor.ini";
}

SettingsFile::SettingsFile(std::string path) : ini_(std::move(path)) {}

void SettingsFile::LoadOptionValues(TOptionValues& values) const {
    const TOptionValues fresh;
    auto index = [&](const char* key, int def, int items) {
        return IndexFromStored(ini_.ReadInteger(kSection, key, def), items);
    };
    values.ODateFormat = index("DateFormat", fresh.ODateFormat, kDateFormatItems);
    values.OTimeFormat = index("TimeFormat", fresh.OTimeFormat, kTimeFormatItems);
    values.OLines = index("Lines", fresh.OLines, kLinesItems);
    values.OFormat = index("Format", fresh.OFormat, kFormatItems);
    values.OTime = index("Time", fresh.OTime, kTimeItems);
    values.OAspect = index("Aspect", fresh.OAspect, kAspectItems);
    values.OZodiac = index("Zodiac", fresh.OZodiac, kZodiacItems);
    values.OHouseSystem = index("House System", fresh.OHouseSystem, kHouseSystemItems);
    values.OBasic = index("Basic", fresh.OBasic, kBasicItems);
    values.OClear = ini_.ReadBool(kSection, "Clear", fresh.OClear);
    values.OWheelChart = ini_.ReadBool(kSection, "Wheel Chart", fresh.OWheelChart);
    values.OAspects = ini_.ReadBool(kSection, "Aspect Charts", fresh.OAspects);
    values.OHints = ini_.ReadBool(kSection, "Hints", fresh.OHints);
    ApplyShowHints(values.OHints);

    values.Long = ini_.ReadString(kSection, "Longitude", fresh.Long);
    values.Lat = ini_.ReadString(kSection, "Latitude", fresh.Lat);
    values.Zone = ini_.ReadString(kSection, "Time Zone", fresh.Zone);
}

void SettingsFile::SaveOptionValues(const TOptionValues& values) const {
    ini_.WriteInteger(kSection, "DateFormat", values.ODateFormat);
    ini_.WriteInteger(kSection, "TimeFormat", values.OTimeFormat);
    ini_.WriteInteger(kSection, "Lines", values.OLines);
    ini_.WriteInteger(kSection, "Format", values.OFormat);
    ini_.WriteInteger(kSection, "Time", values.OTime);
    ini_.WriteInteger(kSection, "Aspect", values.OAspect);
    ini_.WriteInteger(kSection, "Zodiac", values.OZodiac);
    ini_.WriteInteger(kSection, "House System", values.OHouseSystem);
    ini_.WriteInteger(kSection, "Basic", values.OBasic);
    ini_.WriteBool(kSection, "Clear", values.OClear);
    ini_.WriteBool(kSection, "Wheel Chart", values.OWheelChart);
    ini_.WriteBool(kSection, "Aspect Charts", values.OAspects);
    ini_.WriteBool(kSection, "Hints", values.OHints);
}

void SettingsFile::SavePlace(const TOptionValues& values) const {
    ini_.WriteString(kSection, "Longitude", values.Long);
    ini_.WriteString(kSection, "Latitude", values.Lat);
    ini_.WriteString(kSection, "Time Zone", values.Zone);
}

TMainWindowSettings SettingsFile::LoadMainWindowSettings() const {
    const TMainWindowSettings fresh;
    TMainWindowSettings settings;
    settings.ShowToolBar = ini_.ReadBool(kSection, "Tool Bar", fresh.ShowToolBar);
    settings.ShowStatusBar = ini_.ReadBool(kSection, "Status Bar", fresh.ShowStatusBar);
    settings.ClientHeight = ini_.ReadInteger(kSection, "ClientHeight", fresh.ClientHeight);
    settings.ClientWidth = ini_.ReadInteger(kSection, "ClientWidth", fresh.ClientWidth);
    settings.Top = ini_.ReadInteger(kSection, "Top", fresh.Top);
    settings.Left = ini_.ReadInteger(kSection, "Left", fresh.Left);
    return settings;
}

void SettingsFile::SaveMainWindowSettings(const TMainWindowSettings& settings) const {
    ini_.WriteBool(kSection, "Tool Bar", settings.ShowToolBar);
    ini_.WriteBool(kSection, "Status Bar", settings.ShowStatusBar);
    ini_.WriteInteger(kSection, "ClientHeight", settings.ClientHeight);
    ini_.WriteInteger(kSection, "ClientWidth", settings.ClientWidth);
    ini_.WriteInteger(kSection, "Top", settings.Top);
    ini_.WriteInteger(kSection, "Left", settings.Left);
}

} // namespace nivor
