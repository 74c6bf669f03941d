#include "hours/planetary_hours_window.h"

#include "widgets/win1252.h"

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
#include <QVBoxLayout>

#include <algorithm>

namespace nivor {

namespace {

constexpr int kWindowWidth = 612;
constexpr int kWindowHeight = 645;
constexpr int kSunMoonListWidth = 174;
constexpr int kSplitterWidth = 3;
constexpr int kStatusBarHeight = 20;
constexpr int kFontPixelHeight = 11;

// The one font of the window: fixed pitch, so that the labels of the Sun and
// Moon list line up their times.
QFont FixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(kFontPixelHeight);
    return font;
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
    setFont(FixedPitchFont());
    resize(kWindowWidth, kWindowHeight);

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
    splitter_->addWidget(sunMoonList_);
    splitter_->addWidget(hoursList_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kSunMoonListWidth, kWindowWidth - kSunMoonListWidth});

    auto* panelLayout = new QHBoxLayout(panel_);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(splitter_);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setFixedHeight(kStatusBarHeight);
    statusBar_->setSizeGripEnabled(false);
    statusText_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusText_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_, 1);
    layout->addWidget(statusBar_);
}

QString PlanetaryHoursWindow::StatusText() const {
    return statusText_->text();
}

void PlanetaryHoursWindow::ShowPlanetaryHours(const PlanetaryHoursInput& input,
                                              const QString& mainCaption) {
    const std::optional<PlanetaryHoursTable> table = hours_.Run(input);
    if (!table)
        return;

    sunMoonList_->setPlainText(JoinLines(table->SunMoonLines));
    hoursGrid_ = table->Grid;
    hoursList_->setPlainText(JoinLines(table->HoursLines));
    statusText_->setText(FromWin1252(table->StatusText));
    setWindowTitle(QStringLiteral("Planetary Hours ") + mainCaption);

    show();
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
    const QRect area = screen->geometry();
    const QRect frame = frameGeometry();
    const int left = area.left() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - frame.height()) / 2);
    move(left, top);
}

} // namespace nivor
