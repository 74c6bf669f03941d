#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nivor {

// Keys and values to write together, in order.
using IniValues = std::vector<std::pair<std::string, std::string>>;

// The largest settings file read (1 MiB).
inline constexpr std::size_t kIniFileLimit = 1u << 20;

// The reading and writing rules of IniFile on the file's bytes: the value of a
// key (or `def`), and the bytes with each key set in turn.
std::string IniTextValue(std::string_view bytes, const std::string& section, const std::string& key,
                         const std::string& def);
std::string IniTextWithValues(std::string_view bytes, const std::string& section,
                              const IniValues& values);
// An integer and a boolean by IniFile::ReadInteger's and ReadBool's rules.
int IniTextInteger(std::string_view bytes, const std::string& section, const std::string& key,
                   int def);
bool IniTextBool(std::string_view bytes, const std::string& section, const std::string& key,
                 bool def);

// An initialization file: "[section]" lines and "key=value" lines. Section and
// key names match without regard to case and may hold blanks. Every call opens
// the file, does its one read or write and closes it; nothing is cached.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value (at most 1023 characters), or `def` when the file, section or
    // key is missing or the file cannot be read (also when it is no regular
    // file or is longer than kIniFileLimit; nothing waits on a FIFO). A key present with an empty
    // value gives "". Blanks around the value and one pair of quotes around
    // the whole are dropped; the first of repeated keys counts.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // Decimal, or hexadecimal after "$" or "0x"/"0X", with an optional sign, as a
    // signed 32-bit number; `def` when empty or not such a number as a whole.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // An integer read with default 1 or 0; true when it is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Sets the key's value in place, or adds the key (and the section, and the
    // file) when missing; every other line stays as it was, byte for byte, and
    // a new line gets the file's own line break (CR LF in a new file). A value
    // that reading would change (blanks at either end, quotes around it) is
    // written inside quotes; a line break ends the value. The file is replaced
    // atomically (a temporary file beside it, then a rename), so a failure
    // leaves the old file whole. Raises Error("Unable to write to %s") with the
    // path, also when the file is there but cannot be read; Error("%s is not
    // a regular file") and Error("%s is too large") as reading finds them.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, int value) const;
    void WriteBool(const std::string& section, const std::string& key, bool value) const;

    // Sets every key as WriteString does, in one replacement of the file, so
    // that the keys of one save are never half old and half new.
    void WriteValues(const std::string& section, const IniValues& values) const;

private:
    std::string path_;
};

} // namespace nivor
