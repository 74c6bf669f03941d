/*
 * A group box of radio buttons whose ids in one QButtonGroup equal their item positions, so
 * ItemIndex, SetItemIndex, ItemText and the ItemClicked signal all speak in item positions.
 */
#include "qt/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace nivor {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setVerticalSpacing(2);
    const auto count = static_cast<int>(items.size());
    // Buttons fill columns top to bottom: with 5 items and 2 columns, rows = 3, so item 3 goes to
    // row 0 of column 1.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        buttons_->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    // Stretch in the row after the last keeps the buttons packed at the top.
    layout->setRowStretch(rows, 1);
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
}

int RadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

// An index with no button, such as -1, clears the selection.
void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; unchecking all needs the
    // exclusivity off for a moment.
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) {
        button->setChecked(false);
    }
    buttons_->setExclusive(true);
}

int RadioGroup::ItemCount() const {
    return static_cast<int>(buttons_->buttons().size());
}

QString RadioGroup::ItemText(int index) const {
    const QAbstractButton* button = buttons_->button(index);
    return button != nullptr ? button->text() : QString();
}

} // namespace nivor
