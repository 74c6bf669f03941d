#include "app/typed_time_edit.h"

#include "platform/date_parse.h"
#include "qt/qt_datetime.h"
#include "qt/win1252.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace nivor {

namespace {

// Digits, blanks, the separators people type between them and the letters of
// an AM or PM mark.
bool MayBecomeATime(const QString& text, char separator) {
    for (const QChar c : text) {
        if (!c.isDigit() && !c.isLetter() && c != QLatin1Char(' ') && c != QLatin1Char(':') &&
            c != QLatin1Char('.') && c != QLatin1Char(separator)) {
            return false;
        }
    }
    return true;
}

} // namespace

TypedTimeEdit::TypedTimeEdit(const FormatSettings& format, QWidget* parent)
    : QTimeEdit(parent), format_(format) {
    // The time is taken from the whole text (Return, leaving the field, or a
    // calculation), not from each prefix typed on the way ("2" of "25:99").
    setKeyboardTracking(false);
}

QTime TypedTimeEdit::ReadTime(const QString& text) const {
    DateTime value = 0;
    if (text.trimmed().isEmpty() || !TryStrToTime(ToWin1252(text), format_, value)) {
        return QTime();
    }
    return ToQTime(value);
}

QValidator::State TypedTimeEdit::validate(QString& input, int& pos) const {
    // Qt's own reading may rewrite the text; it only counts when it takes the
    // text as it stands.
    QString asQtReads = input;
    int qtPos = pos;
    if (QTimeEdit::validate(asQtReads, qtPos) == QValidator::Acceptable && asQtReads == input) {
        return QValidator::Acceptable;
    }
    if (!MayBecomeATime(input, format_.TimeSeparator)) {
        return QValidator::Invalid;
    }
    return ReadTime(input).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

// Return or leaving the field: a text that reads as a time takes the display
// form; any other text is left for Qt to put back to the last time.
void TypedTimeEdit::fixup(QString& input) const {
    const QTime time = ReadTime(input);
    if (time.isValid()) {
        input = time.toString(displayFormat());
        return;
    }
    QTimeEdit::fixup(input);
}

QDateTime TypedTimeEdit::dateTimeFromText(const QString& text) const {
    const QTime time = ReadTime(text);
    if (time.isValid()) {
        // In the picker's own Qt::TimeSpec, so that the time read back is the
        // time typed (Qt 6.4 keeps the value in UTC).
        QDateTime value = dateTime();
        value.setTime(time);
        return value;
    }
    return QTimeEdit::dateTimeFromText(text);
}

// Printable keys go into the text as typed: Qt's picker would take a
// separator as a jump to the next section and a letter as a mark's section.
void TypedTimeEdit::keyPressEvent(QKeyEvent* event) {
    // Select all selects the whole text, not one section.
    if (event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && text.size() == 1 && text.at(0).isPrint()) {
        if (MayBecomeATime(text, format_.TimeSeparator)) {
            lineEdit()->insert(text);
        }
        event->accept();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

} // namespace nivor
