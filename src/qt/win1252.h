#pragma once

#include <QString>

#include <string>

namespace nivor {

// The conversion between the program's single-byte Windows-1252 text and Qt's
// strings, done only at the edge of the windows. Bytes 0x81, 0x8D, 0x8F, 0x90
// and 0x9D, which the code page leaves undefined, map to the control
// characters of the same value and back, so every byte survives a round trip.
QString FromWin1252(const std::string& text);

// Characters outside the code page become "?".
std::string ToWin1252(const QString& text);

} // namespace nivor
