#include "options/ini_file.h"

#include "platform/error.h"
#include "platform/text_file.h"
#include "platform/utf8_text.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace nivor {

namespace {

constexpr std::size_t kMaxValueLength = 1023;

enum class FileState { Missing, Read, Unreadable, NotRegular, TooLarge };

// The whole file as bytes. A missing file (or a path through a missing folder)
// is Missing; what is no regular file (a FIFO, a device, a folder) is
// NotRegular and one longer than kIniFileLimit is TooLarge, both found without
// waiting or reading; a file that cannot be read is Unreadable.
FileState ReadFileBytes(const std::string& path, std::string& bytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    }
    struct stat st {};
    FileState state = FileState::Read;
    if (::fstat(fd, &st) != 0) {
        state = FileState::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        state = FileState::NotRegular;
    } else if (static_cast<unsigned long long>(st.st_size) > kIniFileLimit) {
        state = FileState::TooLarge;
    }
    char buffer[65536];
    while (state == FileState::Read) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno != EINTR) {
                state = FileState::Unreadable;
            }
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
            if (bytes.size() > kIniFileLimit) {
                state = FileState::TooLarge;
            }
        }
    }
    ::close(fd);
    return state;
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

std::string IniTextValue(std::string_view bytes, const std::string& section, const std::string& key,
                         const std::string& def) {
    IniText ini = SplitIniText(bytes);
    KeyLocation location = FindKey(ini, section, key);
    if (!location.keyFound) {
        return def;
    }
    const std::string& line = ini.lines[location.keyLine].text;
    return DecodeValue(std::string_view(line).substr(KeyOf(line)->valueStart));
}

std::string IniTextWithValues(std::string_view bytes, const std::string& section,
                              const IniValues& values) {
    IniText ini = SplitIniText(bytes);
    std::string lineEnd = "\r\n";
    for (const IniLine& line : ini.lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }
    for (const auto& [key, value] : values) {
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
    }

    std::string out = ini.bom;
    for (const IniLine& line : ini.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    std::string bytes;
    if (ReadFileBytes(path_, bytes) != FileState::Read) {
        return def;
    }
    return IniTextValue(bytes, section, key, def);
}

int IniTextInteger(std::string_view bytes, const std::string& section, const std::string& key,
                   int def) {
    std::string text = IniTextValue(bytes, section, key, std::string());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.replace(0, 2, "$");
    }
    return ParseInt32(text).value_or(def);
}

bool IniTextBool(std::string_view bytes, const std::string& section, const std::string& key,
                 bool def) {
    return IniTextInteger(bytes, section, key, def ? 1 : 0) != 0;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string bytes;
    if (ReadFileBytes(path_, bytes) != FileState::Read) {
        return def;
    }
    return IniTextInteger(bytes, section, key, def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteValues(const std::string& section, const IniValues& values) const {
    std::string bytes;
    switch (ReadFileBytes(path_, bytes)) {
    case FileState::Missing:
    case FileState::Read:
        break;
    case FileState::NotRegular:
        throw Error(FormatMessage("%s is not a regular file", path_));
    case FileState::TooLarge:
        throw Error(FormatMessage("%s is too large", path_));
    case FileState::Unreadable:
        // A file that is there but cannot be read is left alone rather than
        // replaced by one that holds only these keys.
        throw Error(FormatMessage("Unable to write to %s", path_));
    }
    std::string reason;
    if (!ReplaceFileAtomic(path_, IniTextWithValues(bytes, section, values), &reason)) {
        throw Error(FormatMessage("Unable to write to %s", path_) + ": " + reason);
    }
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) const {
    WriteValues(section, {{key, value}});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) const {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) const {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace nivor
