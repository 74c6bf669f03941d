#pragma once

#include <QWidget>

class QShowEvent;

namespace nivor {

class MetafileImage;

// The chart window "Chart": the wheel picture as large as the window allows
// at its own proportions, centred, the window's background around it (so the
// wheel stays round at any window shape). Made hidden once at start at screen
// position 200, 114; closing it (or Esc) only hides it and keeps its picture.
class ChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChartWindow(QWidget* parent = nullptr);

    MetafileImage* ChartImage() const { return chartImage_; }

    // Runs each time the window goes from hidden to shown: the picture is
    // placed in the window as it now is.
    void FitPictureAndKeepOnScreen();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePicture();

    MetafileImage* chartImage_;
};

} // namespace nivor
