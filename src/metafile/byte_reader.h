#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace nivor {

// Little-endian reads from a byte range that never go past its end. A read
// beyond the end returns 0 and clears Ok(), so a caller reads a whole record
// and checks once.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}

    bool Ok() const { return ok_; }
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool Has(std::size_t count) const { return count <= Remaining(); }

    void Seek(std::size_t pos) {
        if (pos > data_.size()) {
            ok_ = false;
            pos_ = data_.size();
        } else {
            pos_ = pos;
        }
    }
    void Skip(std::size_t count) { Seek(count > Remaining() ? data_.size() + 1 : pos_ + count); }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Unsigned(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    float F32() {
        std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // `count` raw bytes, or an empty view (and Ok() cleared) when fewer remain.
    std::string_view Bytes(std::size_t count) {
        if (!Has(count)) {
            ok_ = false;
            pos_ = data_.size();
            return {};
        }
        std::string_view bytes = data_.substr(pos_, count);
        pos_ += count;
        return bytes;
    }

private:
    std::uint64_t Unsigned(std::size_t size) {
        if (!Has(size)) {
            ok_ = false;
            pos_ = data_.size();
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value |= std::uint64_t{static_cast<unsigned char>(data_[pos_ + i])} << (8 * i);
        }
        pos_ += size;
        return value;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace nivor
