#include "settings/nivoropt.h"

#include "app/nivormain.h"
#include "app/radio_group.h"
#include "app/win1252.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace nivor {

TfOptions::TfOptions(TNivor& main)
    : QWidget(&main, Qt::Dialog), main_(main), values_(main.Options()) {
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Options"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    pageControl1_ = new QTabWidget(this);
    pageControl1_->setObjectName(QStringLiteral("PageControl1"));
    pageControl1_->addTab(BuildFormattingPage(), QStringLiteral("Formatting Options"));
    pageControl1_->addTab(BuildAstrologicalPage(), QStringLiteral("Astrological Settings"));
    pageControl1_->addTab(BuildAdditionalPage(), QStringLiteral("Additional Options"));
    pageControl1_->setCurrentIndex(0);
    pageControl1_->setMinimumWidth(365);

    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setFixedSize(std::max(105, b->sizeHint().width()), 25);
        b->setAutoDefault(false);
        return b;
    };
    button1_ = button("Button1", QStringLiteral("&Try"), QStringLiteral("Recalulate "));
    button2_ = button("Button2", QStringLiteral("&Reset to defaults"),
                      QStringLiteral("Reset program to installation defaults"));
    button4_ = button("Button4", QStringLiteral("&Close"), QString());

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(11);
    buttons->addSpacing(24 - 6); // the buttons' tops at 24, 60 and 96
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    buttons->addWidget(button4_);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(pageControl1_, 1);
    layout->addLayout(buttons);

    setTabOrder(button2_, button1_);
    setTabOrder(button1_, pageControl1_);
    setTabOrder(pageControl1_, button4_);

    const auto bindCommand = [this](QPushButton* b, void (TfOptions::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { main_.RunCommand([this, handler] { (this->*handler)(); }); });
    };
    bindCommand(button1_, &TfOptions::Button1Click);
    bindCommand(button2_, &TfOptions::Button2Click);
    bindCommand(button3_, &TfOptions::Button3Click);
    bindCommand(button4_, &TfOptions::Button4Click);
    connect(oHints_, &QCheckBox::toggled, this,
            [this] { main_.RunCommand([this] { OHintsClick(); }); });

    resize(std::max(476, sizeHint().width()), std::max(270, sizeHint().height()));
    FormCreate();
}

RadioGroup* TfOptions::AddRadioGroup(const char* name, const QString& caption,
                                     const QStringList& items, const QString& hint,
                                     int TOptionValues::*field, int columns) {
    auto* group = new RadioGroup(caption, items, columns);
    group->setObjectName(QString::fromLatin1(name));
    group->setToolTip(hint);
    connect(group, &RadioGroup::ItemClicked, this,
            [this, field](int index) { values_.*field = index; });
    groups_.emplace_back(group, field);
    return group;
}

QCheckBox* TfOptions::AddCheckBox(const char* name, const QString& caption, const QString& hint,
                                  bool TOptionValues::*field) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { values_.*field = on; });
    checks_.emplace_back(box, field);
    return box;
}

QLineEdit* TfOptions::AddPlaceField(const char* name, const QString& hint,
                                    std::string TOptionValues::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { values_.*field = ToWin1252(text); });
    places_.emplace_back(edit, field);
    return edit;
}

