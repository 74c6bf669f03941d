#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QFrame;
class QPlainTextEdit;
class QStatusBar;

namespace nivor {

// The engine output window "Astrolog Output": the listings of the last
// calculation, one after another, in a read-only fixed-pitch text. Made
// hidden once at start; closing it only hides it and keeps its text.
class EngineOutputWindow : public QWidget {
    Q_OBJECT

public:
    explicit EngineOutputWindow(QWidget* parent = nullptr);

    // The listing text as single-byte lines.
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);

    QPlainTextEdit* ListingText() const { return listingText_; }
    QFrame* Panel() const { return panel_; }
    QStatusBar* StatusBar() const { return statusBar_; }

protected:
    // Centres the window on its screen the first time it is shown.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::string> lines_;
    QFrame* panel_;
    QPlainTextEdit* listingText_;
    QStatusBar* statusBar_;
    bool placed_ = false;
};

} // namespace nivor
