#pragma once

#include "settings/ini_file.h"
#include "settings/option_values.h"

#include <string>

namespace nivor {

// The main window's bars, size and position as stored.
struct MainWindowSettings {
    bool ShowToolBar = true;
    bool ShowStatusBar = true;
    int ClientHeight = 150;
    int ClientWidth = 400;
    int Top = 10;
    int Left = 10;
};

// "Nivor.ini" beside the program file (ProgramFolder() + "Nivor.ini").
std::string SettingsFilePath();

// The program's settings in the one section "nivor" of an IniFile. Each save
// writes its keys in one replacement of the file: a failed write raises
// Error("Unable to write to %s") (or IniFile's other errors) and leaves the
// file as it was. A stored index that comes to -1 (out of range) loads as the
// option's default.
class SettingsFile {
public:
    explicit SettingsFile(std::string path = SettingsFilePath());

    // The 13 option keys, then the place; indexes through IndexFromStored;
    // applies the hints switch.
    void LoadOptionValues(OptionValues& values) const;
    void SaveOptionValues(const OptionValues& values) const; // the 13 option keys
    void SavePlace(const OptionValues& values) const;        // Longitude, Latitude, Time Zone
    MainWindowSettings LoadMainWindowSettings() const;
    void SaveMainWindowSettings(const MainWindowSettings& settings) const;

    const std::string& Path() const { return ini_.Path(); }

private:
    IniFile ini_;
};

} // namespace nivor
