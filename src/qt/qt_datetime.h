#pragma once

#include "platform/datetime.h"

#include <QDate>
#include <QTime>

namespace nivor {

// Between Qt's dates and times and the program's date-time value (days since
// 30 December 1899, the time of day as the fraction).
DateTime ToDateTime(QDate date); // the whole days; 0 for an invalid date
DateTime ToDateTime(QTime time); // the fraction of a day; 0 for an invalid time
QDate ToQDate(DateTime value);   // the date part
QTime ToQTime(DateTime value);   // the time of day, to the millisecond

} // namespace nivor
