#pragma once

#include <string>

namespace nivor {

// An initialization file: "[section]" lines and "key=value" lines. Section and
// key names match without regard to case and may hold blanks. Every call opens
// the file, does its one read or write and closes it; nothing is cached.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value (at most 1023 characters), or `def` when the file, section or
    // key is missing or the file cannot be read. A key present with an empty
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
    // path, also when the file is there but cannot be read.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, int value) const;
    void WriteBool(const std::string& section, const std::string& key, bool value) const;

private:
    std::string path_;
};

} // namespace nivor
