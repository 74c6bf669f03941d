#include "app/main_window.h"

#include "app/about.h"
#include "app/hints_filter.h"
#include "app/locale_adapter.h"
#include "app/message_boxes.h"
#include "app/toolbar_icons.h"
#include "app/window_batch.h"
#include "app/batch_dialogs.h"
#include "batch/calculation_batch_target.h"
#include "bridge/astrolog_job.h"
#include "app/planetary_hours_window.h"
#include "platform/date_text.h"
#include "platform/error.h"
#include "platform/folder_lock.h"
#include "app/options_window.h"
#include "options/window_placement.h"
#include "views/astrolog_output_view.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"
#include "qt/qt_datetime.h"
#include "qt/win1252.h"
#include "qt/window_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nivor {

namespace {

const char* const kPleaseWait = "- Please wait -";
const char* const kClickCalculate = "- Click Calculate Button to Compute -";

// The platform's keys for a standard command, else `fallback` (the Options
// and Quit commands).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey command, QKeyCombination fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (keys.isEmpty())
        keys.append(QKeySequence(fallback));
    return keys;
}

// The areas of all screens, for the stored window place.
std::vector<ScreenArea> AvailableScreenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.left(), area.top(), area.width(), area.height()});
    }
    // The primary screen first: it takes a window that is on no screen.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        areas.insert(areas.begin(), {area.left(), area.top(), area.width(), area.height()});
    }
    return areas;
}

} // namespace

MainWindow::MainWindow(ProgramContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context), hints_(new HintsFilter(this)),
      clock_([] { return QDateTime::currentDateTime(); }) {
    context_.SetCalculateCommand([this] { CalculateCommand(); });
    qApp->installEventFilter(hints_);
    SetShowHintsHandler([filter = hints_](bool show) { filter->SetShowHints(show); });
    hints_->SetShowHints(ShowHints());

    SetApplicationTitle(QStringLiteral("Nivor"));
    setObjectName(QStringLiteral("Nivor"));
    setWindowTitle(ApplicationTitle());
    batchFileChooser_ = std::make_unique<FileDialogChooser>();

    BuildMenus();
    BuildToolbar();
    BuildClientArea();
    BindKeys();
    ApplyStoredSettings();
    CreateSecondaryWindows();
}

MainWindow::~MainWindow() {
    context_.SetCalculateCommand(nullptr);
    SetShowHintsHandler(nullptr);
}

