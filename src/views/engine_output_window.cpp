#include "views/engine_output_window.h"

#include "views/metafile_text.h"

#include <QFontDatabase>
#include <QFrame>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace nivor {

namespace {

// Outer size of the window; the frame a window manager adds is taken as a
// thin border and a title bar.
constexpr QSize kOuterSize(590, 414);
constexpr QSize kFrameAllowance(8, 27);

} // namespace

EngineOutputWindow::EngineOutputWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), panel_(new QFrame(this)),
      listingText_(new QPlainTextEdit(panel_)), statusBar_(new QStatusBar(this)) {
    setObjectName("engineOutputWindow");
    setWindowTitle("Astrolog Output");
    resize(kOuterSize - kFrameAllowance);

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
    QFont courier("Courier New");
    courier.setPointSize(8);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    if (!QFontDatabase::hasFamily(courier.family())) {
        courier.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    listingText_->setFont(courier);

    statusBar_->setObjectName("statusBar");
    statusBar_->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_, 1);
    layout->addWidget(statusBar_);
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
            QRect frame(QPoint(0, 0), kOuterSize);
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

} // namespace nivor
