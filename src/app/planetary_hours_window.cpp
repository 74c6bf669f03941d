/*
 * Builds and drives a window with a heading, a splitter holding a fixed-pitch Sun and Moon list
 * beside a read-only hours table, and a status bar. Fill turns an input into a table through
 * MakePlanetaryHours, stores the hours, day and format, and rebuilds every row. FillOrHide wraps
 * Fill so that a false result or an exception hides the window. ShowHourInForce reads the clock,
 * finds the hour in force and moves the row mark through MarkRow, and a one-second timer runs it
 * only between showEvent and hideEvent. markedRow_ is shared by Fill and MarkRow, so Fill must
 * clear it before it rewrites the rows.
 */
#include "app/planetary_hours_window.h"

#include "hours/rulers.h"
#include "platform/date_format.h"
#include "platform/date_text.h"
#include "qt/qt_datetime.h"
#include "qt/win1252.h"
#include "views/window_keys.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace nivor {

namespace {

// Handle width in pixels; SizeToContents also adds it to the window width, so the two stay in
// step.
constexpr int kSplitterWidth = 3;
constexpr int kHourInForceInterval = 1000; // milliseconds between looks at the clock

// The columns of the hours table.
enum Column { kNowColumn, kStartColumn, kEndColumn, kRulerColumn, kPartColumn, kColumnCount };

// The widest line of the Sun and Moon list, and its number of lines.
const char* const kWidestSunMoonLine = "Moon Zenith 12:00 AM";
// Used only to size the list's height, whatever the list actually holds.
constexpr int kSunMoonLines = 9;
// Sets the table's initial row count and its height in SizeToContents; Fill later sets the row
// count to the number of hours instead.
constexpr int kTableRows = 2 * kHoursPerHalf;

// Read with fromUtf8 so that the non-Latin-1 triangle survives; it is also measured to size the
// now column.
const char* const kNowMark = "\u25B6 now";
// Set as the accessible description of every cell in the marked row, and cleared when the mark
// moves.
const char* const kInForceDescription = "the hour in force";

// The desktop's fixed-pitch font for the Sun and Moon list, so that its
// labels line up their times.
QFont FixedPitchFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Converts the date and the time separately and then combines them; the moment's time zone is not
// carried over.
DateTime MomentOf(const QDateTime& moment) {
    return CombineDateTime(ToDateTime(moment.date()), ToDateTime(moment.time()));
}

// Each line is read as Windows-1252 bytes; the lines are joined with '\n' and no trailing newline,
// so an empty vector gives an empty string.
QString JoinLines(const std::vector<std::string>& lines) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts << FromWin1252(line);
    return texts.join(QLatin1Char('\n'));
}

// The hours table: read-only rows; the copy key copies the hours as text.
class HoursTable : public QTableWidget {
public:
    // Creates the table with kTableRows rows and kColumnCount columns before any hours exist.
    HoursTable(std::function<void()> copy, QWidget* parent)
        : QTableWidget(kTableRows, kColumnCount, parent), copy_(std::move(copy)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Caught before the base class sees it, so CopyHours alone decides what text reaches the
        // clipboard.
        if (event->matches(QKeySequence::Copy)) {
            copy_();
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    std::function<void()> copy_;
};

// Enabled and selectable but not editable, so a cell cannot be edited even apart from the table's
// NoEditTriggers.
QTableWidgetItem* NewItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

PlanetaryHoursWindow::PlanetaryHoursWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("planetaryHoursWindow"));
    setWindowTitle(QStringLiteral("Planetary Hours"));
    CloseOnEscape(this);
    // Defaults to local wall-clock time; SetClock replaces it.
    clock_ = [] { return QDateTime::currentDateTime(); };
    // Created stopped; only showEvent starts it.
    hourTimer_ = new QTimer(this);
    hourTimer_->setInterval(kHourInForceInterval);
    connect(hourTimer_, &QTimer::timeout, this, &PlanetaryHoursWindow::ShowHourInForce);

    dayHeading_ = new QLabel(this);
    dayHeading_->setObjectName(QStringLiteral("dayHeading"));
    dayHeading_->setContentsMargins(6, 4, 6, 4);
    dayHeading_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("panel"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setLineWidth(2);

    splitter_ = new QSplitter(Qt::Horizontal, panel_);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);

    // The placeholder text stays until the first Fill replaces it.
    sunMoonList_ = new QPlainTextEdit(QStringLiteral("SunMoonList"), splitter_);
    sunMoonList_->setObjectName(QStringLiteral("SunMoonList"));
    sunMoonList_->setAccessibleName(QStringLiteral("Sun and Moon events"));
    sunMoonList_->setReadOnly(true);
    sunMoonList_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sunMoonList_->setLineWrapMode(QPlainTextEdit::NoWrap);
    sunMoonList_->setFont(FixedPitchFont());

