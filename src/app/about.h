#pragma once

#include <QDialog>

class QLabel;

namespace nivor {

// The About box, as desktop programs have it: the program's icon, name and
// version, one line on what it does, the licence, the project's home as a
// link (the manual's when the project has no public address), and an OK
// button. Modal while shown; closing it only hides it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // All its texts, one to a line.
    QString Text() const;

private:
    QList<QLabel*> labels_;
};

// Where the program's manual (its README) lies: the installed copy beside
// the program's documentation when there is one, else the source tree's
// (a program run from its build tree), else the project's home (empty when
// the build names none).
QString ManualAddress();

} // namespace nivor
