#pragma once

#include "app/message_boxes.h"
#include "calc/thelemic_date.h"
#include "platform/format_settings.h"
#include "settings/option_values.h"
#include "settings/settings_file.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTextEdit;
class QTimeEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace nivor {

class HintsFilter;
class TAboutBox;
class TAData;
class TfOptions;
class TfWheel;
class TPhours;

// The main window: the date and time pickers, the result field, the menus,
// the toolbar, the status-bar clock, and the program-wide values (the one
// TOptionValues, the locale's format settings, DateOrderSwitch, the
// calculation state). It makes the secondary windows, in start-up order, right
// after itself. Commands started by the user run through RunCommand, so no
// exception reaches Qt's event loop.
class TNivor : public QMainWindow {
    Q_OBJECT
public:
    // `settingsPath` names the settings file (beside the program by default;
    // tests give their own). Without `messages` the window shows message
    // boxes; tests hand in a recorder.
    explicit TNivor(const std::string& settingsPath = SettingsFilePath(),
                    UserMessages* messages = nullptr, QWidget* parent = nullptr);
    ~TNivor() override;

    TOptionValues& Options() { return options_; }
    const FormatSettings& Format() const { return format_; }
    const std::string& DateOrderSwitch() const { return dateOrderSwitch_; }
    CalculationState& State() { return state_; }
    UserMessages& Messages() { return *messages_; }
    const SettingsFile& Settings() const { return settings_; }
    QString Caption() const { return windowTitle(); }

    // The whole Calculate command. Raises Error when it fails; the result field
    // then keeps "- Please wait -" and the caption its earlier text.
    void Calculate();

    // Runs one command and shows any error it raises in the error box. Returns
    // true when the command ended without an error.
    bool RunCommand(const std::function<void()>& command);

    // Handlers, named after the control and event that first started them.
    // Called directly they may raise; the menus and buttons call them through
    // RunCommand.
    void Button1Click(); // Calculate
    void Button2Click(); // Now
    void Button3Click(); // Astrolog output window
    void Button4Click(); // Copy the result
    void Button7Click(); // Planetary hours
    void Batch1Click();
    void Exit1Click();
    void ToolBars1Click();
    void Statusbar2Click();
    void Options1Click();
    void FormattingOptions1Click();
    void About1Click();
    void GDateChange();
    void Timer1Timer();
    void Copy2Click();
    void Selectall2Click();
    void RunBatch(const std::string& inputPath, const std::string& outputPath);

    QDateEdit* GDate() const { return gDate_; }
    QTimeEdit* Time() const { return time_; }
    QTextEdit* TDate() const { return tDate_; }
    QLabel* StatusText() const { return statusText_; }
    TAData* AData() const { return adata_; }
    TAboutBox* AboutBox() const { return aboutBox_; }
    TPhours* Phours() const { return phours_; }
    TfOptions* FOptions() const { return fOptions_; }
    TfWheel* FWheel() const { return fWheel_; }

    // The command-line arguments without the program's name: exactly two (the
    // input and the output file) run the batch conversion at start.
    void SetCommandLine(const QStringList& arguments);

    // The local clock; tests stand in a fixed one.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Runs the show step without showing the window, for a start where no
    // window can be seen (a batch without a display).
    void StartHidden();

signals:
    // The main window has closed for good (its settings were saved); the
    // program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildClientArea();
    void FormCreate();
    void CreateSecondaryWindows();
    void ScheduleFormShow();
    void FormShow();
    bool StartupBatch();
    void HidePlanetaryHours();
    void RefreshOutputWindow();
    void ShowOptionsWindow();
    void ShowResult(const CalculationResult& result);
    void ShowText(const QString& text);
    TMainWindowSettings CurrentWindowSettings() const;
    int MenuBarHeight() const;
    // Connects a signal to a handler run through RunCommand.
    template <typename Sender, typename Signal>
    void Bind(Sender* sender, Signal signal, void (TNivor::*handler)());

    SettingsFile settings_;
    std::unique_ptr<MessageBoxes> ownMessages_;
    UserMessages* messages_;
    HintsFilter* hints_;
    TOptionValues options_;
    FormatSettings format_;
    std::string dateOrderSwitch_;
    CalculationState state_;
    std::function<QDateTime()> clock_;
    QStringList arguments_;
    bool shownBefore_ = false;

    QAction* calculate1_ = nullptr;
    QAction* now1_ = nullptr;
    QAction* batch1_ = nullptr;
    QAction* exit1_ = nullptr;
    QAction* copytoclipboad1_ = nullptr;
    QAction* viewAstrologoutput1_ = nullptr;
    QAction* planetaryHours1_ = nullptr;
    QAction* toolBars1_ = nullptr;
    QAction* statusbar2_ = nullptr;
    QAction* options1_ = nullptr;
    QAction* about1_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QDateEdit* gDate_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QFrame* panel2_ = nullptr;
    QTextEdit* tDate_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    QStatusBar* statusBar1_ = nullptr;
    QLabel* statusText_ = nullptr;
    QTimer* timer1_ = nullptr;

    TAData* adata_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TPhours* phours_ = nullptr;
    TfOptions* fOptions_ = nullptr;
    TfWheel* fWheel_ = nullptr;
};

} // namespace nivor
