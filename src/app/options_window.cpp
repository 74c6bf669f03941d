#include "app/options_window.h"

#include "cli/program_context.h"
#include "calc/place_check.h"
#include "calc/time_zone.h"
#include "options/option_table.h"
#include "options/zone_place.h"
#include "platform/error.h"
#include "views/radio_group.h"
#include "qt/win1252.h"
#include "views/window_keys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QCompleter>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace nivor {

OptionsWindow::OptionsWindow(ProgramContext& context, QWidget* parent)
    : QWidget(parent, Qt::Dialog), context_(context), values_(context.Options()) {
    setObjectName(QStringLiteral("optionsWindow"));
    setWindowTitle(QStringLiteral("Options"));
    CloseOnEscape(this); // closing saves, as the close box does

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->addTab(BuildFormattingPage(), QStringLiteral("Formatting Options"));
    pages_->addTab(BuildAstrologicalPage(), QStringLiteral("Astrological Settings"));
    pages_->addTab(BuildAdditionalPage(), QStringLiteral("Additional Options"));
    pages_->setCurrentIndex(0);
    pages_->setMinimumWidth(365);
    pages_->setUsesScrollButtons(false); // every tab shows whole, at any font size

    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setMinimumWidth(105); // the height follows the font
        b->setAutoDefault(false);
        return b;
    };
    tryButton_ = button("tryButton", QStringLiteral("&Try"), QStringLiteral("Recalculate"));
    resetButton_ = button("resetButton", QStringLiteral("&Reset to defaults"),
                          QStringLiteral("Reset program to installation defaults"));
    closeButton_ = button("closeButton", QStringLiteral("&Close"), QString());

    // The buttons in a row at the bottom, in the desktop's order; Tab goes
    // through the pages, then the buttons from left to right as they stand.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->addButton(resetButton_, QDialogButtonBox::ResetRole);
    buttons->addButton(tryButton_, QDialogButtonBox::ApplyRole);
    buttons->addButton(closeButton_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttons);

    QList<QPushButton*> inRow{resetButton_, tryButton_, closeButton_};
    std::sort(inRow.begin(), inRow.end(), [buttons](QPushButton* a, QPushButton* b) {
        return buttons->layout()->indexOf(a) < buttons->layout()->indexOf(b);
    });
    setTabOrder(pages_, inRow[0]);
    setTabOrder(inRow[0], inRow[1]);
    setTabOrder(inRow[1], inRow[2]);

    const auto bindCommand = [this](QPushButton* b, void (OptionsWindow::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { context_.RunCommand([this, handler] { (this->*handler)(); }); });
    };
    bindCommand(tryButton_, &OptionsWindow::Try);
    bindCommand(resetButton_, &OptionsWindow::ResetToDefaults);
    bindCommand(savePlaceButton_, &OptionsWindow::SavePlace);
    bindCommand(closeButton_, &OptionsWindow::SaveAndClose);
    connect(showHintsBox_, &QCheckBox::toggled, this,
            [this] { context_.RunCommand([this] { ToggleHints(); }); });

    SetUpZoneField();
    resize(std::max(476, sizeHint().width()), std::max(270, sizeHint().height()));
    LoadStoredValues();
}

RadioGroup* OptionsWindow::AddRadioGroup(const char* name, const QString& caption,
                                         const QStringList& items, const QString& hint,
                                         const ChoiceOption& option, int columns) {
    // The group shows one of the settings file's choices, item for item.
    Q_ASSERT(option.items == items.size());
    auto* group = new RadioGroup(caption, items, columns);
    group->setObjectName(QString::fromLatin1(name));
    group->setToolTip(hint);
    connect(group, &RadioGroup::ItemClicked, this, [this, &option](int index) {
        if (index >= 0 && index < option.items) {
            option.set(values_, index);
        }
    });
    groups_.emplace_back(group, &option);
    return group;
}

QCheckBox* OptionsWindow::AddCheckBox(const char* name, const QString& caption, const QString& hint,
                                      bool OptionValues::*field) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { values_.*field = on; });
    checks_.emplace_back(box, field);
    return box;
}

QLineEdit* OptionsWindow::AddPlaceField(const char* name, const QString& hint,
                                        std::string OptionValues::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { values_.*field = ToWin1252(text); });
    places_.emplace_back(edit, field);
    return edit;
}

