#include "app/about.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace nivor {

namespace {

// The project's public address as the build was told it; empty when there is
// none (then no address is shown that leads nowhere).
QString HomePage() {
    return QStringLiteral(NIVOR_HOMEPAGE);
}

QString LocalFileAddress(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    return QUrl::fromLocalFile(file.canonicalFilePath()).toString();
}

} // namespace

QString ManualAddress() {
    // bin/nivor and share/doc/nivor/README.md of one installation; a program
    // run from its build tree reads the README of its source tree.
    const QString installed = LocalFileAddress(QDir(QCoreApplication::applicationDirPath())
                                                   .absoluteFilePath(QStringLiteral(
                                                       "../share/doc/nivor/README.md")));
    if (!installed.isEmpty())
        return installed;
    const QString source = LocalFileAddress(QStringLiteral(NIVOR_SOURCE_README));
    if (!source.isEmpty())
        return source;
    return HomePage();
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Nivor"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) * 2;
    icon->setPixmap(QApplication::windowIcon().pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        labels_.append(l);
        return l;
    };
    QLabel* name = label("name", QStringLiteral("Nivor %1").arg(QStringLiteral(NIVOR_VERSION)));
    QFont bigger = name->font();
    bigger.setBold(true);
    bigger.setPointSizeF(bigger.pointSizeF() * 1.3);
    name->setFont(bigger);
    label("summary", QStringLiteral("States a civil date and time as a Thelemic date, shows the "
                                    "planetary hours of a day and converts files of moments."));
    label("engine", QStringLiteral("Its engine computes with the Swiss Ephemeris by "
                                   "Astrodienst AG."));
    label("licence", QStringLiteral("Licence: GNU Affero General Public License, version 3 or "
                                    "later. There is no warranty."));
    // The project's home when it has a public one, else the manual that came
    // with the program; no line at all when there is neither.
    const QString home = HomePage();
    const QString manual = home.isEmpty() ? ManualAddress() : QString();
    if (!home.isEmpty() || !manual.isEmpty()) {
        const QString caption = home.isEmpty() ? QStringLiteral("Manual") : QStringLiteral("Home");
        const QString address = home.isEmpty() ? manual : home;
        const QString shown =
            home.isEmpty() ? QUrl(address).toLocalFile() : address;
        QLabel* link = label("home", QStringLiteral("%1: <a href=\"%2\">%3</a>")
                                         .arg(caption, address.toHtmlEscaped(),
                                              shown.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        link->setOpenExternalLinks(true);
        link->setAccessibleName(caption + QStringLiteral(": ") + shown);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    for (QLabel* l : labels_)
        texts->addWidget(l);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(40 * fontMetrics().averageCharWidth());
}

QString AboutBox::Text() const {
    QStringList texts;
    for (const QLabel* l : labels_)
        texts << l->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace nivor
