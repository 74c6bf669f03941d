#include "app/typed_date_edit.h"

#include "platform/date_parse.h"
#include "qt/qt_datetime.h"
#include "qt/win1252.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace nivor {

namespace {

// Digits, blanks and the separators people type between them.
bool MayBecomeADate(const QString& text, char separator) {
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char('-') &&
            c != QLatin1Char('/') && c != QLatin1Char('.') && c != QLatin1Char(separator)) {
            return false;
        }
    }
    return true;
}

// Whether the text gives its year in four digits (first in ISO form, else
// last), so that no further digit is still to come.
bool HasWholeYear(const QString& text) {
    static const QRegularExpression yearFirst(
        QStringLiteral("^\\s*\\d{4}\\D+\\d{1,2}\\D+\\d{2}\\s*$"));
    static const QRegularExpression startsWithYear(QStringLiteral("^\\s*\\d{4}"));
    static const QRegularExpression yearLast(QStringLiteral("\\d{4}\\s*\\D?\\s*$"));
    if (startsWithYear.match(text).hasMatch())
        return yearFirst.match(text).hasMatch();
    return yearLast.match(text).hasMatch();
}

} // namespace

TypedDateEdit::TypedDateEdit(const FormatSettings& format, QWidget* parent)
    : QDateEdit(parent), format_(format) {}

QDate TypedDateEdit::ReadDate(const QString& text) const {
    DateTime value = 0;
    if (!TryStrToDate(ToWin1252(text), format_, QDate::currentDate().year(), value)) {
        return QDate();
    }
    return ToQDate(value);
}

QValidator::State TypedDateEdit::validate(QString& input, int& pos) const {
    // Qt's own reading may rewrite the text; it only counts when it takes the
    // text as it stands.
    QString asQtReads = input;
    int qtPos = pos;
    if (QDateEdit::validate(asQtReads, qtPos) == QValidator::Acceptable && asQtReads == input) {
        return QValidator::Acceptable;
    }
    if (!MayBecomeADate(input, format_.DateSeparator)) {
        return QValidator::Invalid;
    }
    const QDate date = ReadDate(input);
    if (date.isValid() && HasWholeYear(input) && date >= minimumDate() && date <= maximumDate()) {
        return QValidator::Acceptable;
    }
    return QValidator::Intermediate;
}

// Return or leaving the field: a text that reads as a date takes the display
// form; any other text is left for Qt to put back to the last date.
void TypedDateEdit::fixup(QString& input) const {
    const QDate date = ReadDate(input);
    if (date.isValid()) {
        input = date.toString(displayFormat());
        return;
    }
    QDateEdit::fixup(input);
}

QDateTime TypedDateEdit::dateTimeFromText(const QString& text) const {
    const QDate date = ReadDate(text);
    if (date.isValid()) {
        // Midnight in the picker's own Qt::TimeSpec (Qt 6.4 keeps a date edit's
        // value in UTC): a local midnight east of Greenwich is the day before
        // in UTC, and the picker would step back a day at each reading.
        QDateTime value = dateTime();
        value.setDate(date);
        value.setTime(QTime(0, 0));
        return value;
    }
    return QDateEdit::dateTimeFromText(text);
}

// A click in the field selects; only the calendar's arrow opens the calendar.
// Qt's picker with a calendar takes a click beside the text as a click on a
// step button (its combo-box parts share their numbers with the spin box's
// step buttons), so each click changed the date.
void TypedDateEdit::mousePressEvent(QMouseEvent* event) {
    if (calendarPopup() && event->button() == Qt::LeftButton &&
        !OnCalendarArrow(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QDateEdit::mousePressEvent(event);
}

bool TypedDateEdit::OnCalendarArrow(const QPoint& pos) const {
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, this) ==
           QStyle::SC_ComboBoxArrow;
}

// Printable keys go into the text as typed: Qt's picker would take a
// separator as a jump to the next section.
void TypedDateEdit::keyPressEvent(QKeyEvent* event) {
    // Select all selects the whole text, not one section.
    if (event->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()) {
        if (MayBecomeADate(text, format_.DateSeparator)) {
            lineEdit()->insert(text);
        }
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace nivor
