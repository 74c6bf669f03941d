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
class TAData : public QWidget {
    Q_OBJECT

public:
    explicit TAData(QWidget* parent = nullptr);

    // Memo1's text as single-byte lines.
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);

    QPlainTextEdit* Memo1() const { return memo1_; }
    QFrame* Panel1() const { return panel1_; }
    QStatusBar* StatusBar1() const { return statusBar1_; }

protected:
    // Centres the window on its screen the first time it is shown.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::string> lines_;
    QFrame* panel1_;
    QPlainTextEdit* memo1_;
    QStatusBar* statusBar1_;
    bool placed_ = false;
};

} // namespace nivor
