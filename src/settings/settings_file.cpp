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

void SettingsFile::LoadOptionValues(OptionValues& values) const {
    const OptionValues fresh;
    auto index = [&](const char* key, int def, int items) {
        return IndexFromStored(ini_.ReadInteger(kSection, key, def), items);
    };
    values.DateFormat = index("DateFormat", fresh.DateFormat, kDateFormatItems);
    values.TimeFormat = index("TimeFormat", fresh.TimeFormat, kTimeFormatItems);
    values.Lines = index("Lines", fresh.Lines, kLinesItems);
    values.YearFormat = index("Format", fresh.YearFormat, kFormatItems);
    values.DaylightTime = index("Time", fresh.DaylightTime, kTimeItems);
    values.SignDegrees = index("Aspect", fresh.SignDegrees, kAspectItems);
    values.Zodiac = index("Zodiac", fresh.Zodiac, kZodiacItems);
    values.HouseSystem = index("House System", fresh.HouseSystem, kHouseSystemItems);
    values.YearWord = index("Basic", fresh.YearWord, kBasicItems);
    values.ClearOutput = ini_.ReadBool(kSection, "Clear", fresh.ClearOutput);
    values.WheelChart = ini_.ReadBool(kSection, "Wheel Chart", fresh.WheelChart);
    values.AspectCharts = ini_.ReadBool(kSection, "Aspect Charts", fresh.AspectCharts);
    values.Hints = ini_.ReadBool(kSection, "Hints", fresh.Hints);
    ApplyShowHints(values.Hints);

    values.Long = ini_.ReadString(kSection, "Longitude", fresh.Long);
    values.Lat = ini_.ReadString(kSection, "Latitude", fresh.Lat);
    values.Zone = ini_.ReadString(kSection, "Time Zone", fresh.Zone);
}

void SettingsFile::SaveOptionValues(const OptionValues& values) const {
    ini_.WriteInteger(kSection, "DateFormat", values.DateFormat);
    ini_.WriteInteger(kSection, "TimeFormat", values.TimeFormat);
    ini_.WriteInteger(kSection, "Lines", values.Lines);
    ini_.WriteInteger(kSection, "Format", values.YearFormat);
    ini_.WriteInteger(kSection, "Time", values.DaylightTime);
    ini_.WriteInteger(kSection, "Aspect", values.SignDegrees);
    ini_.WriteInteger(kSection, "Zodiac", values.Zodiac);
    ini_.WriteInteger(kSection, "House System", values.HouseSystem);
    ini_.WriteInteger(kSection, "Basic", values.YearWord);
    ini_.WriteBool(kSection, "Clear", values.ClearOutput);
    ini_.WriteBool(kSection, "Wheel Chart", values.WheelChart);
    ini_.WriteBool(kSection, "Aspect Charts", values.AspectCharts);
    ini_.WriteBool(kSection, "Hints", values.Hints);
}

void SettingsFile::SavePlace(const OptionValues& values) const {
    ini_.WriteString(kSection, "Longitude", values.Long);
    ini_.WriteString(kSection, "Latitude", values.Lat);
    ini_.WriteString(kSection, "Time Zone", values.Zone);
}

MainWindowSettings SettingsFile::LoadMainWindowSettings() const {
    const MainWindowSettings fresh;
    MainWindowSettings settings;
    settings.ShowToolBar = ini_.ReadBool(kSection, "Tool Bar", fresh.ShowToolBar);
    settings.ShowStatusBar = ini_.ReadBool(kSection, "Status Bar", fresh.ShowStatusBar);
    settings.ClientHeight = ini_.ReadInteger(kSection, "ClientHeight", fresh.ClientHeight);
    settings.ClientWidth = ini_.ReadInteger(kSection, "ClientWidth", fresh.ClientWidth);
    settings.Top = ini_.ReadInteger(kSection, "Top", fresh.Top);
    settings.Left = ini_.ReadInteger(kSection, "Left", fresh.Left);
    return settings;
}

void SettingsFile::SaveMainWindowSettings(const MainWindowSettings& settings) const {
    ini_.WriteBool(kSection, "Tool Bar", settings.ShowToolBar);
    ini_.WriteBool(kSection, "Status Bar", settings.ShowStatusBar);
    ini_.WriteInteger(kSection, "ClientHeight", settings.ClientHeight);
    ini_.WriteInteger(kSection, "ClientWidth", settings.ClientWidth);
    ini_.WriteInteger(kSection, "Top", settings.Top);
    ini_.WriteInteger(kSection, "Left", settings.Left);
}

namespace {

const char* BatchFolderKey(bool output) {
    return output ? "Batch Output Folder" : "Batch Input Folder";
}

} // namespace

std::string SettingsFile::LoadBatchFolder(bool output) const {
    return ini_.ReadString(kSection, BatchFolderKey(output), "");
}

void SettingsFile::SaveBatchFolder(bool output, const std::string& folder) const {
    ini_.WriteString(kSection, BatchFolderKey(output), folder);
}

} // namespace nivor
