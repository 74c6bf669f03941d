#pragma once

#include "settings/option_values.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace nivor {

class RadioGroup;
class TNivor;

// The Options window: three pages of controls over the program's one
// TOptionValues, which they edit in place (a change counts for the very next
// calculation, saved or not). Made hidden at start-up, when it loads the
// option values and the place from the settings file. Every close saves the
// option group; a failed save shows the error and keeps the window open. The
// place is saved only by "Save lat/long".
class TfOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfOptions(TNivor& main);

    // Shows the values as they stand (after a batch changed the place, say).
    void ShowValues();

    void Button1Click(); // Try: Calculate with the values as they stand
    void Button2Click(); // Reset to defaults
    void Button3Click(); // Save lat/long
    void Button4Click(); // Close
    void OHintsClick();  // the program-wide hints follow the check box

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildFormattingPage();
    QWidget* BuildAstrologicalPage();
    QWidget* BuildAdditionalPage();
    RadioGroup* AddRadioGroup(const char* name, const QString& caption, const QStringList& items,
                              const QString& hint, int TOptionValues::*field, int columns = 1);
    QCheckBox* AddCheckBox(const char* name, const QString& caption, const QString& hint,
                           bool TOptionValues::*field);
    QLineEdit* AddPlaceField(const char* name, const QString& hint,
                             std::string TOptionValues::*field);
    void FormCreate();

    TNivor& main_;
    TOptionValues& values_;
    bool shownBefore_ = false;

    QTabWidget* pageControl1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button3_ = nullptr;
    QPushButton* button4_ = nullptr;
    QCheckBox* oHints_ = nullptr;
    // Each control with the field it shows, for ShowValues.
    std::vector<std::pair<RadioGroup*, int TOptionValues::*>> groups_;
    std::vector<std::pair<QCheckBox*, bool TOptionValues::*>> checks_;
    std::vector<std::pair<QLineEdit*, std::string TOptionValues::*>> places_;
};

} // namespace nivor
