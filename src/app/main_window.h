#pragma once

#include "cli/program_context.h"
#include "calc/zone_clock.h"
#include "options/settings_file.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QLockFile;
class QMenu;
class QStatusBar;
class QTextEdit;
class QTimeEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace nivor {

class BatchFileChooser;
class CalculationBatchTarget;
class HintsFilter;
class AboutBox;
class EngineOutputWindow;
class OptionsWindow;
class ChartWindow;
class PlanetaryHoursWindow;

// The main window: the date and time pickers, the result field, the menus,
// the toolbar and the status-bar clock. It makes the secondary windows, in
// start-up order, right after itself, and hands each the program's context.
// Commands started by the user run through RunCommand, so no exception
// reaches Qt's event loop.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window installs its Calculate as the context's calculate command
    // for as long as it lives.
    explicit MainWindow(ProgramContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProgramContext& Context() { return context_; }
    OptionValues& Options() { return context_.Options(); }
    const FormatSettings& Format() const { return context_.Format(); }
    CalculationState& State() { return context_.State(); }
    UserMessages& Messages() { return context_.Messages(); }
    const SettingsFile& Settings() const { return context_.Settings(); }
    QString Caption() const { return windowTitle(); }

    // The whole Calculate command. Raises Error when it fails, also when the
    // engine is missing, fails or leaves no Sun's or Moon's sign: the result
    // field then states what went wrong and how to mend it, the caption shows
    // no date, and Copy result copies nothing.
    void Calculate();
    // The Calculate command as the user gives it (F5, the Calculate button and
    // menu item, Return in a picker, Ctrl+T, the Options window's Try): the
    // calculation, then an open planetary hours window made again for the new
    // day and place.
    void CalculateCommand();

    // Runs one command and shows any error it raises in the error box. Returns
    // true when the command ended without an error.
    bool RunCommand(const std::function<void()>& command);

    // The window's commands. Called directly they may raise; the menus,
    // buttons and keys call them through RunCommand.
    void CalculateNow();
    void ShowEngineOutput();
    void CopyResult();
    void ShowPlanetaryHours();
    void ConvertFile();
    void Quit();
    void ToggleToolbar();
    void ToggleStatusBar();
    void ShowOptions();
    void ShowFormattingOptions();
    void ShowAbout();
    void ShowManual(); // Help > Manual: the README in the desktop's viewer
    void ShowPlaceSettings(); // the Options window at the place fields
    void PickedMomentChanged();
    void UpdateClock();
    void CopySelection();
    void SelectAll();
    void RunBatch(const std::string& inputPath, const std::string& outputPath);

    QDateEdit* DatePicker() const { return datePicker_; }
    QTimeEdit* TimePicker() const { return timePicker_; }
    QTextEdit* ResultField() const { return resultField_; }
    QLabel* StatusText() const { return statusText_; }
    QToolButton* PlaceButton() const { return placeButton_; }
    EngineOutputWindow* EngineOutputView() const { return engineOutputWindow_; }
    AboutBox* AboutView() const { return aboutBox_; }
    PlanetaryHoursWindow* PlanetaryHoursView() const { return planetaryHoursWindow_; }
    OptionsWindow* OptionsView() const { return optionsWindow_; }
    ChartWindow* ChartView() const { return chartWindow_; }

    // The clock giving the current instant; tests stand in a fixed one. "Now"
    // (start-up, Now, the status bar's clock and the planetary hours window's
    // hour in force) is that instant on the clock of the zone in use.
    void SetClock(std::function<QDateTime()> clock);

    // Where File > Batch gets its file names; the file dialogs by default.
    void SetBatchFileChooser(std::unique_ptr<BatchFileChooser> chooser);

    // After a batch run: shows its last record as a Calculate of it would
    // (the pickers, the result field and caption, an open output window), or,
    // when a date or time was set after the last calculation, those in the
    // pickers with the picker-change prompt.
    void ShowBatchEnd(const CalculationBatchTarget& target);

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
    void BindKeys();
    void ApplyStoredSettings();
    void CreateSecondaryWindows();
    void ScheduleFirstCalculation();
    void CalculateOnFirstShow();
    void FollowWithPlanetaryHours();
    void RefreshOutputWindow();
    void ShowLauncherNote();
    void ShowOptionsWindow();
    void CalculateOnce();
    void ShowResult(const CalculationResult& result);
    void ShowFailure(const std::string& what, bool engineFault);
    ZoneClockReading ReadZoneClockNow() const;
    QDateTime ZoneNow() const;
    void SetPickersToNow();
    void ShowPlace();
    void ShowText(const QString& text);
    MainWindowSettings CurrentWindowSettings() const;
    int MenuBarHeight() const;
    bool TakeInstanceLock();
    // Connects a signal to a handler run through RunCommand.
    template <typename Sender, typename Signal>
    void Bind(Sender* sender, Signal signal, void (MainWindow::*handler)());

    ProgramContext& context_;
    HintsFilter* hints_;
    std::function<QDateTime()> clock_;
    std::unique_ptr<BatchFileChooser> batchFileChooser_;
    std::unique_ptr<QLockFile> instanceLock_; // held while this window lives
    QString dateCaption_; // the last calculation's date text
    bool shownBefore_ = false;
    bool launcherNoteShown_ = false;
    bool failureShown_ = false;  // the result field states a failure
    std::string computerZone_;   // the computer's zone name, or empty

    QAction* calculateAction_ = nullptr;
    QAction* calculateNowAction_ = nullptr;
    QAction* convertFileAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* copyResultAction_ = nullptr;
    QAction* engineOutputAction_ = nullptr;
    QAction* planetaryHoursAction_ = nullptr;
    QAction* toolbarAction_ = nullptr;
    QAction* statusBarAction_ = nullptr;
    QAction* optionsAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* manualAction_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QDateEdit* datePicker_ = nullptr;
    QTimeEdit* timePicker_ = nullptr;
    QFrame* resultPanel_ = nullptr;
    QTextEdit* resultField_ = nullptr;
    QMenu* resultMenu_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusText_ = nullptr;
    QToolButton* placeButton_ = nullptr;
    std::string shownPlace_; // the zone and place the place button shows
    QTimer* clockTimer_ = nullptr;

    EngineOutputWindow* engineOutputWindow_ = nullptr;
    AboutBox* aboutBox_ = nullptr;
    PlanetaryHoursWindow* planetaryHoursWindow_ = nullptr;
    OptionsWindow* optionsWindow_ = nullptr;
    ChartWindow* chartWindow_ = nullptr;
};

} // namespace nivor
