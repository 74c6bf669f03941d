#pragma once

#include "metafile/metafile.h"
#include "views/metafile_painter.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace nivor {

// A picture control for a metafile: draws its picture stretched to its own
// size in both directions, on white. The drawing is kept and made anew only
// when the size or the picture changes; the picture's flood fills are worked
// out once, when it is set.
class MetafileImage : public QWidget {
    Q_OBJECT

public:
    explicit MetafileImage(QWidget* parent = nullptr);

    void SetPicture(Metafile picture);
    bool HasPicture() const { return picture_ != nullptr; }
    const Metafile* Picture() const { return picture_.get(); }

    // The picture drawn stretched to `size` on white (white only without one).
    QImage Render(QSize size) const;

    // The picture's width over its height (its frame's, else its natural
    // size's); 0 without a picture or with an empty one.
    double AspectRatio() const;

signals:
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<const Metafile> picture_;
    std::unique_ptr<const MetafileFills> fills_;
    QImage cache_;
};

} // namespace nivor
