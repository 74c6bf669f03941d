// libFuzzer target for the settings-file reader and writer, on the file's
// bytes (the reading and writing rules IniFile applies to the file). For any
// file it checks that
//  - every key of the program reads without fault;
//  - writing the values read back (one save of all keys) and reading again
//    gives the same values;
//  - writing one new value (taken from the input) reads back as that value,
//    cut at a line break and at 1023 bytes, and changes no other key.
#include "options/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr const char* kSection = "nivor";
constexpr const char* kKeys[] = {
    "DateFormat",   "TimeFormat",   "Lines",    "Format",    "Time",        "Aspect",
    "Zodiac",       "House System", "Basic",    "Clear",     "Wheel Chart", "Aspect Charts",
    "Hints",        "Longitude",    "Latitude", "Time Zone", "Tool Bar",    "Status Bar",
    "ClientHeight", "ClientWidth",  "Top",      "Left"};
constexpr const char* kMissing = "\x01missing";

nivor::IniValues ReadAll(std::string_view bytes) {
    nivor::IniValues values;
    for (const char* key : kKeys) {
        values.emplace_back(key, nivor::IniTextValue(bytes, kSection, key, kMissing));
    }
    return values;
}

// What a value written reads back as.
std::string AsRead(std::string value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    return value.substr(0, 1023);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The input is the file; after its last byte 0 comes the new value.
    const std::size_t cut = input.rfind('\0');
    const std::string_view file = cut == std::string_view::npos ? input : input.substr(0, cut);
    const std::string value(cut == std::string_view::npos ? "" : input.substr(cut + 1));

    const nivor::IniValues first = ReadAll(file);
    nivor::IniValues present;
    for (const auto& entry : first) {
        if (entry.second != kMissing) {
            present.push_back(entry);
        }
    }
    const std::string saved = nivor::IniTextWithValues(file, kSection, present);
    const nivor::IniValues second = ReadAll(saved);
    for (std::size_t i = 0; i < first.size(); ++i) {
        Check(second[i].second == first[i].second);
    }

    const std::size_t which = value.size() % std::size(kKeys);
    const std::string changed = nivor::IniTextWithValues(saved, kSection, {{kKeys[which], value}});
    const nivor::IniValues third = ReadAll(changed);
    for (std::size_t i = 0; i < third.size(); ++i) {
        if (i == which) {
            Check(third[i].second == AsRead(value));
        } else {
            Check(third[i].second == second[i].second);
        }
    }
    return 0;
}
