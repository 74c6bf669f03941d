#include "app/main_window.h"

#include "app/about.h"
#include "app/hints_filter.h"
#include "qt/locale_adapter.h"
#include "app/message_boxes.h"
#include "app/toolbar_icons.h"
#include "app/typed_date_edit.h"
#include "app/typed_time_edit.h"
#include "app/window_batch.h"
#include "app/batch_dialogs.h"
#include "batch/calculation_batch_target.h"
#include "bridge/astrolog_job.h"
#include "calc/calculation_failure.h"
#include "calc/place_check.h"
#include "calc/time_zone.h"
#include "options/zone_place.h"
#include "calc/zone_clock.h"
#include "app/planetary_hours_window.h"
#include "platform/date_text.h"
#include "platform/error.h"
#include "bridge/engine_files.h"
#include "app/options_window.h"
#include "options/window_placement.h"
#include "views/astrolog_output_view.h"
#include "views/chart_window.h"
#include "views/engine_output_window.h"
#include "qt/qt_datetime.h"
#include "qt/qt_zone_rules.h"
#include "qt/win1252.h"
#include "views/window_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>

namespace nivor {

namespace {

const char* const kPleaseWait = "- Please wait -";
const char* const kClickCalculate = "- Click Calculate Button to Compute -";
// How far a second Nivor's window stands from the first one's, in pixels.
constexpr int kSecondWindowOffset = 32;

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

// What the engine bridge tells during one calculation, gathered so that the
// command says it once; the context's own messages come back at the end.
class GatheredMessages : public UserMessages {
public:
    explicit GatheredMessages(CalculationContext& context)
        : context_(context), outer_(context.Messages()) {
        context_.SetMessages(*this);
    }
    ~GatheredMessages() override { context_.SetMessages(outer_); }
    GatheredMessages(const GatheredMessages&) = delete;
    GatheredMessages& operator=(const GatheredMessages&) = delete;

    void ShowMessage(const std::string& text) override { Add(text); }
    void ShowError(const std::string& text) override { Add(text); }
    // Each distinct text once, in the order told, one to a line.
    std::string Text() const {
        std::string text;
        for (const std::string& line : told_) {
            text += (text.empty() ? "" : "\n") + line;
        }
        return text;
    }

private:
    void Add(const std::string& text) {
        if (std::find(told_.begin(), told_.end(), text) == told_.end()) {
            told_.push_back(text);
        }
    }

