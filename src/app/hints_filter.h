#pragma once

#include <QObject>

namespace nivor {

// The program-wide hints switch on the Qt side: installed on the application,
// it swallows every tooltip event while hints are off, so no window shows a
// hint, and lets them through again at once when hints come back on.
class HintsFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void SetShowHints(bool show);
    bool ShowsHints() const { return show_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool show_ = true;
};

} // namespace nivor
