#include "views/window_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace nivor {

namespace {

// Closes the window it watches on an Esc (or the desktop's Close key, Ctrl+W)
// that no control of the window took:
// key presses the focus widget leaves pass on to the window itself. Unlike a
// shortcut this needs no active window, which a desktop without a window
// manager may never name.
class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) ||
                (key->key() == Qt::Key_W && key->modifiers() == Qt::ControlModifier) ||
                key->matches(QKeySequence::Close)) {
                window_->close();
                return true;
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void CloseOnEscape(QWidget* window) {
    auto* filter = new EscapeCloses(window);
    filter->setObjectName(QStringLiteral("closeOnEscape"));
    window->installEventFilter(filter);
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

namespace nivor {

void PlaceBeside(QWidget* window, const QWidget* anchor) {
    if (anchor == nullptr || !anchor->isVisible()) {
        KeepOnScreen(window);
        return;
    }
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QRect beside = anchor->frameGeometry();
    const QSize outer = window->frameGeometry().size();
    const int gap = 8;
    QPoint place;
    if (beside.right() + gap + outer.width() <= area.right() + 1) {
        place = QPoint(beside.right() + 1 + gap, beside.top()); // right of it
    } else if (beside.left() - gap - outer.width() >= area.left()) {
        place = QPoint(beside.left() - gap - outer.width(), beside.top()); // left of it
    } else {
        place = QPoint(beside.left(), beside.bottom() + 1 + gap); // below it
    }
    window->move(place);
    KeepOnScreen(window);
}

} // namespace nivor