QWidget* OptionsWindow::BuildFormattingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("formattingPage"));
    const QStringList shortLongNone{QStringLiteral("Short Format"), QStringLiteral("Long Format"),
                                    QStringLiteral("None")};
    RadioGroup* groups[] = {
        AddRadioGroup("DateFormat", QStringLiteral("Date Format"), shortLongNone,
                      QStringLiteral("Date format for Nivor date"),
                      ChoiceOptionFor<&OptionValues::DateFormat>()),
        AddRadioGroup("Lines", QStringLiteral("Lines"),
                      {QStringLiteral("One Line"), QStringLiteral("Two Lines"),
                       QStringLiteral("Three Lines")},
                      QStringLiteral("Lines to format for Nivor date"),
                      ChoiceOptionFor<&OptionValues::Lines>()),
        AddRadioGroup("SignDegrees", QStringLiteral("Degrees in the signs"),
                      {QStringLiteral("Simple"), QStringLiteral("Degrees")},
                      QStringLiteral("Include minutes in Nivor date"),
                      ChoiceOptionFor<&OptionValues::SignDegrees>()),
        AddRadioGroup("TimeFormat", QStringLiteral("Time Format"), shortLongNone,
                      QStringLiteral("Time format for Nivor date"),
                      ChoiceOptionFor<&OptionValues::TimeFormat>()),
        AddRadioGroup("YearWord", QStringLiteral("Year word"),
                      {QStringLiteral("An"), QStringLiteral("Anno"), QStringLiteral("None")},
                      QStringLiteral("Include \"Anno\" in Nivor date"),
                      ChoiceOptionFor<&OptionValues::YearWord>()),
        AddRadioGroup("YearFormat", QStringLiteral("Year Format"),
                      {QStringLiteral("IVv"), QStringLiteral("iv5")},
                      QStringLiteral("Other formats"),
                      ChoiceOptionFor<&OptionValues::YearFormat>()),
    };
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setHorizontalSpacing(7);
    layout->setVerticalSpacing(3);
    for (int i = 0; i < 6; ++i) {
        groups[i]->setMinimumSize(i % 3 == 0 ? 101 : 89, 77);
        layout->addWidget(groups[i], i / 3, i % 3);
    }
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* OptionsWindow::BuildAstrologicalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("astrologicalPage"));
    RadioGroup* houses = AddRadioGroup(
        "HouseSystem", QStringLiteral("House System"),
        {QStringLiteral("Placidus"), QStringLiteral("Koch"), QStringLiteral("Equal"),
         QStringLiteral("Campanus"), QStringLiteral("Meridian"), QStringLiteral("Regiomontanus"),
         QStringLiteral("Porphyry"), QStringLiteral("Morinus"), QStringLiteral("Topocentric"),
         QStringLiteral("Alcabitius"), QStringLiteral("Equal (MC)"), QStringLiteral("Neo-Porphyry"),
         QStringLiteral("Whole"), QStringLiteral("None")},
        QStringLiteral("House system"), ChoiceOptionFor<&OptionValues::HouseSystem>(), 2);
    houses->setMinimumSize(209, 157);
    RadioGroup* zodiac =
        AddRadioGroup("Zodiac", QStringLiteral("Zodiac"),
                      {QStringLiteral("Tropical"), QStringLiteral("Sidereal")},
                      QStringLiteral("Zodiac"), ChoiceOptionFor<&OptionValues::Zodiac>());
    zodiac->setMinimumSize(209, 77);
    RadioGroup* time = AddRadioGroup(
        "DaylightTime", QStringLiteral("Time"),
        {QStringLiteral("Standard Time"), QStringLiteral("Daylight Time")},
        QStringLiteral("Daylight time adjustment"), ChoiceOptionFor<&OptionValues::DaylightTime>());
    time->setMinimumSize(141, 77);
    daylightGroup_ = time;

    auto* location = new QGroupBox(QStringLiteral("Location on Earth"));
    location->setObjectName(QStringLiteral("placeGroup"));
    location->setMinimumSize(141, 113);
    auto* fields = new QGridLayout(location);
    fields->setContentsMargins(8, 4, 8, 4);
    // The place fields are as wide as the figures they usually hold, at least
    // 60 (21 for the time zone) pixels.
    const auto row = [&](int r, const QString& label, QLineEdit* edit, const QString& sample,
                         int minimum) {
        auto* caption = new QLabel(label);
        caption->setBuddy(edit);
        edit->setFixedWidth(std::max(minimum, edit->fontMetrics().horizontalAdvance(sample) + 12));
        fields->addWidget(caption, r, 0);
        fields->addWidget(edit, r, 1, Qt::AlignLeft);
    };
    row(0, QStringLiteral("Longitude"),
        AddPlaceField("Longitude", QStringLiteral("Longitude"), &OptionValues::Longitude),
        QStringLiteral("000W00"), 60);
    row(1, QStringLiteral("Latitude"),
        AddPlaceField("Latitude", QStringLiteral("Latitude"), &OptionValues::Latitude),
        QStringLiteral("00N00"), 60);
    zoneEdit_ = AddPlaceField("Zone", QStringLiteral("Time zone"), &OptionValues::Zone);
    row(2, QStringLiteral("Time Zone"), zoneEdit_, QStringLiteral("America/Chicago"), 21);

    // A city by name, from the tz database's table (no network): its place
    // and zone in one step.
    citySearch_ = new QLineEdit;
    citySearch_->setObjectName(QStringLiteral("citySearch"));
    citySearch_->setPlaceholderText(QStringLiteral("Find a city\u2026"));
    citySearch_->setToolTip(QStringLiteral("Type a city's name to take its place and time zone"));
    citySearch_->setAccessibleName(QStringLiteral("Find a city"));
    fields->addWidget(citySearch_, 3, 0, 1, 2);
    // The zone's principal city, offered when the zone changes.
    useCityButton_ = new QPushButton;
    useCityButton_->setObjectName(QStringLiteral("useCityButton"));
    useCityButton_->setAutoDefault(false);
    useCityButton_->hide();
    fields->addWidget(useCityButton_, 4, 0, 1, 2);
    farWarning_ = new QLabel;
    farWarning_->setObjectName(QStringLiteral("farWarning"));
    farWarning_->setWordWrap(true);
    farWarning_->hide();
    fields->addWidget(farWarning_, 5, 0, 1, 2);

    savePlaceButton_ = new QPushButton(QStringLiteral("Save lat/long"));
    savePlaceButton_->setObjectName(QStringLiteral("savePlaceButton"));
    savePlaceButton_->setToolTip(QStringLiteral(
        "Keep this longitude, latitude and time zone as the place to start with (closing the "
        "window keeps the place for this session only)"));
    savePlaceButton_->setMinimumWidth(105);
    savePlaceButton_->setAutoDefault(false);

    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(3);
    layout->addWidget(houses, 0, 0, 2, 1);
    layout->addWidget(location, 0, 1);
    layout->addWidget(savePlaceButton_, 1, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(zodiac, 2, 0);
    layout->addWidget(time, 2, 1);
    layout->setRowStretch(3, 1);
    connect(useCityButton_, &QPushButton::clicked, this, [this] { UseZoneCity(); });
    for (QLineEdit* edit : {zoneEdit_, places_[0].first, places_[1].first}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowPlaceAdvice(); });
    }
    return page;
}

