#include "views/gwheel.h"

#include "views/metafile_image.h"

#include <QResizeEvent>
#include <QShowEvent>

namespace nivor {

namespace {

// Outer size of the window; the frame a window manager adds is taken as a
// thin border and a title bar.
constexpr QSize kOuterSize(622, 496);
constexpr QSize kFrameAllowance(8, 27);
constexpr QPoint kFirstPlace(200, 114);

} // namespace

TfWheel::TfWheel(QWidget* parent) : QWidget(parent, Qt::Window), image1_(new MetafileImage(this)) {
    setObjectName("fWheel");
    setWindowTitle("Chart");
    image1_->setObjectName("Image1");
    resize(kOuterSize - kFrameAllowance);
    image1_->setGeometry(rect());
    move(kFirstPlace);
}

void TfWheel::FormShow() {
    // Image1 fills the window, so this keeps the size the user gave it.
    resize(width(), image1_->height());
    resize(image1_->width(), height());
}

void TfWheel::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
    }
    QWidget::showEvent(event);
}

void TfWheel::resizeEvent(QResizeEvent* event) {
    image1_->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

} // namespace nivor
