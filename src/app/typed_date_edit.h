#pragma once

#include "platform/format_settings.h"

#include <QDateEdit>

namespace nivor {

// A date picker that takes a date typed as people type it: select all and
// type "24.12.2024" (de_DE), "12/24/2024" (en_US) or "2024-12-24" (any
// locale). Qt's own picker edits one section at a time, turns a typed
// separator into a jump to the next section and drops or garbles digits; here
// the typed text stays as it is until it reads as a whole date in the
// locale's order or in ISO form, and Return or leaving the field puts it in
// the display form. Arrow keys, the calendar and the wheel work as before; a
// click only selects. The date read is the date typed, in every time zone.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    TypedDateEdit(const FormatSettings& format, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The date the text names (locale order or ISO), or an invalid date.
    QDate ReadDate(const QString& text) const;
    bool OnCalendarArrow(const QPoint& pos) const;

    FormatSettings format_;
};

} // namespace nivor