    CalculationContext& context_;
    UserMessages& outer_;
    std::vector<std::string> told_;
};

// The place and zone a calculation is made for, as one text to compare.
std::string PlaceKey(const OptionValues& options) {
    return options.Zone + '\n' + options.Longitude + '\n' + options.Latitude + '\n' +
           std::to_string(static_cast<int>(options.DaylightTime));
}

// The computer's own zone name as the zone rules spell it, empty when it has
// none the rules know.
std::string ComputerZoneName(const ZoneRules* rules) {
    if (rules == nullptr) {
        return QTimeZone::systemTimeZoneId().toStdString();
    }
    const std::string zone = SystemZoneText(*rules);
    return IsZoneName(zone) ? zone : std::string();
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
    // "Now" is read on the clock of the zone in use, which the Options window
    // has just loaded.
    computerZone_ = ComputerZoneName(context_.Zones());
    planetaryHoursWindow_->SetClock([this] { return ZoneNow(); });
    {
        const QSignalBlocker blockDate(datePicker_);
        const QSignalBlocker blockTime(timePicker_);
        SetPickersToNow();
    }
    ShowPlace();
    FollowCommandsInSecondaryWindows();
}

MainWindow::~MainWindow() {
    optionsWindow_->removeEventFilter(this);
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
    convertFileAction_ = item(file, "convertFileAction", QStringLiteral("&Batch\u2026"));
    file->addSeparator();
    quitAction_ = item(file, "quitAction", QStringLiteral("&Quit"));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    copyResultAction_ = item(edit, "copyResultAction", QStringLiteral("&Copy to clipboard"));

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
    manualAction_ = item(help, "manualAction", QStringLiteral("&Manual"));
    manualAction_->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction_ = item(help, "aboutAction", QStringLiteral("&About Nivor"));

    // The keys, shown beside the items.
    calculateAction_->setShortcut(QKeySequence(Qt::Key_F5));
    calculateNowAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    convertFileAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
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
    Bind(manualAction_, &QAction::triggered, &MainWindow::ShowManual);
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
    datePicker_ = new TypedDateEdit(Format(), toolbar_);
    datePicker_->setObjectName(QStringLiteral("datePicker"));
    datePicker_->setDisplayFormat(PickerDateFormat(locale));
    datePicker_->setCalendarPopup(true);
    datePicker_->setDateRange(QDate(1904, 1, 1), QDate(kLastComputableYear, 12, 31));
    datePicker_->setMinimumWidth(std::max(110, datePicker_->sizeHint().width()));
    datePicker_->setAccessibleName(QStringLiteral("Date"));
    toolbar_->addWidget(datePicker_);

    timePicker_ = new TypedTimeEdit(Format(), toolbar_);
    timePicker_->setObjectName(QStringLiteral("timePicker"));
    timePicker_->setDisplayFormat(PickerTimeFormat(locale));
    timePicker_->setMinimumWidth(std::max(110, timePicker_->sizeHint().width()));
    timePicker_->setAccessibleName(QStringLiteral("Time of day"));
    toolbar_->addWidget(timePicker_);

    struct ToolbarButtonEntry {
        const char* name;
        const char* icon;
        const char* hint;
        void (MainWindow::*handler)();
        const char* name_; // as a screen reader says it
    };
    static const ToolbarButtonEntry kButtons[] = {
        {"calculateButton", "calculator", "Calculate using displayed information",
         &MainWindow::CalculateCommand, "Calculate"},
        {"calculateNowButton", "calendar", "Set Date/Time to \"Now\" and Calculate",
         &MainWindow::CalculateNow, "Now"},
        {"copyResultButton", "notepad", "Copy Thelemic Date to clipboard", &MainWindow::CopyResult,
         "Copy result"},
        {"engineOutputButton", "planet", "View Astrolog program output",
         &MainWindow::ShowEngineOutput, "Astrolog data window"},
        {"planetaryHoursButton", "clock", "View Planetary Hours", &MainWindow::ShowPlanetaryHours,
         "Planetary hours"},
        {"optionsButton", "tools", "Options", &MainWindow::ShowFormattingOptions, "Options"},
    };
    for (const ToolbarButtonEntry& entry : kButtons) {
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setIcon(ToolbarIcon(QString::fromLatin1(entry.icon)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromLatin1(entry.hint));
        button->setAccessibleName(QString::fromLatin1(entry.name_));
        button->setAutoRaise(true);
        button->setFixedSize(23, 22);
        button->setFocusPolicy(Qt::NoFocus);
        toolbar_->addWidget(button);
        Bind(button, &QToolButton::clicked, entry.handler);
    }
    // The button a narrow window shows for the tools that do not fit is
    // Qt's own; a screen reader names it too.
    if (auto* more = toolbar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More tools"));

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
    resultField_->setAccessibleName(QStringLiteral("Thelemic date"));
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
    // Two lines: the clock, and below it the place in use, always in sight
    // (a click opens the place settings), so that both fit a narrow window.
    auto* lines = new QWidget(statusBar_);
    lines->setObjectName(QStringLiteral("statusLines"));
    auto* stack = new QVBoxLayout(lines);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    statusText_ = new QLabel(lines);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stack->addWidget(statusText_);
    placeButton_ = new QToolButton(lines);
    placeButton_->setObjectName(QStringLiteral("placeButton"));
    placeButton_->setAutoRaise(true);
    placeButton_->setFocusPolicy(Qt::TabFocus);
    placeButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    placeButton_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    stack->addWidget(placeButton_, 0, Qt::AlignLeft);
    statusBar_->addWidget(lines, 1);
    Bind(placeButton_, &QToolButton::clicked, &MainWindow::ShowPlaceSettings);
    setStatusBar(statusBar_);

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("clockTimer"));
    clockTimer_->setInterval(1000);
    Bind(clockTimer_, &QTimer::timeout, &MainWindow::UpdateClock);
}

// Return (and Enter) in the date and time pickers calculates, as F5 does.
// Ctrl+C where no text field takes it (a text field copies its own
// selection) copies the result, as Copy to clipboard does.
void MainWindow::BindKeys() {
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    copy->setObjectName(QStringLiteral("copyResultShortcut"));
    copy->setContext(Qt::WindowShortcut);
    Bind(copy, &QShortcut::activated, &MainWindow::CopyResult);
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
    // A second Nivor over the same settings opens offset from the first, not
    // exactly over it.
    if (!TakeInstanceLock()) {
        move(stored.Left + kSecondWindowOffset, stored.Top + kSecondWindowOffset);
        KeepOnScreen(this);
    }
    toolbar_->setVisible(stored.ShowToolBar);
    statusBar_->setVisible(stored.ShowStatusBar);

    // The result field stays empty until the first calculation, so the pickers
    // are set without their change handler: on the computer's clock here, on
    // the clock of the zone in use once the Options window has loaded it.
    const QDateTime now = clock_().toLocalTime();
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
    connect(optionsWindow_, &OptionsWindow::StatusNote, this,
            [this](const QString& text) { statusBar_->showMessage(text, 30'000); });
    Bind(optionsWindow_, &OptionsWindow::PlaceKept, &MainWindow::ShowPlace);
    chartWindow_ = new ChartWindow(this);
}

// Held while this window lives: a lock in the temporary folder named after
// the user and the settings file (the runtime folder is the engine's, and a
// batch expects it left empty). Returns false when another Nivor holds it.
bool MainWindow::TakeInstanceLock() {
    const QByteArray key =
        QCryptographicHash::hash(QByteArray::fromStdString(Settings().Path()),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    instanceLock_ = std::make_unique<QLockFile>(
        QDir::tempPath() + QStringLiteral("/nivor-window-%1-%2.lock")
                               .arg(QString::number(::getuid()), QString::fromLatin1(key)));
    instanceLock_->setStaleLockTime(0); // only a lock whose process is gone is stale
    if (instanceLock_->tryLock(0))
        return true;
    const bool heldByAnother = instanceLock_->error() == QLockFile::LockFailedError;
    instanceLock_.reset();
    return !heldByAnother;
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

// The Calculate command: a whole Thelemic date or none. What the engine
// tells during the runs is gathered; a failure of any kind (an error, an
// engine that is missing or fails, a listing without the Sun's or the Moon's
// sign) clears the result field to a statement of what went wrong and how to
// mend it, puts no date in the caption, and raises it once as the command's
// error.
void MainWindow::Calculate() {
    context_.RetellEngineMissing();
    calculatedPlace_ = PlaceKey(Options());
    std::string failure;
    bool engineFault = false;
    {
        GatheredMessages told(context_);
        try {
            // A place the engine could not read is told in Nivor's words,
            // before any engine runs.
            CheckPlaceTexts(Options());
            CalculateOnce();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // What the engine told (its exit code and reason, or that it was not
        // found) says more than the missing listing that follows from it.
        if (!told.Text().empty()) {
            failure = told.Text();
            engineFault = true;
        }
    }
    if (failure.empty()) {
        return;
    }
    ShowFailure(failure, engineFault);
    throw Error(failure);
}

// F5 and Ctrl+T work while the planetary hours or the output window has the
// focus too (both windows follow a calculation); closing the Options window
// after a change of place or zone calculates again, so that the result and
// the output window are of the place the status bar names.
void MainWindow::FollowCommandsInSecondaryWindows() {
    for (QWidget* window :
         {static_cast<QWidget*>(planetaryHoursWindow_), static_cast<QWidget*>(engineOutputWindow_)})
        window->addActions({calculateAction_, calculateNowAction_});
    optionsWindow_->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == optionsWindow_ && event->type() == QEvent::Hide && !event->spontaneous() &&
        calculatedPlace_ && *calculatedPlace_ != PlaceKey(Options())) {
        // After the Options window's own close handling (its save).
        QTimer::singleShot(0, this, [this] {
            if (calculatedPlace_ && *calculatedPlace_ != PlaceKey(Options()))
                RunCommand([this] { CalculateCommand(); });
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::CalculateOnce() {
    // A date or time being typed counts as typed so far, as Return in the
    // picker makes it.
    if (datePicker_->hasFocus())
        datePicker_->interpretText();
    if (timePicker_->hasFocus())
        timePicker_->interpretText();
    ShowText(QString::fromLatin1(kPleaseWait));
    // The engine runs block the event loop: paint the window now, so that the
    // waiting text shows and nothing a closed menu covered stays unpainted.
    repaint();

    // One calculation at a time in the working folder, across processes: from
    // deleting the old listings to reading them back into the output window.
    const EnginePlaceHold hold(context_.Engine(), [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const CalculationResult result = CalculateThelemicDate(
        ToDateTime(datePicker_->date()), ToDateTime(timePicker_->time()), Options(), Format(),
        context_.Jobs(), State(), context_.Engine());
    ShowResult(result);
    RefreshOutputWindow();
    ShowLauncherNote();
    ShowPlace();
}

// No date anywhere: the result field states the failure, the caption is the
// program's name, and Copy result copies nothing.
void MainWindow::ShowFailure(const std::string& what, bool engineFault) {
    QStringList lines;
    for (const std::string& line : FailedCalculationLines(what, engineFault)) {
        lines.append(FromWin1252(line));
    }
    ShowText(lines.join(QLatin1Char('\n')));
    failureShown_ = true;
    dateCaption_.clear();
    setWindowTitle(ApplicationTitle());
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
    failureShown_ = false;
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
    SetPickersToNow();
    CalculateCommand();
}

// One reading of the clock, on the clock of the zone in use. Raises the
// zone's error when the zone cannot be read.
ZoneClockReading MainWindow::ReadZoneClockNow() const {
    const QDateTime now = clock_();
    const ComputerZone computer{computerZone_, now.toLocalTime().offsetFromUtc()};
    return ReadZoneClock(context_.Options(), context_.Zones(), now.toSecsSinceEpoch(), computer);
}

QDateTime MainWindow::ZoneNow() const {
    try {
        const ResolvedMoment moment = ReadZoneClockNow().Moment;
        return QDateTime(ToQDate(moment.Date), ToQTime(moment.Time));
    } catch (const Error&) {
        return clock_().toLocalTime(); // a zone that cannot be read: the computer's
    }
}

// Both pickers from one reading, so that they agree even at midnight. A zone
// that cannot be read leaves them on the computer's clock; Calculate then
// names the zone's fault.
void MainWindow::SetPickersToNow() {
    const QDateTime now = ZoneNow();
    datePicker_->setDate(now.date());
    timePicker_->setTime(now.time());
}

// The engine output window: filled by the views subsystem.
void MainWindow::ShowEngineOutput() {
    ShowAstrologOutput(*engineOutputWindow_, *chartWindow_, Options(), context_.Engine());
}

// After a failed calculation there is no result: the clipboard is emptied
// rather than left holding an earlier date that could pass for this one.
void MainWindow::CopyResult() {
    if (failureShown_) {
        QGuiApplication::clipboard()->clear();
        statusBar_->showMessage(
            QStringLiteral("Nothing copied: the last calculation gave no result."), 10'000);
        return;
    }
    QGuiApplication::clipboard()->setText(resultField_->toPlainText());
}

// The planetary hours command (the hours subsystem): Calculate, then the
// planetary hours window.
// A failed Calculate ends the command before any rise and set run; what the
// rise and set runs tell is said once, with any error of the command.
void MainWindow::ShowPlanetaryHours() {
    Calculate();
    std::string failure;
    std::string engineText;
    {
        GatheredMessages told(context_);
        try {
            RunPlanetaryHours(context_, *planetaryHoursWindow_, ToDateTime(datePicker_->date()),
                              dateCaption_);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        engineText = told.Text();
    }
    // An error ends the command with what was told before it; what was told
    // alone (no sunrise at the place, say) is one plain message.
    if (!failure.empty()) {
        throw Error(engineText.empty() ? failure : engineText + "\n" + failure);
    }
    if (!engineText.empty()) {
        Messages().ShowMessage(engineText);
    }
}

// The batch command from the File menu: asks for the two file names and
// converts with a progress dialog, then says how many moments it converted;
// cancelling either file dialog does nothing, cancelling the run leaves the
// output as it was and says nothing.
void MainWindow::ConvertFile() {
    QString input;
    QString output;
    bool utf8 = false;
    if (!AskBatchFileNames(this, *batchFileChooser_, Settings(), input, output, utf8))
        return;
    const WindowBatchOutcome outcome = RunBatchWithProgress(
        *this, QFile::encodeName(input).toStdString(), QFile::encodeName(output).toStdString(),
        utf8 ? BatchEncoding::Utf8 : BatchEncoding::Win1252);
    if (outcome.cancelled) {
        // The window shows the last record computed: say why it is not the
        // file's last, and that nothing was written.
        statusBar_->showMessage(QStringLiteral("Cancelled after %1 of %2 records; %3 left as it was")
                                    .arg(outcome.done)
                                    .arg(outcome.records)
                                    .arg(QDir::toNativeSeparators(output)),
                                60'000);
        return;
    }
    const QString text =
        QStringLiteral("Converted %1 %2 into %3.")
            .arg(outcome.converted)
            .arg(outcome.converted == 1 ? QStringLiteral("moment") : QStringLiteral("moments"))
            .arg(QDir::toNativeSeparators(output));
    Messages().ShowMessage(ToWin1252(text));
}

void MainWindow::SetClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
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

void MainWindow::ShowManual() {
    if (!QDesktopServices::openUrl(QUrl(ManualAddress())))
        throw Error("The manual could not be opened: see " + ManualAddress().toStdString() +
                    " or run man nivor");
}

void MainWindow::ShowAbout() {
    aboutBox_->setWindowModality(Qt::ApplicationModal);
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void MainWindow::PickedMomentChanged() {
    ShowText(QString::fromLatin1(kClickCalculate));
    failureShown_ = false;
    calculatedPlace_.reset(); // the field shows no calculation
}

// The clock of the zone in use, named when it is not the computer's.
void MainWindow::UpdateClock() {
    QDateTime now;
    QString zone;
    try {
        const ZoneClockReading reading = ReadZoneClockNow();
        now = QDateTime(ToQDate(reading.Moment.Date), ToQTime(reading.Moment.Time));
        zone = FromWin1252(reading.OtherZone);
    } catch (const Error&) {
        now = clock_().toLocalTime();
        zone = QStringLiteral("computer clock");
    }
    const QTime time = now.time();
    // Whole seconds: the time is left out exactly when it is 00:00:00.
    const DateTime value =
        ToDateTime(now.date()) + ToDateTime(QTime(time.hour(), time.minute(), time.second()));
    QString text = QStringLiteral("Current Date/Time ") +
                   FromWin1252(DateTimeText(value, Format()));
    if (!zone.isEmpty())
        text += QStringLiteral(" (%1)").arg(zone);
    statusText_->setText(text);
    ShowPlace();
}

// The place label follows the option values and the stored place; it is
// worked out again only when they change.
void MainWindow::ShowPlace() {
    const OptionValues& options = Options();
    std::string zone = options.Zone;
    if (IsZoneName(zone) && context_.Zones() != nullptr) {
        zone = context_.Zones()->CanonicalName(zone).value_or(zone);
    }
    // A place typed for this session only is not the one the next start
    // shows: say so, so that nobody loses a place unknowingly.
    const PlaceDefaults& stored = Settings().StoredPlace();
    const bool saved = options.Zone == stored.Zone && options.Longitude == stored.Longitude &&
                       options.Latitude == stored.Latitude;
    const std::string key =
        zone + '\n' + options.Longitude + '\n' + options.Latitude + (saved ? "" : "\nnot saved");
    if (key == shownPlace_)
        return;
    shownPlace_ = key;
    const std::string warning =
        FarFromZoneWarning(options, context_.Zones(), QDateTime::currentSecsSinceEpoch());
    // In the status bar "Berlin · 13E22 52N30" (the zone's own city) or
    // "Europe/Berlin · 13E20 52N31", so that the clock keeps its room in a
    // narrow window; the hint and a screen reader name all three.
    const PlaceLabelTexts labels = PlaceLabels(zone, options.Longitude, options.Latitude);
    const QString full = FromWin1252(labels.Full);
    const QString notSaved = saved ? QString() : QStringLiteral(" (not saved)");
    QString text = FromWin1252(labels.Short) + notSaved;
    if (!warning.empty())
        text += QStringLiteral(" \u26A0");
    placeButton_->setText(text);
    QString hint = full + notSaved + QLatin1Char('\n');
    if (!saved)
        hint += QStringLiteral("Options \u25B8 Save lat/long keeps it for the next start\n");
    hint += warning.empty() ? QStringLiteral("Click to change the place and zone")
                            : FromWin1252(warning);
    placeButton_->setToolTip(hint);
    placeButton_->setAccessibleName(QStringLiteral("Place: ") + full + notSaved);
    placeButton_->setAccessibleDescription(hint);
}

void MainWindow::ShowPlaceSettings() {
    ShowOptionsWindow();
    optionsWindow_->ShowPlaceFields();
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

// The show step, once: the window kept on the screen now that the frame the
// window manager adds is known (a stored size that filled a screen would
// leave the title bar or the bottom off it), then one Calculate.
void MainWindow::CalculateOnFirstShow() {
    KeepOnScreen(this);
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
