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

// The program's settings in the one section "nivor" of an IniFile. Each
// operation writes key by key in table order: a failed write raises
// Error("Unable to write to %s") and leaves the keys before it written.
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
    // The folders the batch command's file dialogs last chose from: keys
    // "Batch Input Folder" and "Batch Output Folder", empty when not stored.
    std::string LoadBatchFolder(bool output) const;
    void SaveBatchFolder(bool output, const std::string& folder) const;

    const std::string& Path() const { return ini_.Path(); }

private:
    IniFile ini_;
};

} // namespace nivor