    // The lambda captures this; the table is a child of the window, so it cannot outlive the
    // window.
    hoursList_ = new HoursTable([this] { CopyHours(); }, splitter_);
    hoursList_->setObjectName(QStringLiteral("HoursList"));
    hoursList_->setAccessibleName(QStringLiteral("Planetary hours"));
    hoursList_->setHorizontalHeaderLabels({QString(), QStringLiteral("Start"),
                                           QStringLiteral("End"), QStringLiteral("Ruler"),
                                           QStringLiteral("Day or night")});
    // The now column has an empty header, so this gives it a name for assistive tools.
    hoursList_->horizontalHeaderItem(kNowColumn)
        ->setData(Qt::AccessibleTextRole, QStringLiteral("Hour in force"));
    hoursList_->verticalHeader()->setVisible(false);
    hoursList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hoursList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    hoursList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    hoursList_->setShowGrid(false);
    hoursList_->setAlternatingRowColors(true);
    hoursList_->setWordWrap(false);
    hoursList_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    hoursList_->horizontalHeader()->setStretchLastSection(true);
    // Copy and Select All appear in the table's context menu; WidgetShortcut makes their keys act
    // only while the table has focus.
    auto* copy = new QAction(QStringLiteral("&Copy"), hoursList_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &PlanetaryHoursWindow::CopyHours);
    auto* selectAll = new QAction(QStringLiteral("Select &All"), hoursList_);
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(selectAll, &QAction::triggered, hoursList_, &QTableWidget::selectAll);
    hoursList_->addActions({copy, selectAll});
    hoursList_->setContextMenuPolicy(Qt::ActionsContextMenu);

    splitter_->addWidget(sunMoonList_);
    splitter_->addWidget(hoursList_);
    // When the window is resized only the hours table grows; the list keeps its width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    auto* panelLayout = new QHBoxLayout(panel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(splitter_);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    statusText_ = new QLabel(statusBar_);
    // Stretch 1 lets the status text take the spare room and pushes the hour-in-force label to the
    // right.
    statusBar_->addWidget(statusText_, 1);
    hourInForceText_ = new QLabel(statusBar_);
    hourInForceText_->setObjectName(QStringLiteral("hourInForce"));
    statusBar_->addWidget(hourInForceText_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dayHeading_);
    layout->addWidget(panel_, 1);
    layout->addWidget(statusBar_);
    // Sizes the window once, with the fonts in use at construction.
    SizeToContents();
}

