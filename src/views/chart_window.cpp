#include "views/chart_window.h"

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

ChartWindow::ChartWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), chartImage_(new MetafileImage(this)) {
    setObjectName("chartWindow");
    setWindowTitle("Chart");
    chartImage_->setObjectName("chartImage");
    resize(kOuterSize - kFrameAllowance);
    chartImage_->setGeometry(rect());
    move(kFirstPlace);
}

void ChartWindow::FormShow() {
    // The image fills the window, so this keeps the size the user gave it.
    resize(width(), chartImage_->height());
    resize(chartImage_->width(), height());
}

void ChartWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FormShow();
    }
    QWidget::showEvent(event);
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
    chartImage_->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

} // namespace nivor
