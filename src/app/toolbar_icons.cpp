#include "app/toolbar_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in the nivor_gui static library, whose resource
// initialiser the linker would drop unless something refers to it.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace nivor {

namespace {

QPixmap Draw(const QString& file, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

} // namespace

QIcon ToolbarIcon(const QString& name) {
    static const bool initialised = (InitIconResources(), true);
    (void)initialised;
    const QString normal = QStringLiteral(":/icons/%1.svg").arg(name);
    const QString grey = QStringLiteral(":/icons/%1-grey.svg").arg(name);
    QIcon icon;
    for (const int size : {16, 32}) {
        icon.addPixmap(Draw(normal, size), QIcon::Normal);
        icon.addPixmap(Draw(grey, size), QIcon::Disabled);
    }
    return icon;
}

} // namespace nivor
