#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace nivor {

// A captioned group of radio buttons whose value is the index of the checked
// item: 0 for the first, -1 when none is checked (which only a stored value
// can ask for). Items fill the columns top to bottom, then left to right.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns = 1,
               QWidget* parent = nullptr);

    int ItemIndex() const;
    // Any index outside the items checks none. Emits nothing.
    void SetItemIndex(int index);
    int ItemCount() const;
    QString ItemText(int index) const;

signals:
    // The user (or a test) checked an item.
    void ItemClicked(int index);

private:
    void FollowCheckedItem();

    QButtonGroup* buttons_;
};

} // namespace nivor
