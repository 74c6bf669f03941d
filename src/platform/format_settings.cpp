#include "platform/format_settings.h"

namespace nivor {

DateOrder ShortDateOrder(const FormatSettings& settings) {
    for (const char c : settings.ShortDateFormat) {
        switch (c) {
        case 'd':
        case 'D':
            return DateOrder::DMY;
        case 'm':
        case 'M':
            return DateOrder::MDY;
        case 'y':
        case 'Y':
        case 'e':
        case 'E':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

std::string DateOrderSwitchFor(const FormatSettings& settings) {
    const std::string& format = settings.ShortDateFormat;
    if (!format.empty() && (format[0] == 'd' || format[0] == 'D')) {
        return kDayFirstSwitch;
    }
    return kMonthFirstSwitch;
}

} // namespace nivor