QWidget* TfOptions::BuildFormattingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    const QStringList shortLongNone{QStringLiteral("Short Format"), QStringLiteral("Long Format"),
                                    QStringLiteral("None")};
    RadioGroup* groups[] = {
        AddRadioGroup("ODateFormat", QStringLiteral("Date Format"), shortLongNone,
                      QStringLiteral("Date format for Nivor date"), &TOptionValues::ODateFormat),
        AddRadioGroup("OLines", QStringLiteral("Lines"),
                      {QStringLiteral("One Line"), QStringLiteral("Two Lines"),
                       QStringLiteral("Three Lines")},
                      QStringLiteral("Lines to format for Nivor date"), &TOptionValues::OLines),
        AddRadioGroup("OAspect", QStringLiteral("Aspect"),
                      {QStringLiteral("Simple"), QStringLiteral("Degrees")},
                      QStringLiteral("Include minutes in Nivor date"), &TOptionValues::OAspect),
        AddRadioGroup("OTimeFormat", QStringLiteral("Time Format"), shortLongNone,
                      QStringLiteral("Time format for Nivor date"), &TOptionValues::OTimeFormat),
        AddRadioGroup("OBasic", QStringLiteral("Basic"),
                      {QStringLiteral("An"), QStringLiteral("Anno"), QStringLiteral("None")},
                      QStringLiteral("Include \"Anno\" in Nivor date"), &TOptionValues::OBasic),
        AddRadioGroup("OFormat", QStringLiteral("Year Format"),
                      {QStringLiteral("IVv"), QStringLiteral("iv5")},
                      QStringLiteral("Other formats"), &TOptionValues::OFormat),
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

QWidget* TfOptions::BuildAstrologicalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    RadioGroup* houses = AddRadioGroup(
        "OHouseSystem", QStringLiteral("House System"),
        {QStringLiteral("Placidus"), QStringLiteral("Koch"), QStringLiteral("Equal"),
         QStringLiteral("Campanus"), QStringLiteral("Meridian"), QStringLiteral("Regiomontanus"),
         QStringLiteral("Porphyry"), QStringLiteral("Morinus"), QStringLiteral("Topocentric"),
         QStringLiteral("Alcabitius"), QStringLiteral("Equal (MC)"), QStringLiteral("Neo-Porphyry"),
         QStringLiteral("Whole"), QStringLiteral("None")},
        QStringLiteral("House system"), &TOptionValues::OHouseSystem, 2);
    houses->setMinimumSize(209, 157);
    RadioGroup* zodiac = AddRadioGroup("OZodiac", QStringLiteral("Zodiac"),
                                       {QStringLiteral("Tropical"), QStringLiteral("Siderial")},
                                       QStringLiteral("Zodiac"), &TOptionValues::OZodiac);
    zodiac->setMinimumSize(209, 77);
    RadioGroup* time =
        AddRadioGroup("OTime", QStringLiteral("Time"),
                      {QStringLiteral("Standard Time"), QStringLiteral("Daylight Time")},
                      QStringLiteral("Daylight time adjustment"), &TOptionValues::OTime);
    time->setMinimumSize(141, 77);

    auto* location = new QGroupBox(QStringLiteral("Location on Earth"));
    location->setObjectName(QStringLiteral("GroupBox1"));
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
        AddPlaceField("Long", QStringLiteral("Longitude"), &TOptionValues::Long),
        QStringLiteral("000W00"), 60);
    row(1, QStringLiteral("Latitude"),
        AddPlaceField("Lat", QStringLiteral("Latitude"), &TOptionValues::Lat),
        QStringLiteral("00N00"), 60);
    row(2, QStringLiteral("Time Zone"),
        AddPlaceField("Zone", QStringLiteral("Time zone"), &TOptionValues::Zone),
        QStringLiteral("-00"), 21);

    button3_ = new QPushButton(QStringLiteral("Save lat/long"));
    button3_->setObjectName(QStringLiteral("Button3"));
    button3_->setToolTip(QStringLiteral("Save this latitude and logitude as default"));
    button3_->setFixedSize(std::max(105, button3_->sizeHint().width()), 25);
    button3_->setAutoDefault(false);

    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(3);
    layout->addWidget(houses, 0, 0, 2, 1);
    layout->addWidget(location, 0, 1);
    layout->addWidget(button3_, 1, 1, Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(zodiac, 2, 0);
    layout->addWidget(time, 2, 1);
    layout->setRowStretch(3, 1);
    return page;
}

QWidget* TfOptions::BuildAdditionalPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(AddCheckBox("OAspects", QStringLiteral("Include Aspect charts"),
                                  QStringLiteral("Generate additional aspect charts"),
                                  &TOptionValues::OAspects));
    layout->addWidget(
        AddCheckBox("OClear", QStringLiteral("Clear Astrolog window with each computation"),
                    QStringLiteral("Erase contents of astrolog window"), &TOptionValues::OClear));
    layout->addWidget(AddCheckBox("OWheelChart", QStringLiteral("Include Wheel chart"),
                                  QStringLiteral("Generate text wheel chart"),
                                  &TOptionValues::OWheelChart));
    oHints_ = AddCheckBox("OHints", QStringLiteral("Show Hints"), QStringLiteral("Show hints"),
                          &TOptionValues::OHints);
    layout->addWidget(oHints_);
    layout->addStretch(1);
    return page;
}

// The creation step: the stored option values and place into the one
// TOptionValues (which applies the hints switch), then into the controls.
void TfOptions::FormCreate() {
    main_.Settings().LoadOptionValues(values_);
    ShowValues();
    ApplyShowHints(values_.OHints);
}

void TfOptions::ShowValues() {
    for (const auto& [group, field] : groups_) {
        group->SetItemIndex(values_.*field);
    }
    for (const auto& [box, field] : checks_) {
        box->setChecked(values_.*field);
    }
    for (const auto& [edit, field] : places_) {
        edit->setText(FromWin1252(values_.*field));
    }
}

void TfOptions::Button1Click() {
    main_.Calculate();
}

void TfOptions::Button2Click() {
    values_.ResetToDefaults();
    ShowValues();
}

void TfOptions::Button3Click() {
    main_.Settings().SavePlace(values_);
}

void TfOptions::Button4Click() {
    close();
}

void TfOptions::OHintsClick() {
    values_.OHints = oHints_->isChecked();
    ApplyShowHints(values_.OHints);
}

void TfOptions::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = main_.screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    ShowValues();
    QWidget::showEvent(event);
}

// The closing step, by Close or by the close box: the option group is saved
// every time; when that fails the window stays open.
void TfOptions::closeEvent(QCloseEvent* event) {
    if (!main_.RunCommand([this] { main_.Settings().SaveOptionValues(values_); })) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace nivor