template <typename Sender, typename Signal>
void MainWindow::Bind(Sender* sender, Signal signal, void (MainWindow::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setNativeMenuBar(false); // the menus belong inside the window

    const auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    calculateAction_ = item(file, "calculateAction", QStringLiteral("&Calculate"));
    calculateNowAction_ = item(file, "calculateNowAction", QStringLiteral("&Now"));
    convertFileAction_ = item(file, "convertFileAction", QStringLiteral("&Batch.."));
    quitAction_ = item(file, "quitAction", QStringLiteral("&Exit"));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    copyResultAction_ = item(edit, "copyResultAction", QStringLiteral("Copy to clipboad"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    engineOutputAction_ = item(view, "engineOutputAction", QStringLiteral("&Astrolog data window"));
    planetaryHoursAction_ =
        item(view, "planetaryHoursAction", QStringLiteral("&Planetary hours chart"));
    toolbarAction_ = item(view, "toolbarAction", QStringLiteral("&ToolBars"));
    toolbarAction_->setCheckable(true);
    statusBarAction_ = item(view, "statusBarAction", QStringLiteral("Status bar"));
    statusBarAction_->setCheckable(true);

    optionsAction_ = bar->addAction(QStringLiteral("&Options"));
    optionsAction_->setObjectName(QStringLiteral("optionsAction"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    aboutAction_ = item(help, "aboutAction", QStringLiteral("&About"));

    // The keys, shown beside the items.
    calculateAction_->setShortcut(QKeySequence(Qt::Key_F5));
    calculateNowAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    convertFileAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    quitAction_->setShortcuts(StandardKeys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    copyResultAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    engineOutputAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    planetaryHoursAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    optionsAction_->setShortcuts(StandardKeys(QKeySequence::Preferences, Qt::CTRL | Qt::Key_Comma));

    Bind(calculateAction_, &QAction::triggered, &MainWindow::CalculateCommand);
    Bind(calculateNowAction_, &QAction::triggered, &MainWindow::CalculateNow);
    Bind(convertFileAction_, &QAction::triggered, &MainWindow::ConvertFile);
    Bind(quitAction_, &QAction::triggered, &MainWindow::Quit);
    Bind(copyResultAction_, &QAction::triggered, &MainWindow::CopyResult);
    Bind(engineOutputAction_, &QAction::triggered, &MainWindow::ShowEngineOutput);
    Bind(planetaryHoursAction_, &QAction::triggered, &MainWindow::ShowPlanetaryHours);
    Bind(optionsAction_, &QAction::triggered, &MainWindow::ShowOptions);
    Bind(aboutAction_, &QAction::triggered, &MainWindow::ShowAbout);
    // A checkable item flips its own mark when chosen; the bars follow the mark.
    connect(toolbarAction_, &QAction::toggled, this, [this](bool on) { toolbar_->setVisible(on); });
    connect(statusBarAction_, &QAction::toggled, this,
            [this](bool on) { statusBar_->setVisible(on); });
}

void MainWindow::BuildToolbar() {
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setFloatable(false);
    toolbar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    toolbar_->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, toolbar_);

    const QLocale locale = QLocale::system();
    datePicker_ = new QDateEdit(toolbar_);
    datePicker_->setObjectName(QStringLiteral("datePicker"));
    datePicker_->setDisplayFormat(PickerDateFormat(locale));
    datePicker_->setCalendarPopup(true);
    datePicker_->setDateRange(QDate(1904, 1, 1), QDate(kLastComputableYear, 12, 31));
    datePicker_->setMinimumWidth(std::max(110, datePicker_->sizeHint().width()));
    toolbar_->addWidget(datePicker_);

    timePicker_ = new QTimeEdit(toolbar_);
    timePicker_->setObjectName(QStringLiteral("timePicker"));
    timePicker_->setDisplayFormat(PickerTimeFormat(locale));
    timePicker_->setMinimumWidth(std::max(110, timePicker_->sizeHint().width()));
    toolbar_->addWidget(timePicker_);

    struct ToolbarButtonEntry {
        const char* name;
        const char* icon;
        const char* hint;
        void (MainWindow::*handler)();
    };
    static const ToolbarButtonEntry kButtons[] = {
        {"calculateButton", "calculator", "Calculate using displayed information",
         &MainWindow::CalculateCommand},
        {"calculateNowButton", "calendar", "Set Date/Time to \"Now\" and Calculate",
         &MainWindow::CalculateNow},
        {"copyResultButton", "notepad", "Copy Thelemic Date to clipboard", &MainWindow::CopyResult},
        {"engineOutputButton", "planet", "View Astrolog program output",
         &MainWindow::ShowEngineOutput},
        {"planetaryHoursButton", "clock", "View Planetary Hours", &MainWindow::ShowPlanetaryHours},
        {"optionsButton", "tools", "Options", &MainWindow::ShowFormattingOptions},
    };
    for (const ToolbarButtonEntry& entry : kButtons) {
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(ToolbarIcon(QString::fromLatin1(entry.icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromLatin1(entry.hint));
        button->setAutoRaise(true);
        button->setFixedSize(23, 22);
        button->setFocusPolicy(Qt::NoFocus);
        toolbar_->addWidget(button);
        Bind(button, &QToolButton::clicked, entry.handler);
    }

    connect(datePicker_, &QDateEdit::dateChanged, this, &MainWindow::PickedMomentChanged);
    connect(timePicker_, &QTimeEdit::timeChanged, this, &MainWindow::PickedMomentChanged);
}

void MainWindow::BuildClientArea() {
    resultPanel_ = new QFrame(this);
    resultPanel_->setObjectName(QStringLiteral("resultPanel"));
    resultPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(resultPanel_);
    layout->setContentsMargins(0, 0, 0, 0);

    resultField_ = new QTextEdit(resultPanel_);
    resultField_->setObjectName(QStringLiteral("resultField"));
    resultField_->setReadOnly(true);
    // Only the program writes the field, a whole text at a time: no undo
    // history, which would otherwise grow with every calculation.
    resultField_->setUndoRedoEnabled(false);
    resultField_->setAcceptRichText(false);
    resultField_->setFrameStyle(QFrame::NoFrame);
    resultField_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    resultField_->setToolTip(QStringLiteral("Thelemic date"));
    resultField_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(resultField_);
    setCentralWidget(resultPanel_);

    resultMenu_ = new QMenu(this);
    resultMenu_->setObjectName(QStringLiteral("resultMenu"));
    QAction* copySelection = resultMenu_->addAction(QStringLiteral("Copy"));
    copySelection->setObjectName(QStringLiteral("copySelectionAction"));
    QAction* selectAll = resultMenu_->addAction(QStringLiteral("Select all"));
    selectAll->setObjectName(QStringLiteral("selectAllAction"));
    Bind(copySelection, &QAction::triggered, &MainWindow::CopySelection);
    Bind(selectAll, &QAction::triggered, &MainWindow::SelectAll);
    connect(resultField_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        resultMenu_->popup(resultField_->viewport()->mapToGlobal(pos));
    });

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusText_ = new QLabel(statusBar_);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusBar_->addWidget(statusText_, 1);
    setStatusBar(statusBar_);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(1000);
    Bind(clockTimer_, &QTimer::timeout, &MainWindow::UpdateClock);
}

// Return (and Enter) in the date and time pickers calculates, as F5 does.
void MainWindow::BindKeys() {
    for (QWidget* picker :
         {static_cast<QWidget*>(datePicker_), static_cast<QWidget*>(timePicker_)}) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(QKeySequence(key), picker);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            Bind(shortcut, &QShortcut::activated, &MainWindow::CalculateCommand);
        }
    }
}

// The creation step: bars, size and position from the settings file, the
// pickers on the current date and time, DateOrderSwitch from the locale.
void MainWindow::ApplyStoredSettings() {
    const MainWindowSettings stored =
        FitToScreens(Settings().LoadMainWindowSettings(), AvailableScreenAreas(), MenuBarHeight());
    toolbarAction_->setChecked(stored.ShowToolBar);
    statusBarAction_->setChecked(stored.ShowStatusBar);
    resize(stored.ClientWidth, stored.ClientHeight + MenuBarHeight());
    move(stored.Left, stored.Top);
    toolbar_->setVisible(stored.ShowToolBar);
    statusBar_->setVisible(stored.ShowStatusBar);

    // The result field stays empty until the first calculation, so the pickers
    // are set without their change handler.
    const QDateTime now = clock_();
    const QSignalBlocker blockDate(datePicker_);
    const QSignalBlocker blockTime(timePicker_);
    datePicker_->setDate(now.date());
    timePicker_->setTime(now.time());

    clockTimer_->start();
}

// The secondary windows, in start-up order after the main window: the engine
// output window, the About box, the planetary hours window, the Options window
// (which loads the option values) and the chart window. The output, hours and
// chart windows are made here by their own subsystems.
void MainWindow::CreateSecondaryWindows() {
    engineOutputWindow_ = new EngineOutputWindow(this);
    aboutBox_ = new AboutBox(this);
    planetaryHoursWindow_ = new PlanetaryHoursWindow(this);
    optionsWindow_ = new OptionsWindow(context_, this);
    chartWindow_ = new ChartWindow(this);
}

int MainWindow::MenuBarHeight() const {
    // The client area of the stored settings excludes the menu bar, as it does
    // where the menu bar is part of the window frame.
    return menuBar()->sizeHint().height();
}

MainWindowSettings MainWindow::CurrentWindowSettings() const {
    MainWindowSettings current;
    current.ShowToolBar = toolbarAction_->isChecked();
    current.ShowStatusBar = statusBarAction_->isChecked();
    current.ClientHeight = height() - MenuBarHeight();
    current.ClientWidth = width();
    current.Top = y();
    current.Left = x();
    return current;
}

bool MainWindow::RunCommand(const std::function<void()>& command) {
    return context_.RunCommand(command);
}

void MainWindow::Calculate() {
    ShowText(QString::fromLatin1(kPleaseWait));
    // The engine runs block the event loop: paint the window now, so that the
    // waiting text shows and nothing a closed menu covered stays unpainted.
    repaint();

    // One calculation at a time in the working folder, across processes: from
    // deleting the old listings to reading them back into the output window.
    const FolderLock hold(context_.WorkingFolder(), [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const CalculationResult result = CalculateThelemicDate(
        ToDateTime(datePicker_->date()), ToDateTime(timePicker_->time()), Options(), Format(),
        context_.Jobs(), State(), context_.WorkingFolder());
    ShowResult(result);
    RefreshOutputWindow();
    ShowLauncherNote();
}

// Said once: why the launcher in the current folder was not run.
void MainWindow::ShowLauncherNote() {
    const std::string reason = IgnoredLauncherReason();
    if (!reason.empty() && !launcherNoteShown_) {
        launcherNoteShown_ = true;
        statusBar_->showMessage(FromWin1252(reason), 30'000);
    }
}

void MainWindow::ShowResult(const CalculationResult& result) {
    QStringList lines;
    for (const std::string& line : result.Lines) {
        lines.append(FromWin1252(line));
    }
    ShowText(lines.join(QLatin1Char('\n')));
    // Message boxes keep the program's name as their title.
    dateCaption_ = FromWin1252(result.Civil);
    setWindowTitle(dateCaption_.trimmed().isEmpty()
                       ? ApplicationTitle()
                       : dateCaption_ + QStringLiteral(" \u2014 ") + ApplicationTitle());
}

// Replaces the whole text of the result field and puts the caret at its start
// (scrolled into view), as setPlainText would. One edit of the document lays
// the field out once; setPlainText also lays out the emptied document on the
// way, rebuilds its frames and formats, and is among the dearest steps of a
// batch record.
void MainWindow::ShowText(const QString& text) {
    QTextCursor all(resultField_->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    resultField_->moveCursor(QTextCursor::Start);
}

void MainWindow::CalculateCommand() {
    try {
        Calculate();
    } catch (...) {
        planetaryHoursWindow_->hide(); // its hours are not those of the new moment
        throw;
    }
    FollowWithPlanetaryHours();
}

// An open planetary hours window (made by the hours subsystem) shows the
// hours of the new day and place; after the working folder's hold of the
// calculation, since the rise and set runs take it again.
void MainWindow::FollowWithPlanetaryHours() {
    if (planetaryHoursWindow_->isVisible()) {
        RefreshPlanetaryHours(context_, *planetaryHoursWindow_, ToDateTime(datePicker_->date()),
                              dateCaption_);
    }
}

// The engine output window (made by the views subsystem) is refilled after a
// Calculate when it is showing: ShowEngineOutput when the output window is visible.
void MainWindow::RefreshOutputWindow() {
    if (engineOutputWindow_->isVisible()) {
        ShowEngineOutput();
    }
}

void MainWindow::CalculateNow() {
    const QDateTime now = clock_(); // one reading for both pickers
    datePicker_->setDate(now.date());
    timePicker_->setTime(now.time());
    CalculateCommand();
}

// The engine output window: filled by the views subsystem.
void MainWindow::ShowEngineOutput() {
    ShowAstrologOutput(*engineOutputWindow_, *chartWindow_, Options(), context_.WorkingFolder());
}

void MainWindow::CopyResult() {
    QGuiApplication::clipboard()->setText(resultField_->toPlainText());
}

// The planetary hours command (the hours subsystem): Calculate, then the
// planetary hours window.
void MainWindow::ShowPlanetaryHours() {
    Calculate();
    RunPlanetaryHours(context_, *planetaryHoursWindow_, ToDateTime(datePicker_->date()),
                      dateCaption_);
}

// The batch command from the File menu: asks for the two file names and
// converts with a progress dialog, then says how many moments it converted;
// cancelling either file dialog does nothing, cancelling the run leaves the
// output as it was and says nothing.
void MainWindow::ConvertFile() {
    QString input;
    QString output;
    if (!AskBatchFileNames(this, *batchFileChooser_, Settings(), input, output))
        return;
    const std::optional<std::size_t> converted = RunBatchWithProgress(
        *this, QFile::encodeName(input).toStdString(), QFile::encodeName(output).toStdString());
    if (converted) {
        const QString text =
            QStringLiteral("Converted %1 %2 into %3.")
                .arg(*converted)
                .arg(*converted == 1 ? QStringLiteral("moment") : QStringLiteral("moments"))
                .arg(QDir::toNativeSeparators(output));
        Messages().ShowMessage(ToWin1252(text));
    }
}

void MainWindow::SetClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    planetaryHoursWindow_->SetClock(clock_);
}

void MainWindow::SetBatchFileChooser(std::unique_ptr<BatchFileChooser> chooser) {
    batchFileChooser_ = std::move(chooser);
}

void MainWindow::RunBatch(const std::string& inputPath, const std::string& outputPath) {
    RunBatchOnWindow(*this, inputPath, outputPath);
}

void MainWindow::ShowBatchEnd(const CalculationBatchTarget& target) {
    const QSignalBlocker silentDate(datePicker_);
    const QSignalBlocker silentTime(timePicker_);
    if (target.LastDate()) {
        datePicker_->setDate(ToQDate(*target.LastDate()));
    }
    if (target.LastTime()) {
        timePicker_->setTime(ToQTime(*target.LastTime()));
    }
    if (target.SetAfterLastResult()) {
        PickedMomentChanged();
    } else if (target.LastResult()) {
        planetaryHoursWindow_->hide(); // its hours are of a moment before the batch
        ShowResult(*target.LastResult());
        RefreshOutputWindow();
    }
    ShowLauncherNote();
}

void MainWindow::Quit() {
    close();
}

void MainWindow::ToggleToolbar() {
    toolbarAction_->toggle();
}

void MainWindow::ToggleStatusBar() {
    statusBarAction_->toggle();
}

void MainWindow::ShowOptions() {
    ShowOptionsWindow();
}

void MainWindow::ShowFormattingOptions() {
    ShowOptionsWindow();
}

void MainWindow::ShowOptionsWindow() {
    optionsWindow_->show();
    optionsWindow_->raise();
    optionsWindow_->activateWindow();
}

void MainWindow::ShowAbout() {
    aboutBox_->setWindowModality(Qt::ApplicationModal);
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void MainWindow::PickedMomentChanged() {
    ShowText(QString::fromLatin1(kClickCalculate));
}

void MainWindow::UpdateClock() {
    const QDateTime now = clock_();
    const QTime time = now.time();
    // Whole seconds: the time is left out exactly when it is 00:00:00.
    const DateTime value =
        ToDateTime(now.date()) + ToDateTime(QTime(time.hour(), time.minute(), time.second()));
    statusText_->setText(QStringLiteral("Current Date/Time ") +
                         FromWin1252(DateTimeText(value, Format())));
}

void MainWindow::CopySelection() {
    resultField_->copy();
}

void MainWindow::SelectAll() {
    resultField_->selectAll();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ScheduleFirstCalculation();
}

// The show step runs once, from the event loop: after the window is on the
// screen, so that "- Please wait -" shows.
void MainWindow::ScheduleFirstCalculation() {
    if (!shownBefore_) {
        shownBefore_ = true;
        QTimer::singleShot(0, this, &MainWindow::CalculateOnFirstShow);
    }
}

// The show step, once: one Calculate.
void MainWindow::CalculateOnFirstShow() {
    RunCommand([this] { Calculate(); });
}

// A save that fails shows its error and the program still ends: a settings
// file that cannot be written (a program folder that became read-only, a full
// disk) must never leave a window that cannot be closed.
void MainWindow::closeEvent(QCloseEvent* event) {
    const MainWindowSettings current = CurrentWindowSettings();
    RunCommand([&] { Settings().SaveMainWindowSettings(current); });
    event->accept();
    emit Closed();
}

QMenu* MainWindow::createPopupMenu() {
    // No toolbar menu of Qt's own: View > ToolBars alone shows and hides it.
    return nullptr;
}

} // namespace nivor
