#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace nivor {

// The About box: a sizable tool window with the program's description,
// version, licence and credits. It blocks the other windows while shown;
// closing it only hides it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* text_;
    bool shownBefore_ = false;
};

} // namespace nivor
