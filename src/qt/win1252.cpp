#include "qt/win1252.h"

#include "platform/utf8_text.h"

namespace nivor {

QString FromWin1252(const std::string& text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        result.append(
            QChar(static_cast<char16_t>(Win1252CodePoint(static_cast<unsigned char>(c)))));
    }
    return result;
}

std::string ToWin1252(const QString& text) {
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the code page
            result += '?';
            continue;
        }
        result += Win1252Byte(c.unicode());
    }
    return result;
}

} // namespace nivor
