/*
 * Shows a metafile picture in a widget by drawing it into an image sized to the widget's device
 * pixels and copying that image on every paint. SetPicture and resizeEvent drop that image, so
 * paintEvent draws the picture anew only after the picture or the size changes.
 */
#include "views/metafile_image.h"

#include "views/metafile_painter.h"

#include <QPainter>

namespace nivor {

MetafileImage::MetafileImage(QWidget* parent) : QWidget(parent) {
    // Set as opaque because each paint covers the widget with the cached image, which Render fills
    // white before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MetafileImage::SetPicture(Metafile picture) {
    picture_ = std::make_unique<const Metafile>(std::move(picture));
    fills_ = std::make_unique<const MetafileFills>(*picture_);
    cache_ = QImage();
    update();
    emit PictureChanged();
}

double MetafileImage::AspectRatio() const {
    if (!picture_)
        return 0;
    const MfRect& frame = picture_->frame;
    if (frame.Width() > 0 && frame.Height() > 0)
        return frame.Width() / frame.Height();
    if (picture_->widthPixels > 0 && picture_->heightPixels > 0)
        return double(picture_->widthPixels) / picture_->heightPixels;
    return 0;
}

QImage MetafileImage::Render(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (picture_ && !size.isEmpty()) {
        QPainter painter(&image);
        PaintMetafile(painter, *picture_, *fills_, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

void MetafileImage::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Example: a 300x200 widget at ratio 1.5 renders a 450x300 image, which setDevicePixelRatio
    // then draws back at 300x200 logical size.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (cache_.size() != pixels) {
        cache_ = Render(pixels);
        cache_.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), cache_);
}

void MetafileImage::resizeEvent(QResizeEvent*) {
    cache_ = QImage();
}

} // namespace nivor
