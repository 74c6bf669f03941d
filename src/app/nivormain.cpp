#include "app/nivormain.h"

#include "app/about.h"
#include "app/hints_filter.h"
#include "app/locale_adapter.h"
#include "app/qt_datetime.h"
#include "app/toolbar_icons.h"
#include "app/win1252.h"
#include "batch/batch_dialogs.h"
#include "batch/headless_batch_start.h"
#include "batch/window_batch_target.h"
#include "bridge/astrolog_job.h"
#include "hours/nivorphour.h"
#include "platform/date_format.h"
#include "platform/error.h"
#include "settings/nivoropt.h"
#include "views/astrolog_output_view.h"
#include "views/gwheel.h"
#include "views/nivoradat.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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

QFont ArialPixels(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TNivor::TNivor(const std::string& settingsPath, UserMessages* messages, QWidget* parent)
    : QMainWindow(parent), settings_(settingsPath), messages_(messages),
      hints_(new HintsFilter(this)), format_(FormatSettingsFromLocale(QLocale::system())),
      clock_([] { return QDateTime::currentDateTime(); }) {
    if (messages_ == nullptr) {
        ownMessages_ = std::make_unique<MessageBoxes>(this);
        messages_ = ownMessages_.get();
    }
    qApp->installEventFilter(hints_);
    SetShowHintsHandler([filter = hints_](bool show) { filter->SetShowHints(show); });
    hints_->SetShowHints(ShowHints());

    SetApplicationTitle(QStringLiteral("Nivor"));
    setObjectName(QStringLiteral("Nivor"));
    setWindowTitle(ApplicationTitle());
    setFont(ArialPixels(13));

    BuildMenus();
    BuildToolbar();
    BuildClientArea();
    FormCreate();
    CreateSecondaryWindows();
}

TNivor::~TNivor() {
    SetShowHintsHandler(nullptr);
}

template <typename Sender, typename Signal>
void TNivor::Bind(Sender* sender, Signal signal, void (TNivor::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TNivor::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false); // the menus belong inside the window

    const auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    calculate1_ = item(file, "Calculate1", QStringLiteral("&Calculate"));
    now1_ = item(file, "Now1", QStringLiteral("&Now"));
    batch1_ = item(file, "Batch1", QStringLiteral("&Batch.."));
    exit1_ = item(file, "Exit1", QStringLiteral("&Exit"));

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    copytoclipboad1_ = item(edit, "Copytoclipboad1", QStringLiteral("Copy to clipboad"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    viewAstrologoutput1_ =
        item(view, "ViewAstrologoutput1", QStringLiteral("&Astrolog data window"));
    planetaryHours1_ = item(view, "PlanetaryHours1", QStringLiteral("&Planetary hours chart"));
    toolBars1_ = item(view, "ToolBars1", QStringLiteral("&ToolBars"));
    toolBars1_->setCheckable(true);
    statusbar2_ = item(view, "Statusbar2", QStringLiteral("Status bar"));
    statusbar2_->setCheckable(true);

    options1_ = bar->addAction(QStringLiteral("&Options"));
    options1_->setObjectName(QStringLiteral("Options1"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    about1_ = item(help, "About1", QStringLiteral("&About"));

    Bind(calculate1_, &QAction::triggered, &TNivor::Button1Click);
    Bind(now1_, &QAction::triggered, &TNivor::Button2Click);
    Bind(batch1_, &QAction::triggered, &TNivor::Batch1Click);
    Bind(exit1_, &QAction::triggered, &TNivor::Exit1Click);
    Bind(copytoclipboad1_, &QAction::triggered, &TNivor::Button4Click);
    Bind(viewAstrologoutput1_, &QAction::triggered, &TNivor::Button3Click);
    Bind(planetaryHours1_, &QAction::triggered, &TNivor::Button7Click);
    Bind(options1_, &QAction::triggered, &TNivor::Options1Click);
    Bind(about1_, &QAction::triggered, &TNivor::About1Click);
    // A checkable item flips its own mark when chosen; the bars follow the mark.
    connect(toolBars1_, &QAction::toggled, this, [this](bool on) { toolbar_->setVisible(on); });
    connect(statusbar2_, &QAction::toggled, this, [this](bool on) { statusBar1_->setVisible(on); });
}

void TNivor::BuildToolbar() {
    toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setFloatable(false);
    toolbar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    toolbar_->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, toolbar_);

    const QLocale locale = QLocale::system();
    gDate_ = new QDateEdit(toolbar_);
    gDate_->setObjectName(QStringLiteral("GDate"));
    gDate_->setDisplayFormat(PickerDateFormat(locale));
    gDate_->setCalendarPopup(true);
    gDate_->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    gDate_->setMinimumWidth(std::max(110, gDate_->sizeHint().width()));
    toolbar_->addWidget(gDate_);

    time_ = new QTimeEdit(toolbar_);
    time_->setObjectName(QStringLiteral("Time"));
    time_->setDisplayFormat(PickerTimeFormat(locale));
    time_->setMinimumWidth(std::max(110, time_->sizeHint().width()));
    toolbar_->addWidget(time_);

    struct ToolbarButtonEntry {
        const char* name;
        const char* icon;
        const char* hint;
        void (TNivor::*handler)();
    };
    static const ToolbarButtonEntry kButtons[] = {
        {"CalcButton", "calculator", "Calculate using displayed information",
         &TNivor::Button1Click},
        {"NowButton", "calendar", "Set Date/Time to \"Now\" and Calculate", &TNivor::Button2Click},
        {"ClipButton", "notepad", "Copy Thelemic Date to clipboard", &TNivor::Button4Click},
        {"AstroButton", "planet", "View Astrolog program output", &TNivor::Button3Click},
        {"HoursButton", "clock", "View Planetary Hours", &TNivor::Button7Click},
        {"ToolbarButton971", "tools", "Options", &TNivor::FormattingOptions1Click},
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

    connect(gDate_, &QDateEdit::dateChanged, this, &TNivor::GDateChange);
    connect(time_, &QTimeEdit::timeChanged, this, &TNivor::GDateChange);
}

void TNivor::BuildClientArea() {
    panel2_ = new QFrame(this);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel2_);
    layout->setContentsMargins(0, 0, 0, 0);

    tDate_ = new QTextEdit(panel2_);
    tDate_->setObjectName(QStringLiteral("TDate"));
    tDate_->setReadOnly(true);
    // Only the program writes the field, a whole text at a time: no undo
    // history, which would otherwise grow with every calculation.
    tDate_->setUndoRedoEnabled(false);
    tDate_->setAcceptRichText(false);
    tDate_->setFrameStyle(QFrame::NoFrame);
    tDate_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    tDate_->setToolTip(QStringLiteral("Thelemic date"));
    tDate_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tDate_);
    setCentralWidget(panel2_);

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* copy2 = popupMenu1_->addAction(QStringLiteral("Copy"));
    copy2->setObjectName(QStringLiteral("Copy2"));
    QAction* selectall2 = popupMenu1_->addAction(QStringLiteral("Select all"));
    selectall2->setObjectName(QStringLiteral("Selectall2"));
    Bind(copy2, &QAction::triggered, &TNivor::Copy2Click);
    Bind(selectall2, &QAction::triggered, &TNivor::Selectall2Click);
    connect(tDate_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popupMenu1_->popup(tDate_->viewport()->mapToGlobal(pos));
    });

    statusBar1_ = new QStatusBar(this);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar1_->setFont(ArialPixels(13));
    statusText_ = new QLabel(statusBar1_);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusBar1_->addWidget(statusText_, 1);
    setStatusBar(statusBar1_);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    Bind(timer1_, &QTimer::timeout, &TNivor::Timer1Timer);
}

// The creation step: bars, size and position from the settings file, the
// pickers on the current date and time, DateOrderSwitch from the locale.
void TNivor::FormCreate() {
    const TMainWindowSettings stored = settings_.LoadMainWindowSettings();
    toolBars1_->setChecked(stored.ShowToolBar);
    statusbar2_->setChecked(stored.ShowStatusBar);
    resize(stored.ClientWidth, stored.ClientHeight + MenuBarHeight());
    move(stored.Left, stored.Top);
    toolbar_->setVisible(stored.ShowToolBar);
    statusBar1_->setVisible(stored.ShowStatusBar);

    // The result field stays empty until the first calculation, so the pickers
    // are set without their change handler.
    const QDateTime now = clock_();
    const QSignalBlocker blockDate(gDate_);
    const QSignalBlocker blockTime(time_);
    gDate_->setDate(now.date());
    time_->setTime(now.time());

    dateOrderSwitch_ = DateOrderSwitchFor(format_);
    timer1_->start();
}

// The secondary windows, in start-up order after the main window: the engine
// output window, the About box, the planetary hours window, the Options window
// (which loads the option values) and the chart window. The output, hours and
// chart windows are made here by their own subsystems.
void TNivor::CreateSecondaryWindows() {
    adata_ = new TAData(this);
    aboutBox_ = new TAboutBox(this);
    phours_ = new TPhours(this);
    fOptions_ = new TfOptions(*this);
    fWheel_ = new TfWheel(this);
}

int TNivor::MenuBarHeight() const {
    // The client area of the stored settings excludes the menu bar, as it does
    // where the menu bar is part of the window frame.
    return menuBar()->sizeHint().height();
}

TMainWindowSettings TNivor::CurrentWindowSettings() const {
    TMainWindowSettings current;
    current.ShowToolBar = toolBars1_->isChecked();
    current.ShowStatusBar = statusbar2_->isChecked();
    current.ClientHeight = height() - MenuBarHeight();
    current.ClientWidth = width();
    current.Top = y();
    current.Left = x();
    return current;
}

bool TNivor::RunCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        Messages().ShowError(error.what());
    } catch (...) {
        Messages().ShowError("Unexpected error");
    }
    return false;
}

