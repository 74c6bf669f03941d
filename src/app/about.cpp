#include "app/about.h"

#include "qt/window_keys.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace nivor {

namespace {

QString AboutText() {
    return QStringLiteral(
               "Nivor %1\n"
               "\n"
               "Nivor states a civil date and time as a Thelemic date: the year as a "
               "count of 22-year cycles since 1904 in Roman numerals, turning on 20 March; "
               "the zodiac signs of the Sun (Sol) and the Moon (Luna), optionally with their "
               "degrees; and the Latin name of the weekday, followed by the civil date and "
               "time marked \"e.v.\".\n"
               "\n"
               "It also shows the planetary hours of a day, converts comma-separated files "
               "of moments in batch (File > Batch), and shows the astrology listings and "
               "the wheel chart behind a result.\n"
               "\n"
               "Pick a date and a time in the toolbar and press Calculate; set the place, "
               "the time zone and the formatting under Options.\n"
               "\n"
               "All astronomy comes from a separate engine program that speaks Astrolog's "
               "switch-file interface. Nivor ships its own engine, astrolog.exe, computed "
               "with the Swiss Ephemeris by Astrodienst AG (www.astro.com/swisseph). "
               "Any Astrolog-compatible program may stand in for it.\n"
               "\n"
               "This program is free software: you can redistribute it and/or modify it "
               "under the terms of the GNU Affero General Public License as published by "
               "the Free Software Foundation, either version 3 of the License, or (at your "
               "option) any later version. It is distributed in the hope that it will be "
               "useful, but WITHOUT ANY WARRANTY; without even the implied warranty of "
               "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Affero "
               "General Public License for more details.\n"
               "\n"
               "Built with Qt %2.")
        .arg(QStringLiteral(NIVOR_VERSION), QString::fromLatin1(qVersion()));
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Nivor"));
    setSizeGripEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    outer->addWidget(panel);

    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(8, 8, 8, 8); // the 2-pixel bevel and a 6-pixel border
    text_ = new QPlainTextEdit(panel);
    text_->setObjectName(QStringLiteral("listingText"));
    text_->setReadOnly(true);
    text_->setFrameStyle(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = text_->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    text_->setPalette(colours);
    text_->setPlainText(AboutText());
    inner->addWidget(text_);

    // About 70 characters by 16 lines of the desktop's font.
    const QFontMetrics metrics(text_->font());
    resize(70 * metrics.averageCharWidth() + 40, 16 * metrics.lineSpacing() + 40);
}

QString AboutBox::Text() const {
    return text_->toPlainText();
}

void AboutBox::showEvent(QShowEvent* event) {
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        KeepOnScreen(this);
    }
    QDialog::showEvent(event);
}

} // namespace nivor
