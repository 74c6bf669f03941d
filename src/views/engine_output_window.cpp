#include "views/engine_output_window.h"

#include "metafile/metafile_text.h"
#include "views/window_keys.h"

#include <QFontDatabase>
#include <QFrame>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace nivor {

namespace {

// The listing area shows this many columns and lines of the fixed-pitch
// font at first.
constexpr int kColumns = 80;
constexpr int kLines = 28;

} // namespace

EngineOutputWindow::EngineOutputWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), panel_(new QFrame(this)),
      listingText_(new QPlainTextEdit(panel_)), statusBar_(new QStatusBar(this)) {
    setObjectName("engineOutputWindow");
    setWindowTitle("Astrolog Output");
    CloseOnEscape(this);

    panel_->setObjectName("panel");
    panel_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(listingText_);

    listingText_->setObjectName("listingText");
    listingText_->setReadOnly(true);
    listingText_->setFrameStyle(QFrame::NoFrame);
    listingText_->setFocusPolicy(Qt::ClickFocus); // not reached with Tab
    listingText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    listingText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listingText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listingText_->setUndoRedoEnabled(false);
    listingText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    statusBar_->setObjectName("statusBar");
    statusBar_->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_, 1);
    layout->addWidget(statusBar_);

    const QFontMetrics metrics(listingText_->font());
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int chrome = 2 * (panel_->frameWidth() + 1) +
                       2 * static_cast<int>(listingText_->document()->documentMargin()) + scrollBar;
    resize(kColumns * metrics.horizontalAdvance(QLatin1Char('0')) + chrome,
           kLines * metrics.lineSpacing() + chrome + statusBar_->sizeHint().height());
}

void EngineOutputWindow::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    std::u16string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            text.push_back(u'\n');
        }
        text += Win1252ToUtf16(lines_[i]);
    }
    listingText_->setPlainText(QString::fromStdU16String(text));
}

void EngineOutputWindow::showEvent(QShowEvent* event) {
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        // Beside the window it belongs to (the main window), not over it.
        PlaceBeside(this, parentWidget());
    }
    QWidget::showEvent(event);
}

} // namespace nivor
