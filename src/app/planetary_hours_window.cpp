#include "app/planetary_hours_window.h"

#include "qt/qt_datetime.h"
#include "qt/win1252.h"
#include "qt/window_keys.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nivor {

namespace {

constexpr int kSplitterWidth = 3;
constexpr int kHourInForceInterval = 1000; // milliseconds between looks at the clock

// The widest lines the two lists show, and the number of lines of the longer.
const char* const kWidestSunMoonLine = "Moon Zenith 12:00 AM";
const char* const kWidestHoursLine = "12:00 AM Mercury";
constexpr int kListLines = 27;

// The desktop's fixed-pitch font for the lists, so that the labels of the Sun
// and Moon list line up their times.
QFont FixedPitchFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

DateTime MomentOf(const QDateTime& moment) {
    return CombineDateTime(ToDateTime(moment.date()), ToDateTime(moment.time()));
}

QPlainTextEdit* NewList(const QString& name, QWidget* parent) {
    auto* list = new QPlainTextEdit(name, parent);
    list->setObjectName(name);
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts << FromWin1252(line);
    return texts.join(QLatin1Char('\n'));
}

} // namespace

PlanetaryHoursWindow::PlanetaryHoursWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("planetaryHoursWindow"));
    setWindowTitle(QStringLiteral("Planetary Hours"));
    CloseOnEscape(this);
    clock_ = [] { return QDateTime::currentDateTime(); };
    hourTimer_ = new QTimer(this);
    hourTimer_->setInterval(kHourInForceInterval);
    connect(hourTimer_, &QTimer::timeout, this, &PlanetaryHoursWindow::ShowHourInForce);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("panel"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setLineWidth(2);

    splitter_ = new QSplitter(Qt::Horizontal, panel_);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);
    sunMoonList_ = NewList(QStringLiteral("SunMoonList"), splitter_);
    hoursList_ = NewList(QStringLiteral("HoursList"), splitter_);
    sunMoonList_->setFont(FixedPitchFont());
    hoursList_->setFont(FixedPitchFont());
    splitter_->addWidget(sunMoonList_);
    splitter_->addWidget(hoursList_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    auto* panelLayout = new QHBoxLayout(panel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(splitter_);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    statusText_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusText_, 1);
    hourInForceText_ = new QLabel(statusBar_);
    hourInForceText_->setObjectName(QStringLiteral("hourInForce"));
    statusBar_->addWidget(hourInForceText_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_, 1);
    layout->addWidget(statusBar_);
    SizeToContents();
}

// The lists as wide as their widest lines and as tall as the hours list, in
// the present fonts, with room for the frames and scroll bars.
void PlanetaryHoursWindow::SizeToContents() {
    const QFontMetrics metrics(sunMoonList_->font());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int chrome = 2 * sunMoonList_->frameWidth() +
                       2 * static_cast<int>(sunMoonList_->document()->documentMargin()) +
                       scrollBar + metrics.averageCharWidth();
    const int sunMoonWidth =
        metrics.horizontalAdvance(QString::fromLatin1(kWidestSunMoonLine)) + chrome;
    const int hoursWidth = metrics.horizontalAdvance(QString::fromLatin1(kWidestHoursLine)) +
                           chrome + 2 * metrics.averageCharWidth();
    const int listHeight = kListLines * metrics.lineSpacing() + chrome;
    const int panelMargins = 2 * (panel_->frameWidth() + 2);
    splitter_->setSizes({sunMoonWidth, hoursWidth});
    const int statusWidth = statusBar_->sizeHint().width();
    resize(std::max(sunMoonWidth + kSplitterWidth + hoursWidth + panelMargins, statusWidth),
           listHeight + panelMargins + statusBar_->sizeHint().height());
}

QString PlanetaryHoursWindow::StatusText() const {
    return statusText_->text();
}

QString PlanetaryHoursWindow::HourInForceText() const {
    return hourInForceText_->text();
}

void PlanetaryHoursWindow::ShowHourInForce() {
    const std::optional<HourInForce> hour =
        day_ ? FindHourInForce(*day_, MomentOf(clock_())) : std::nullopt;
    hourInForceText_->setText(hour ? FromWin1252(nivor::HourInForceText(*hour, format_))
                                   : QString());
    MarkLine(hour ? HoursListLineOf(*hour) : std::nullopt);
}

// The marked line is bold in the highlight colour; the others plain.
void PlanetaryHoursWindow::MarkLine(std::optional<int> line) {
    if (line == markedLine_)
        return;
    const auto format = [this](int number, const QTextCharFormat& charFormat) {
        const QTextBlock block = hoursList_->document()->findBlockByNumber(number);
        if (!block.isValid())
            return;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.setCharFormat(charFormat);
    };
    if (markedLine_)
        format(*markedLine_, QTextCharFormat());
    if (line) {
        QTextCharFormat marked;
        marked.setFontWeight(QFont::Bold);
        marked.setForeground(palette().brush(QPalette::Highlight));
        format(*line, marked);
    }
    markedLine_ = line;
}

void PlanetaryHoursWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowHourInForce();
    hourTimer_->start();
}

void PlanetaryHoursWindow::hideEvent(QHideEvent* event) {
    hourTimer_->stop();
    QWidget::hideEvent(event);
}

void PlanetaryHoursWindow::ShowPlanetaryHours(const PlanetaryHoursInput& input,
                                              const QString& mainCaption) {
    const std::optional<PlanetaryHoursTable> table = hours_.Run(input);
    if (!table)
        return;

    sunMoonList_->setPlainText(JoinLines(table->SunMoonLines));
    hoursGrid_ = table->Grid;
    hoursList_->setPlainText(JoinLines(table->HoursLines));
    markedLine_.reset(); // the new text has no mark
    day_ = table->Day;
    format_ = input.locale.format;
    statusText_->setText(FromWin1252(table->StatusText));
    setWindowTitle(QStringLiteral("Planetary Hours ") + mainCaption);

    show();
    ShowHourInForce();
    PlaceFirstTime();
    raise();
    activateWindow();
}

// Centred on the screen the first time it is shown (once shown, its frame is
// known), but never above or left of the screen's top left corner.
void PlanetaryHoursWindow::PlaceFirstTime() {
    if (placed_)
        return;
    placed_ = true;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - frame.height()) / 2);
    move(left, top);
    KeepOnScreen(this);
}

} // namespace nivor
