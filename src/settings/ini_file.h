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
    // key is missing. A key present with an empty value gives "".
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // Decimal, or hexadecimal after "$" or "0x"/"0X", with an optional sign, as a
    // signed 32-bit number; `def` when empty or not such a number as a whole.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // An integer read with default 1 or 0; true when it is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Sets the key's value in place, or adds the key (and the section, and the
    // file) when missing; every other line stays as it was. The file is
    // replaced atomically. Raises Error("Unable to write to %s") with the path.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, int value) const;
    void WriteBool(const std::string& section, const std::string& key, bool value) const;

private:
    std::string path_;
};

} // namespace nivor