QWidget* OptionsWindow::BuildAdditionalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("additionalPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(AddCheckBox("AspectCharts", QStringLiteral("Include Aspect charts"),
                                  QStringLiteral("Generate additional aspect charts"),
                                  &OptionValues::AspectCharts));
    layout->addWidget(AddCheckBox(
        "ClearOutput", QStringLiteral("Clear Astrolog window with each computation"),
        QStringLiteral("Erase contents of astrolog window"), &OptionValues::ClearOutput));
    layout->addWidget(AddCheckBox("WheelChart", QStringLiteral("Include Wheel chart"),
                                  QStringLiteral("Generate text wheel chart"),
                                  &OptionValues::WheelChart));
    showHintsBox_ = AddCheckBox("Hints", QStringLiteral("Show Hints"), QStringLiteral("Show hints"),
                                &OptionValues::Hints);
    layout->addWidget(showHintsBox_);
    layout->addStretch(1);
    return page;
}

// The creation step: the stored option values and place into the one
// OptionValues (which applies the hints switch), then into the controls.
void OptionsWindow::LoadStoredValues() {
    context_.Settings().LoadOptionValues(values_);
    ShowValues();
    ApplyShowHints(values_.Hints);
}

void OptionsWindow::ShowValues() {
    for (const auto& [group, option] : groups_) {
        group->SetItemIndex(option->get(values_));
    }
    for (const auto& [box, field] : checks_) {
        box->setChecked(values_.*field);
    }
    for (const auto& [edit, field] : places_) {
        edit->setText(FromWin1252(values_.*field));
    }
    ShowZoneKind();
}

