#pragma once

#include "options/ini_file.h"
#include "options/option_values.h"
#include "options/zone_place.h"

#include <string>
#include <utility>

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

// The settings file of this user, as ChooseSettingsFilePath gives it for the
// program's folder and the environment's XDG_CONFIG_HOME and HOME. Chosen
// once, at start-up.
std::string SettingsFilePath();

// "Nivor.ini" in `programFolder` (ending in "/") when one stands there (a
// portable copy makes an empty one; it is read even when read-only): a copy of
// the program kept in a folder of its own keeps its settings with it. A folder
// that may merely be written (every folder, for root) is no such reason.
// Otherwise the user's "CONFIG/nivor/Nivor.ini", CONFIG being `configHome`
// when it is an absolute path, else `home` + "/.config"; the folders are made
// (mode 0700) when missing. Without either, the file beside the program, where
// a save then reports its error.
std::string ChooseSettingsFilePath(const std::string& programFolder, const char* configHome,
                                   const char* home);

// Why the settings file `path` may not be used, or empty: its folder and the
// file (when there) must be this user's or root's, and a link (to the file or
// the folder) is followed only when the link and the folder it lies in are.
std::string SettingsFileDistrust(const std::string& path);
// The program's settings in the one section "nivor" of an IniFile. Each save
// writes its keys in one replacement of the file: a failed write raises
// Error("Unable to write to %s") (or IniFile's other errors) and leaves the
// file as it was. A file SettingsFileDistrust refuses is neither read (the
// defaults are loaded) nor written; a read-only one is read. Saving to either
// says once "Unable to write to PATH: REASON" and later saves do nothing. A stored index below the
// range loads as the option's belowRangeIndex (ChoiceOption).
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

    const std::string& Path() const { return path_; }

    // What LoadOptionValues takes for the place and zone when there is no
    // settings file at all (a fresh start: the machine's zone and its
    // principal place). A file that exists but lacks a place key (the place
    // is saved only by "Save lat/long") keeps the fixed defaults, zone 6 at
    // 93W21 45N05, as it always had. After a fresh start with other defaults,
    // the first save of any group writes them as the place too, so that the
    // next start, which finds the file, keeps showing the same place.
    void SetPlaceDefaults(PlaceDefaults defaults) { placeDefaults_ = std::move(defaults); }

    // The place the next start shows: as LoadOptionValues read it (on a
    // fresh start the machine's place, which the first save writes), then as
    // SavePlace last wrote it. The place in use may differ (typed for this
    // session only).
    const PlaceDefaults& StoredPlace() const { return storedPlace_; }

private:
    // The values of a save, with the fresh start's place added when it was
    // not the fixed one and the file holds no place keys yet.
    IniValues WithFreshPlace(IniValues values) const;

    // False (after saying so once, by an error) when nothing may be saved.
    bool MaySave() const;

    IniFile ini_;
    std::string path_;
    std::string distrust_;
    mutable bool told_ = false;
    PlaceDefaults placeDefaults_;
    mutable bool freshPlace_ = false; // loaded the machine's place, no file stood there
    mutable PlaceDefaults storedPlace_;
};

} // namespace nivor
