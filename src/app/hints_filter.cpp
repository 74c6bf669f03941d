#include "app/hints_filter.h"

#include <QEvent>
#include <QToolTip>

namespace nivor {

void HintsFilter::SetShowHints(bool show) {
    show_ = show;
    if (!show) {
        QToolTip::hideText();
    }
}

bool HintsFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!show_ && event->type() == QEvent::ToolTip) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nivor
