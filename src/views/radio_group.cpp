#include "views/radio_group.h"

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
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        buttons_->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
    }
    layout->setRowStretch(rows, 1);
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
    connect(buttons_, &QButtonGroup::idToggled, this, [this] { FollowCheckedItem(); });
    FollowCheckedItem();
}

// Tab into the group lands on its checked item (the first when none is):
// only that one is in the Tab order; the arrow keys move among all of them.
void RadioGroup::FollowCheckedItem() {
    const QList<QAbstractButton*> all = buttons_->buttons();
    QAbstractButton* target = buttons_->checkedButton();
    if (target == nullptr && !all.isEmpty())
        target = all.first();
    for (QAbstractButton* button : all)
        button->setFocusPolicy(button == target ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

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
    FollowCheckedItem();
}

int RadioGroup::ItemCount() const {
    return static_cast<int>(buttons_->buttons().size());
}

QString RadioGroup::ItemText(int index) const {
    const QAbstractButton* button = buttons_->button(index);
    return button != nullptr ? button->text() : QString();
}

} // namespace nivor