void TNivor::Calculate() {
    ShowText(QString::fromLatin1(kPleaseWait));
    HidePlanetaryHours();
    // The engine runs block the event loop: paint the window now, so that the
    // waiting text shows and nothing a closed menu covered stays unpainted.
    repaint();

    AstrologBridge bridge(options_, dateOrderSwitch_, Messages());
    const JobRunner runJob = [&bridge](TAstrologJob job, const TChartMoment& moment,
                                       const std::string& outputName) {
        bridge.RunAstrologJob(job, moment, outputName);
    };
    const CalculationResult result = CalculateThelemicDate(
        ToDateTime(gDate_->date()), ToDateTime(time_->time()), options_, format_, runJob, state_);
    ShowResult(result);
    RefreshOutputWindow();
}

void TNivor::ShowResult(const CalculationResult& result) {
    QStringList lines;
    for (const std::string& line : result.Lines) {
        lines.append(FromWin1252(line));
    }
    ShowText(lines.join(QLatin1Char('\n')));
    SetApplicationTitle(FromWin1252(result.Civil));
    setWindowTitle(ApplicationTitle());
}

// Replaces the whole text of the result field and puts the caret at its start
// (scrolled into view), as setPlainText would. One edit of the document lays
// the field out once; setPlainText also lays out the emptied document on the
// way, rebuilds its frames and formats, and is among the dearest steps of a
// batch record.
void TNivor::ShowText(const QString& text) {
    QTextCursor all(tDate_->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    tDate_->moveCursor(QTextCursor::Start);
}

// Every Calculate hides the planetary hours window (made by the hours
// subsystem); it keeps its contents until the next planetary hours command.
void TNivor::HidePlanetaryHours() {
    phours_->hide();
}

// The engine output window (made by the views subsystem) is refilled after a
// Calculate when it is showing: Button3Click when AData is visible.
void TNivor::RefreshOutputWindow() {
    if (adata_->isVisible()) {
        Button3Click();
    }
}

void TNivor::Button1Click() {
    Calculate();
}

void TNivor::Button2Click() {
    const QDateTime now = clock_(); // one reading for both pickers
    gDate_->setDate(now.date());
    time_->setTime(now.time());
    Calculate();
}

// The engine output window: filled by the views subsystem.
void TNivor::Button3Click() {
    ShowAstrologOutput(*adata_, *fWheel_, options_);
}

void TNivor::Button4Click() {
    QGuiApplication::clipboard()->setText(tDate_->toPlainText());
}

// The planetary hours command (the hours subsystem): Calculate, then the
// planetary hours window.
void TNivor::Button7Click() {
    RunPlanetaryHours(*this);
}

// The batch command from the File menu: asks for the two file names and
// converts; cancelling either dialog does nothing.
void TNivor::Batch1Click() {
    QString input;
    QString output;
    if (AskBatchFileNames(this, input, output)) {
        RunBatch(QFile::encodeName(input).toStdString(), QFile::encodeName(output).toStdString());
    }
}

void TNivor::RunBatch(const std::string& inputPath, const std::string& outputPath) {
    RunBatchOnWindow(*this, inputPath, outputPath);
}

void TNivor::Exit1Click() {
    close();
}

void TNivor::ToolBars1Click() {
    toolBars1_->toggle();
}

void TNivor::Statusbar2Click() {
    statusbar2_->toggle();
}

void TNivor::Options1Click() {
    ShowOptionsWindow();
}

void TNivor::FormattingOptions1Click() {
    ShowOptionsWindow();
}

void TNivor::ShowOptionsWindow() {
    fOptions_->show();
    fOptions_->raise();
    fOptions_->activateWindow();
}

void TNivor::About1Click() {
    aboutBox_->setWindowModality(Qt::ApplicationModal);
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void TNivor::GDateChange() {
    ShowText(QString::fromLatin1(kClickCalculate));
}

void TNivor::Timer1Timer() {
    const QDateTime now = clock_();
    const QTime time = now.time();
    // Whole seconds: the time is left out exactly when it is 00:00:00.
    const DateTime value =
        ToDateTime(now.date()) + ToDateTime(QTime(time.hour(), time.minute(), time.second()));
    statusText_->setText(QStringLiteral("Current Date/Time ") +
                         FromWin1252(FormatDateTime("c", value, format_)));
}

void TNivor::Copy2Click() {
    tDate_->copy();
}

void TNivor::Selectall2Click() {
    tDate_->selectAll();
}

// A batch start without a display runs on Qt's offscreen platform, where no
// window can be seen. Shown there, the window would still be laid out at every
// change, and each batch record changes the result field twice: that was the
// largest single cost of the front end per record. So there the window stays
// hidden and only its show step runs; its values (pickers, result field,
// caption, saved settings) are the same as when shown.
void TNivor::StartHidden() {
    ScheduleFormShow();
}

void TNivor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ScheduleFormShow();
}

// The show step runs once, from the event loop: after the window is on the
// screen, so that "- Please wait -" shows.
void TNivor::ScheduleFormShow() {
    if (!shownBefore_) {
        shownBefore_ = true;
        QTimer::singleShot(0, this, &TNivor::FormShow);
    }
}

// The show step, once: the command-line batch when there are exactly two
// arguments, then in every case one Calculate.
void TNivor::FormShow() {
    if (!StartupBatch()) {
        return;
    }
    RunCommand([this] { Calculate(); });
}

void TNivor::SetCommandLine(const QStringList& arguments) {
    arguments_ = arguments;
}

// Returns false when the start-up Calculate is to be skipped: the batch failed,
// or the window could not be closed after it.
bool TNivor::StartupBatch() {
    if (arguments_.size() != 2) {
        return true;
    }
    const std::string input = QFile::encodeName(arguments_.at(0)).toStdString();
    const std::string output = QFile::encodeName(arguments_.at(1)).toStdString();
    if (!RunCommand([&] { RunBatch(input, output); }) || !close()) {
        HeadlessBatchStart::BatchFailed();
        return false;
    }
    return true;
}

void TNivor::closeEvent(QCloseEvent* event) {
    const TMainWindowSettings current = CurrentWindowSettings();
    if (!RunCommand([&] { settings_.SaveMainWindowSettings(current); })) {
        event->ignore(); // the settings were not saved: the program goes on
        return;
    }
    event->accept();
    emit Closed();
}

QMenu* TNivor::createPopupMenu() {
    // No toolbar menu of Qt's own: View > ToolBars alone shows and hides it.
    return nullptr;
}

} // namespace nivor
