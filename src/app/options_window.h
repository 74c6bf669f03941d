#pragma once

#include "options/option_values.h"
#include "options/zone_place.h"

#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTabWidget;

namespace nivor {

class ProgramContext;
class RadioGroup;
struct ChoiceOption;

// The Options window: three pages of controls over the program's one
// OptionValues, which they edit in place (a change counts for the very next
// calculation, saved or not). Made hidden at start-up, when it loads the
// option values and the place from the settings file. Every close saves the
// option group, whatever the place fields hold; a failed save shows the error
// and keeps the window open. The place typed counts for this session only:
// "Save lat/long" keeps it (zone, longitude and latitude) for the next start,
// and refuses a place Nivor cannot read.
class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    // `parent` is the window it belongs to (and is centred over the first time).
    explicit OptionsWindow(ProgramContext& context, QWidget* parent = nullptr);

    // Shows the values as they stand (after a batch changed the place, say).
    void ShowValues();

    void Try();             // Calculate with the values as they stand
    void ResetToDefaults(); // the installation defaults, not saved
    void SavePlace();       // "Save lat/long": the place to start with
    void ShowPlaceFields(); // the page with the place, the longitude focused
    void SaveAndClose();    // "Close": closing saves the option group
    void ToggleHints();     // the program-wide hints follow the check box

signals:
    // Something to tell in the main window's status bar (a zone name Nivor
    // does not know, told once when the window closes with it).
    void StatusNote(const QString& text);
    // "Save lat/long" stored the place: it is the next start's now.
    void PlaceKept();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildFormattingPage();
    QWidget* BuildAstrologicalPage();
    QWidget* BuildAdditionalPage();
    RadioGroup* AddRadioGroup(const char* name, const QString& caption, const QStringList& items,
                              const QString& hint, const ChoiceOption& option, int columns = 1);
    QCheckBox* AddCheckBox(const char* name, const QString& caption, const QString& hint,
                           bool OptionValues::*field);
    QLineEdit* AddPlaceField(const char* name, const QString& hint,
                             std::string OptionValues::*field);
    void LoadStoredValues();
    void SetUpZoneField();
    void FillZoneNames();
    void ShowZoneKind();
    void CheckZone() const;
    void NoteUnknownZone();
    void FocusFirstChoice();
    void SetUpCitySearch();
    void TakeCity(const ZoneCity& city);
    void ShowPlaceAdvice();
    void UseZoneCity();

    ProgramContext& context_;
    OptionValues& values_;
    bool shownBefore_ = false;
    std::string zoneNoted_; // the unknown zone last told in the status bar

    QTabWidget* pages_ = nullptr;
    QPushButton* tryButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* savePlaceButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QCheckBox* showHintsBox_ = nullptr;
    QLineEdit* zoneEdit_ = nullptr;
    QLineEdit* citySearch_ = nullptr;
    QPushButton* useCityButton_ = nullptr;
    QLabel* farWarning_ = nullptr;
    std::vector<ZoneCity> cities_;
    std::optional<ZoneCity> zoneCity_; // the zone's principal city on offer
    QStringListModel* zoneNames_ = nullptr; // the completer's names
    RadioGroup* daylightGroup_ = nullptr;
    // Each control with the field it shows, for ShowValues.
    std::vector<std::pair<RadioGroup*, const ChoiceOption*>> groups_;
    std::vector<std::pair<QCheckBox*, bool OptionValues::*>> checks_;
    std::vector<std::pair<QLineEdit*, std::string OptionValues::*>> places_;
};

} // namespace nivor
