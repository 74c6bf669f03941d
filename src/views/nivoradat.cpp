/*
 * Builds a top-level text window with a sunken frame that holds a read-only, unwrapped,
 * fixed-pitch text view, above a status bar with a size grip. SetLines keeps the given lines,
 * converts each from Windows-1252 to UTF-16 and shows them joined by newlines. The first show that
 * the program itself causes centres the window's outer size on the available area of its screen.
 */
#include "views/nivoradat.h"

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

TAData::TAData(QWidget* parent)
    : QWidget(parent, Qt::Window), panel1_(new QFrame(this)), memo1_(new QPlainTextEdit(panel1_)),
      statusBar1_(new QStatusBar(this)) {
    setObjectName("AData");
    setWindowTitle("Astrolog Output");
    // The client size is the outer size less the frame allowance, so 590x414 outside gives 582x387
    // inside.
    resize(kOuterSize - kFrameAllowance);

    panel1_->setObjectName("Panel1");
    panel1_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel1_);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(memo1_);

    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setFrameStyle(QFrame::NoFrame);
    memo1_->setFocusPolicy(Qt::ClickFocus); // not reached with Tab
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setUndoRedoEnabled(false);
    QFont courier("Courier New");
    courier.setPointSize(8);
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    // When the named family is not installed, the system's fixed-pitch font is used so that
    // columns still line up.
    if (!QFontDatabase::hasFamily(courier.family())) {
        courier.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    memo1_->setFont(courier);

    statusBar1_->setObjectName("StatusBar1");
    statusBar1_->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel1_, 1);
    layout->addWidget(statusBar1_);
}

// The lines are stored before conversion; the view gets one newline between lines and none after
// the last.
void TAData::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    std::u16string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) {
            text.push_back(u'\n');
        }
        text += Win1252ToUtf16(lines_[i]);
    }
    memo1_->setPlainText(QString::fromStdU16String(text));
}

void TAData::showEvent(QShowEvent* event) {
    // placed_ makes the centring happen only once, so a window the user has moved keeps its place
    // when shown again; shows that come from the window system are skipped.
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        if (QScreen* screen = this->screen()) {
            // The rectangle has the outer size, so the window together with its frame, not just
            // its client area, is centred.
            QRect frame(QPoint(0, 0), kOuterSize);
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

} // namespace nivor
