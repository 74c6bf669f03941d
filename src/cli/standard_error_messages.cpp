#include "cli/standard_error_messages.h"

#include "platform/utf8_text.h"
#include "qt/win1252.h"

#include <QByteArray>

#include <cstddef>
#include <cstdio>

namespace nivor {

namespace {

void PrintLine(const std::string& text) {
    // A message may echo a record's fields: control characters are shown,
    // never sent to the terminal.
    const QByteArray line =
        "nivor: " +
        QByteArray::fromStdString(EscapeControlCharacters(FromWin1252(text).toStdString())) + "\n";
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void StandardErrorMessages::ShowMessage(const std::string& text) {
    PrintLine(text);
}

void StandardErrorMessages::ShowError(const std::string& text) {
    errorShown_ = true;
    PrintLine(ErrorBoxText(text));
}

} // namespace nivor
