#include "settings/ini_file.h"

#include "platform/error.h"
#include "platform/text_file.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace nivor {

namespace {

constexpr std::size_t kMaxValueLength = 1023;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class FileState { Missing, Read, Unreadable };

// The whole file as bytes. A folder or a file that cannot be read is
// Unreadable; a missing file (or a path through a missing folder) is Missing.
FileState ReadFileBytes(const std::string& path, std::string& bytes) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return FileState::Missing;
    }
    if (ec || std::filesystem::is_directory(status)) {
        return FileState::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return FileState::Unreadable;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return FileState::Unreadable;
    }
    return FileState::Read;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file: its text and the line break that followed it as it
// stood in the file (CR LF, CR, LF, or nothing for a last line without one), so
// that untouched lines are written back byte for byte.
struct IniLine {
    std::string text;
    std::string end;
};

struct IniText {
    std::string bom; // a UTF-8 byte order mark at the start, kept as it was
    std::vector<IniLine> lines;
};

IniText SplitIniText(std::string_view bytes) {
    IniText ini;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        ini.bom = kUtf8Bom;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t pos = bytes.find_first_of("\r\n", start);
        if (pos == std::string_view::npos) {
            ini.lines.push_back({std::string(bytes.substr(start)), std::string()});
            break;
        }
        std::size_t endLength =
            (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ? 2 : 1;
        ini.lines.push_back({std::string(bytes.substr(start, pos - start)),
                             std::string(bytes.substr(pos, endLength))});
        start = pos + endLength;
    }
    return ini;
}

// The section name of a "[name]" line (blanks around the name ignored).
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    std::size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::size_t valueStart = 0; // offset of the value's first byte after "=" and blanks
};

// A "key=value" line; the key is what stands before the first "=", trimmed.
std::optional<KeyLine> KeyOf(std::string_view line) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '[' || trimmed.front() == ';') {
        return std::nullopt;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) {
        return std::nullopt;
    }
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart])) {
        ++valueStart;
    }
    return KeyLine{key, valueStart};
}

struct KeyLocation {
    bool sectionFound = false;
    std::size_t keyLine = 0; // valid when keyFound
    bool keyFound = false;
    std::size_t lastLine = 0; // last non-blank line of the first matching section
};

// The first line of the key in a section of that name (a section may be split
// into several blocks of the same name); both names match without regard to
// case.
KeyLocation FindKey(const IniText& ini, std::string_view section, std::string_view key) {
    KeyLocation found;
    bool inSection = false;
    bool inFirstBlock = false;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const std::string& text = ini.lines[i].text;
        if (std::optional<std::string_view> name = SectionOf(text)) {
            inSection = EqualNoCase(*name, section);
            inFirstBlock = inSection && !found.sectionFound;
            if (inFirstBlock) {
                found.sectionFound = true;
                found.lastLine = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (inFirstBlock && !Trim(text).empty()) {
            found.lastLine = i;
        }
        std::optional<KeyLine> keyLine = KeyOf(text);
        if (keyLine && EqualNoCase(keyLine->key, key)) {
            found.keyFound = true;
            found.keyLine = i;
            return found;
        }
    }
    return found;
}

// A value as read: blanks around it dropped, then one pair of matching quotes
// around the whole, as the initialization-file format has it.
std::string DecodeValue(std::string_view raw) {
    std::string_view value = Trim(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, kMaxValueLength));
}

// A value as written. It is cut at a line break, which the line-based file
// cannot hold. A value that reading would change (blanks at either end, or
// quotes around the whole) is put inside quotes, so that it reads back exactly
// as it was written.
std::string EncodeValue(std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    bool quote =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                            value.back() == value.front()));
    if (quote) {
        return '"' + std::string(value) + '"';
    }
    return std::string(value);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// An optional sign, then decimal digits or "$" and hexadecimal digits; the
// whole text, within the signed 32-bit range.
std::optional<int> ParseInt32(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > 2147483648LL) {
            return std::nullopt;
        }
    }
    long long value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    std::string bytes;
    if (ReadFileBytes(path_, bytes) != FileState::Read) {
        return def;
    }
    IniText ini = SplitIniText(bytes);
    KeyLocation location = FindKey(ini, section, key);
    if (!location.keyFound) {
        return def;
    }
    const std::string& line = ini.lines[location.keyLine].text;
    return DecodeValue(std::string_view(line).substr(KeyOf(line)->valueStart));
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string text = ReadString(section, key, std::string());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.replace(0, 2, "$");
    }
    return ParseInt32(text).value_or(def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) const {
    const std::string failure = FormatMessage("Unable to write to %s", path_);
    std::string bytes;
    // A file that is there but cannot be read is left alone rather than
    // replaced by one that holds only this key.
    if (ReadFileBytes(path_, bytes) == FileState::Unreadable) {
        throw Error(failure);
    }
    IniText ini = SplitIniText(bytes);
    std::string lineEnd = "\r\n";
    for (const IniLine& line : ini.lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }
    const std::string encoded = EncodeValue(value);

    KeyLocation location = FindKey(ini, section, key);
    if (location.keyFound) {
        IniLine& line = ini.lines[location.keyLine];
        line.text = line.text.substr(0, KeyOf(line.text)->valueStart) + encoded;
    } else if (location.sectionFound) {
        IniLine& last = ini.lines[location.lastLine];
        if (last.end.empty()) {
            last.end = lineEnd;
        }
        ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(location.lastLine) + 1,
                         IniLine{key + '=' + encoded, lineEnd});
    } else {
        if (!ini.lines.empty() && ini.lines.back().end.empty()) {
            ini.lines.back().end = lineEnd;
        }
        ini.lines.push_back({'[' + section + ']', lineEnd});
        ini.lines.push_back({key + '=' + encoded, lineEnd});
    }

    std::string out = ini.bom;
    for (const IniLine& line : ini.lines) {
        out += line.text;
        out += line.end;
    }
    if (!ReplaceFileAtomic(path_, out)) {
        throw Error(failure);
    }
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) const {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) const {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace nivor
