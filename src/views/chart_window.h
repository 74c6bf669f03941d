#pragma once

#include <QWidget>

class QShowEvent;

namespace nivor {

class MetafileImage;

// The chart window "Chart": the wheel picture stretched to the whole window.
// Made hidden once at start at screen position 200, 114; closing it only
// hides it and keeps its picture.
class ChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChartWindow(QWidget* parent = nullptr);

    MetafileImage* ChartImage() const { return chartImage_; }

    // Runs each time the window goes from hidden to shown: the client area
    // takes the current size of the chart image.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MetafileImage* chartImage_;
};

} // namespace nivor
