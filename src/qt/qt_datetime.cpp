/*
 * Converts between Qt dates and times and the DateTime value. An invalid QDate or QTime gives 0
 * without reaching the encoder, and the reverse directions take the date or time part through
 * DecodeDate or DecodeTime.
 */
#include "qt/qt_datetime.h"

namespace nivor {

DateTime ToDateTime(QDate date) {
    DateTime value = 0;
    if (date.isValid()) {
        TryEncodeDate(date.year(), date.month(), date.day(), value);
    }
    return value;
}

DateTime ToDateTime(QTime time) {
    DateTime value = 0;
    if (time.isValid()) {
        TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), value);
    }
    return value;
}

QDate ToQDate(DateTime value) {
    const DateParts parts = DecodeDate(value);
    return {parts.year, parts.month, parts.day};
}

QTime ToQTime(DateTime value) {
    const TimeParts parts = DecodeTime(value);
    return {parts.hour, parts.minute, parts.second, parts.msec};
}

} // namespace nivor