// The Sun and Moon list as wide as its widest line, the table as wide as its
// columns and as tall as its rows, in the present fonts, within the screen.
void PlanetaryHoursWindow::SizeToContents() {
    const QFontMetrics metrics(sunMoonList_->font());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Counts both frames, both document margins, one scroll bar and one spare average character;
    // the same amount is added to the list's height below.
    const int chrome = 2 * sunMoonList_->frameWidth() +
                       2 * static_cast<int>(sunMoonList_->document()->documentMargin()) +
                       scrollBar + metrics.averageCharWidth();
    const int sunMoonWidth =
        metrics.horizontalAdvance(QString::fromLatin1(kWidestSunMoonLine)) + chrome;

    // Columns are fitted to their present contents first, then only widened. For example, if
    // "Mercury" measures 50 px and the average character is 7 px, the ruler column gets at least
    // 71 px.
    hoursList_->resizeColumnsToContents();
    const QFontMetrics tableMetrics(hoursList_->font());
    // Room for the widest texts whatever the table holds now.
    const std::pair<int, const char*> widest[] = {{kNowColumn, kNowMark},
                                                  {kStartColumn, "12:00 AM"},
                                                  {kEndColumn, "12:00 AM"},
                                                  {kRulerColumn, "Mercury"},
                                                  {kPartColumn, "Day or night"}};
    // Starts from both frames and a scroll bar, then adds each column's final width.
    int hoursWidth = 2 * hoursList_->frameWidth() + scrollBar;
    for (const auto& [column, text] : widest) {
        const int width = std::max(hoursList_->columnWidth(column),
                                   tableMetrics.horizontalAdvance(QString::fromUtf8(text)) +
                                       3 * tableMetrics.averageCharWidth());
        hoursList_->setColumnWidth(column, width);
        hoursWidth += width;
    }
    // Each row is at least the header's default section size, or the line spacing plus 4.
    const int rowHeight = std::max(hoursList_->verticalHeader()->defaultSectionSize(),
                                   tableMetrics.lineSpacing() + 4);
    const int hoursHeight = kTableRows * rowHeight +
                            hoursList_->horizontalHeader()->sizeHint().height() +
                            2 * hoursList_->frameWidth();
    const int sunMoonHeight = kSunMoonLines * metrics.lineSpacing() + chrome;
    // The frame plus the layout's 2-pixel margin, on both sides.
    const int panelMargins = 2 * (panel_->frameWidth() + 2);
    splitter_->setSizes({sunMoonWidth, hoursWidth});
    // Never narrower than the status bar wants.
    const int width = std::max(sunMoonWidth + kSplitterWidth + hoursWidth + panelMargins,
                               statusBar_->sizeHint().width());
    const int height = std::max(hoursHeight, sunMoonHeight) + panelMargins +
                       dayHeading_->sizeHint().height() + statusBar_->sizeHint().height();
    QSize size(width, height);
    // Uses the window's own screen, or else the primary one, and keeps the window within 90% of
    // it. For example, an available area of 1920×1040 caps the window at 1728×936. With no screen
    // at all the size is not bounded.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

QString PlanetaryHoursWindow::DayHeading() const {
    return dayHeading_->text();
}

QString PlanetaryHoursWindow::StatusText() const {
    return statusText_->text();
}

QString PlanetaryHoursWindow::HourInForceText() const {
    return hourInForceText_->text();
}

QString PlanetaryHoursWindow::HoursListText() const {
    return JoinLines(HoursListLines(hours_, format_));
}

// The whole table copies as the list's text; some of its rows copy as their
// "start ruler" lines.
void PlanetaryHoursWindow::CopyHours() const {
    // selectedIndexes gives one index per cell; the set reduces them to distinct rows in ascending
    // order.
    std::set<int> rows;
    for (const QModelIndex& index : hoursList_->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    // When nothing is selected or there are no hours, the clipboard is left untouched.
    if (rows.empty() || hours_.empty())
        return;
    QString text;
    // A selection counts as whole when it has as many distinct rows as there are hours; for
    // example, 24 selected rows out of 24 gives the full list text with its headings.
    if (rows.size() == hours_.size()) {
        text = HoursListText();
    } else {
        QStringList lines;
        for (const int row : rows) {
            // Rows beyond the stored hours are skipped.
            if (row >= 0 && static_cast<std::size_t>(row) < hours_.size()) {
                const PlanetaryHour& hour = hours_[static_cast<std::size_t>(row)];
                lines << FromWin1252(ShortTimeText(hour.Start, format_) + " " +
                                     RulerName(hour.Ruler));
            }
        }
        text = lines.join(QLatin1Char('\n'));
    }
    QGuiApplication::clipboard()->setText(text);
}

void PlanetaryHoursWindow::ShowHourInForce() {
    // Before the first Fill there is no day_, so there is no hour in force and the clock is not
    // read.
    const std::optional<HourInForce> hour =
        day_ ? FindHourInForce(*day_, hours_, MomentOf(clock_())) : std::nullopt;
    const QString text = hour ? FromWin1252(nivor::HourInForceText(*hour, format_)) : QString();
    // The label and description are only written when the text changes, so the once-a-second tick
    // leaves them alone otherwise.
    if (hourInForceText_->text() != text) {
        hourInForceText_->setText(text);
        hoursList_->setAccessibleDescription(text);
    }
    // With no hour in force the mark is removed.
    const std::optional<std::size_t> index = hour ? HourIndexOf(*hour) : std::nullopt;
    MarkRow(index ? std::optional<int>(static_cast<int>(*index)) : std::nullopt);
}

// The marked row says "now" in its first cell, is bold in the highlight
// colour and describes itself as the hour in force; the others are plain.
void PlanetaryHoursWindow::MarkRow(std::optional<int> row) {
    // When the row is unchanged nothing is redone, so the table is not scrolled back to the mark
    // every second.
    if (row == markedRow_)
        return;
    // Ignores row numbers outside the table and skips cells that have no item.
    const auto format = [this](int number, bool marked) {
        if (number < 0 || number >= hoursList_->rowCount())
            return;
        for (int column = 0; column < kColumnCount; ++column) {
            QTableWidgetItem* item = hoursList_->item(number, column);
            if (item == nullptr)
                continue;
            QFont font = item->font();
            font.setBold(marked);
            item->setFont(font);
            // The highlight brush is taken from the window's palette at the moment of marking; an
            // unmarked cell gets the default brush.
            item->setForeground(marked ? palette().brush(QPalette::Highlight) : QBrush());
            item->setData(Qt::AccessibleDescriptionRole,
                          marked ? QString::fromLatin1(kInForceDescription) : QVariant());
            if (column == kNowColumn)
                item->setText(marked ? QString::fromUtf8(kNowMark) : QString());
        }
    };
    // The previous row is unmarked first, then the new one is marked and scrolled into view.
    if (markedRow_)
        format(*markedRow_, false);
    if (row) {
        format(*row, true);
        if (QTableWidgetItem* item = hoursList_->item(*row, kNowColumn))
            hoursList_->scrollToItem(item);
    }
    markedRow_ = row;
}

// Marks the hour at once, so the mark is right before the timer's first tick.
void PlanetaryHoursWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowHourInForce();
    hourTimer_->start();
}

void PlanetaryHoursWindow::hideEvent(QHideEvent* event) {
    // Stopped so the clock is not read while the window is hidden.
    hourTimer_->stop();
    QWidget::hideEvent(event);
}

bool PlanetaryHoursWindow::Fill(const PlanetaryHoursInput& input, const QString& mainCaption) {
    // On failure, returns before any stored state or widget is touched.
    const std::optional<PlanetaryHoursTable> table = MakePlanetaryHours(input);
    if (!table)
        return false;

    format_ = input.locale.format;
    hours_ = table->Hours;
    day_ = table->Day;
    dayHeading_->setText(FromWin1252(HoursDayHeading(table->DayDate, format_)));
    sunMoonList_->setPlainText(JoinLines(table->SunMoonLines));
    // Without this, a new hour in force at the same row index would hit MarkRow's early return and
    // stay unmarked.
    markedRow_.reset(); // the new rows have no mark
    hoursList_->clearSelection();
    // The row count follows the hours, not kTableRows.
    hoursList_->setRowCount(static_cast<int>(hours_.size()));
    for (std::size_t i = 0; i < hours_.size(); ++i) {
        const PlanetaryHour& hour = hours_[i];
        const int row = static_cast<int>(i);
        // setItem takes ownership of the new items and deletes the ones they replace.
        hoursList_->setItem(row, kNowColumn, NewItem(QString()));
        hoursList_->setItem(row, kStartColumn,
                            NewItem(FromWin1252(ShortTimeText(hour.Start, format_))));
        hoursList_->setItem(row, kEndColumn,
                            NewItem(FromWin1252(ShortTimeText(hour.End, format_))));
        hoursList_->setItem(row, kRulerColumn, NewItem(FromWin1252(RulerName(hour.Ruler))));
        hoursList_->setItem(row, kPartColumn,
                            NewItem(hour.Night ? QStringLiteral("Night") : QStringLiteral("Day")));
    }
    statusText_->setText(FromWin1252(table->StatusText));
    setWindowTitle(QStringLiteral("Planetary Hours ") + mainCaption);
    // Marks the hour in force for the new hours straight away, without waiting for the timer.
    ShowHourInForce();
    return true;
}

void PlanetaryHoursWindow::ShowPlanetaryHours(const PlanetaryHoursInput& input,
                                              const QString& mainCaption) {
    // The window is only shown and brought forward when Fill succeeds.
    if (!FillOrHide(input, mainCaption))
        return;
    show();
    PlaceFirstTime();
    // Raising and activating bring the window to the front even if it was already open.
    raise();
    activateWindow();
}

void PlanetaryHoursWindow::RefreshPlanetaryHours(const PlanetaryHoursInput& input,
                                                 const QString& mainCaption) {
    // The result is ignored: a failure hides the window, but success never shows it.
    FillOrHide(input, mainCaption);
}

// Hidden rather than left showing another day's hours when the command ends
// with a message or an error.
bool PlanetaryHoursWindow::FillOrHide(const PlanetaryHoursInput& input,
                                      const QString& mainCaption) {
    // On an exception the window is hidden and the exception passed on; a false result hides it
    // too.
    try {
        if (Fill(input, mainCaption))
            return true;
    } catch (...) {
        hide();
        throw;
    }
    hide();
    return false;
}

// Centred on the screen the first time it is shown (once shown, its frame is
// known), but never above or left of the screen's top left corner.
void PlanetaryHoursWindow::PlaceFirstTime() {
    if (placed_)
        return;
    // Set before the screen check, so with no screen the window is never centred later either.
    placed_ = true;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // For example, an area 1920 wide at x 0 with a 1000-wide frame gives a left edge of 460; a
    // frame wider than the area stays at the area's left edge.
    const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - frame.height()) / 2);
    move(left, top);
    // Runs after the move so the final position is still checked against the screen.
    KeepOnScreen(this);
}

} // namespace nivor
