#include "widgets/window_keys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace nivor {

void CloseOnEscape(QWidget* window) {
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("closeOnEscape"));
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, [window] { window->close(); });
}

void KeepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The frame a window manager adds is known only once shown; before that
    // the outer size is the inner one.
    const QRect frame = window->frameGeometry();
    const QSize extra = frame.size() - window->size();
    const QSize inner(std::min(window->width(), std::max(1, area.width() - extra.width())),
                      std::min(window->height(), std::max(1, area.height() - extra.height())));
    if (inner != window->size())
        window->resize(inner);
    const QSize outer = inner + extra;
    const int left = std::clamp(frame.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - outer.width()));
    const int top = std::clamp(frame.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (left != frame.left() || top != frame.top())
        window->move(left, top);
}

} // namespace nivor
