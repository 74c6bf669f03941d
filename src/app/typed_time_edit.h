#pragma once

#include "platform/format_settings.h"

#include <QTimeEdit>

namespace nivor {

// A time picker that takes a time typed as people type it: select all and
// type "3:00", "3 am", "3:00:00 AM", "15:00" or "03:00:00" in any locale (the
// locale's separator and AM and PM marks, or ":" and "AM"/"PM"). Qt's own
// picker edits one section at a time and garbled such text ("3:00:00 AM"
// left "5:00:00  A"); here the typed text stays as it is, the time takes each
// whole reading of it, and Return or leaving the field puts it in the display
// form. Arrow keys and the wheel work as before. The time read is the time
// typed, in every time zone.
class TypedTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    TypedTimeEdit(const FormatSettings& format, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The time the text names, or an invalid time.
    QTime ReadTime(const QString& text) const;

    FormatSettings format_;
};

} // namespace nivor
