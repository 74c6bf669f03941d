#include "views/chart_window.h"

#include "views/metafile_image.h"
#include "views/window_keys.h"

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
    CloseOnEscape(this);
    chartImage_->setObjectName("chartImage");
    resize(kOuterSize - kFrameAllowance);
    PlacePicture();
    move(kFirstPlace);
    connect(chartImage_, &MetafileImage::PictureChanged, this, &ChartWindow::PlacePicture);
}

void ChartWindow::FitPictureAndKeepOnScreen() {
    PlacePicture();
    KeepOnScreen(this);
}

// The largest rectangle of the picture's proportions that fits the window,
// centred; the whole window without a picture.
void ChartWindow::PlacePicture() {
    const double aspect = chartImage_->AspectRatio();
    if (aspect <= 0) {
        chartImage_->setGeometry(rect());
        return;
    }
    QSize size(width(), static_cast<int>(width() / aspect + 0.5));
    if (size.height() > height())
        size = QSize(static_cast<int>(height() * aspect + 0.5), height());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(rect().center());
    chartImage_->setGeometry(place);
}

void ChartWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        FitPictureAndKeepOnScreen();
    }
    QWidget::showEvent(event);
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePicture();
}

} // namespace nivor