// The Time Zone field takes a number of hours west or a zone name; names
// complete from the zone rules as they are typed.
void OptionsWindow::SetUpZoneField() {
    connect(zoneEdit_, &QLineEdit::textChanged, this, [this] { ShowZoneKind(); });
    const ZoneRules* rules = context_.Zones();
    if (rules == nullptr) {
        return;
    }
    // The names are read when the window is first shown (FillZoneNames):
    // the window is made at every start, and most starts never show it.
    zoneNames_ = new QStringListModel(this);
    auto* completer = new QCompleter(zoneNames_, zoneEdit_);
    completer->setObjectName(QStringLiteral("zoneCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    zoneEdit_->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& name) { values_.Zone = ToWin1252(name); });
}

void OptionsWindow::FillZoneNames() {
    const ZoneRules* rules = context_.Zones();
    if (zoneNames_ == nullptr || rules == nullptr || zoneNames_->rowCount() > 0) {
        return;
    }
    QStringList names;
    for (const std::string& name : rules->Names()) {
        // "CET", "EST" and the like are the engine's own fixed zones, not
        // names with daylight rules: they are typed, not offered.
        if (IsZoneName(name)) {
            names.append(QString::fromStdString(name));
        }
    }
    zoneNames_->setStringList(names);
}

// A zone name brings its own daylight time rules, so the Time option is greyed
// out while one is entered.
void OptionsWindow::ShowZoneKind() {
    const std::string zone = ToWin1252(zoneEdit_->text());
    const bool named = IsZoneName(zone);
    daylightGroup_->setEnabled(!named);
    daylightGroup_->setToolTip(
        named ? QStringLiteral("Daylight time adjustment: no effect while the time zone is a "
                               "name, whose own rules say when daylight time is in force")
              : QStringLiteral("Daylight time adjustment"));
}

// Refuses a zone name the rules do not know; the field (on its page) gets the
// focus.
void OptionsWindow::CheckZone() const {
    const ZoneRules* rules = context_.Zones();
    if (rules != nullptr && IsZoneName(values_.Zone) && !rules->CanonicalName(values_.Zone)) {
        pages_->setCurrentWidget(pages_->findChild<QWidget*>(QStringLiteral("astrologicalPage")));
        zoneEdit_->setFocus();
        throw Error(FormatMessage("Unknown time zone: '%s'", values_.Zone));
    }
}

void OptionsWindow::Try() {
    CheckZone();
    context_.Calculate();
}

void OptionsWindow::ResetToDefaults() {
    values_.ResetToDefaults();
    ShowValues();
}

// Only a place Nivor can read is kept: a start must never open on an error
// about its own stored place.
void OptionsWindow::SavePlace() {
    CheckZone();
    try {
        CheckPlaceToKeep(values_, context_.Zones());
    } catch (const Error&) {
        ShowPlaceFields();
        throw;
    }
    context_.Settings().SavePlace(values_);
    emit PlaceKept();
}

// A zone name the rules do not know, told once in the status bar as the
// window closes with it; the next calculation fails with it as well.
void OptionsWindow::NoteUnknownZone() {
    const ZoneRules* rules = context_.Zones();
    if (rules == nullptr || !IsZoneName(values_.Zone) || rules->CanonicalName(values_.Zone)) {
        zoneNoted_.clear();
        return;
    }
    if (values_.Zone == zoneNoted_) {
        return;
    }
    zoneNoted_ = values_.Zone;
    emit StatusNote(FromWin1252(FormatMessage("Unknown time zone: '%s'", values_.Zone)));
}

void OptionsWindow::ShowPlaceFields() {
    pages_->setCurrentWidget(pages_->findChild<QWidget*>(QStringLiteral("astrologicalPage")));
    places_[0].first->setFocus(Qt::OtherFocusReason);
}

// The city search offers the table's cities ("Berlin (Europe/Berlin)");
// choosing one takes its place and zone.
void OptionsWindow::SetUpCitySearch() {
    cities_ = ZoneCities();
    QStringList entries;
    for (const ZoneCity& city : cities_) {
        entries << QStringLiteral("%1 (%2)").arg(QString::fromStdString(city.City),
                                                 QString::fromStdString(city.Zone));
    }
    auto* completer = new QCompleter(entries, citySearch_);
    completer->setObjectName(QStringLiteral("cityCompleter"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    citySearch_->setCompleter(completer);
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this, entries](const QString& entry) {
                const qsizetype index = entries.indexOf(entry);
                if (index >= 0)
                    TakeCity(cities_[static_cast<std::size_t>(index)]);
            });
}

void OptionsWindow::TakeCity(const ZoneCity& city) {
    values_.Zone = city.Zone;
    values_.Longitude = city.Place.Longitude;
    values_.Latitude = city.Place.Latitude;
    ShowValues();
}

// After a change of the zone or the place: the zone's principal city is
// offered when the place is another, and a place far from its zone warned of.
void OptionsWindow::ShowPlaceAdvice() {
    const ZoneRules* rules = context_.Zones();
    // The fields as they read now (their values may follow a moment later).
    OptionValues shown = values_;
    shown.Zone = ToWin1252(zoneEdit_->text());
    shown.Longitude = ToWin1252(places_[0].first->text());
    shown.Latitude = ToWin1252(places_[1].first->text());
    std::string zone = shown.Zone;
    if (IsZoneName(zone) && rules != nullptr)
        zone = rules->CanonicalName(zone).value_or(std::string());
    zoneCity_.reset();
    if (IsZoneName(zone)) {
        if (const auto place = PrincipalPlaceOfZone(zone)) {
            if (place->Longitude != shown.Longitude || place->Latitude != shown.Latitude)
                zoneCity_ = ZoneCity{CityOfZoneName(zone), zone, *place};
        }
    }
    if (zoneCity_) {
        useCityButton_->setText(QStringLiteral("Use %1: %2 %3")
                                    .arg(QString::fromStdString(zoneCity_->City),
                                         QString::fromStdString(zoneCity_->Place.Longitude),
                                         QString::fromStdString(zoneCity_->Place.Latitude)));
    }
    useCityButton_->setVisible(zoneCity_.has_value());
    const std::string warning =
        FarFromZoneWarning(shown, rules, QDateTime::currentSecsSinceEpoch());
    farWarning_->setText(FromWin1252(warning));
    farWarning_->setVisible(!warning.empty());
}

void OptionsWindow::UseZoneCity() {
    if (zoneCity_)
        TakeCity(*zoneCity_);
}

void OptionsWindow::SaveAndClose() {
    close();
}

void OptionsWindow::ToggleHints() {
    values_.Hints = showHintsBox_->isChecked();
    ApplyShowHints(values_.Hints);
}

void OptionsWindow::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        // Beside the main window, not over its result.
        if (const QScreen* screen =
                parentWidget() != nullptr ? parentWidget()->screen() : this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        PlaceBeside(this, parentWidget());
        FillZoneNames();
        SetUpCitySearch();
    }
    ShowValues();
    QWidget::showEvent(event);
    FocusFirstChoice();
}

// The checked choice of the first group on the first page (its first choice
// when none is checked), so that no key press lands on a command button.
void OptionsWindow::FocusFirstChoice() {
    pages_->setCurrentIndex(0);
    const auto choices = pages_->widget(0)->findChildren<QRadioButton*>();
    const auto checked =
        std::find_if(choices.begin(), choices.end(),
                     [](const QRadioButton* choice) { return choice->isChecked(); });
    if (checked != choices.end())
        (*checked)->setFocus(Qt::ActiveWindowFocusReason);
    else if (!choices.isEmpty())
        choices.first()->setFocus(Qt::ActiveWindowFocusReason);
}

// The closing step, by Close or by the close box: the option group is saved
// every time, whatever the place fields hold (they count for this session;
// "Save lat/long" keeps them); when the save fails the window stays open.
void OptionsWindow::closeEvent(QCloseEvent* event) {
    if (!context_.RunCommand([this] { context_.Settings().SaveOptionValues(values_); })) {
        event->ignore();
        return;
    }
    NoteUnknownZone();
    event->accept();
}

} // namespace nivor
