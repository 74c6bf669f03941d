#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace nivor::testing {

// Writes small metafiles byte by byte for tests and fuzzing seeds.

inline void PutU16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// A placeable WMF: the 22-byte header, the standard header, records added
// with Record(), and Finish() for the end record and the file size.
class WmfBuilder {
public:
    WmfBuilder(int left, int top, int right, int bottom, int inch = 1440, int objects = 0) {
        PutU32(bytes_, 0x9AC6CDD7);
        PutU16(bytes_, 0);
        for (int v : {left, top, right, bottom}) {
            PutU16(bytes_, static_cast<std::uint16_t>(v));
        }
        PutU16(bytes_, static_cast<std::uint32_t>(inch));
        PutU32(bytes_, 0);
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2) {
            sum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[i]) |
                                              static_cast<unsigned char>(bytes_[i + 1]) << 8);
        }
        PutU16(bytes_, sum);
        PutU16(bytes_, 1); // in memory
        PutU16(bytes_, 9);
        PutU16(bytes_, 0x0300);
        PutU32(bytes_, 0); // size, set by Finish
        PutU16(bytes_, static_cast<std::uint32_t>(objects));
        PutU32(bytes_, 0);
        PutU16(bytes_, 0);
    }

    // A record with 16-bit parameters, in file order.
    WmfBuilder& Record(std::uint16_t function, std::initializer_list<int> words) {
        PutU32(bytes_, static_cast<std::uint32_t>(3 + words.size()));
        PutU16(bytes_, function);
        for (int w : words) {
            PutU16(bytes_, static_cast<std::uint16_t>(w));
        }
        return *this;
    }

    // A record whose parameters are given as raw bytes (padded to even).
    WmfBuilder& Raw(std::uint16_t function, std::string params) {
        if (params.size() % 2 != 0) {
            params.push_back('\0');
        }
        PutU32(bytes_, static_cast<std::uint32_t>(3 + params.size() / 2));
        PutU16(bytes_, function);
        bytes_ += params;
        return *this;
    }

    WmfBuilder& Pen(int style, int width, std::uint32_t color) {
        return Record(0x02FA, {style, width, 0, static_cast<int>(color & 0xFFFF),
                               static_cast<int>(color >> 16)});
    }
    WmfBuilder& Brush(int style, std::uint32_t color, int hatch = 0) {
        return Record(0x02FC, {style, static_cast<int>(color & 0xFFFF),
                               static_cast<int>(color >> 16), hatch});
    }
    WmfBuilder& Font(int height, std::string_view face, int charset = 0, int escapement = 0) {
        std::string p;
        for (int v : {height, 0, escapement, 0, 400}) {
            PutU16(p, static_cast<std::uint16_t>(v));
        }
        p += std::string{0, 0, 0, static_cast<char>(charset), 0, 0, 0, 0};
        p += face;
        p.push_back('\0');
        return Raw(0x02FB, p);
    }
    WmfBuilder& Select(int index) { return Record(0x012D, {index}); }
    WmfBuilder& TextOut(int x, int y, std::string_view text) {
        std::string p;
        PutU16(p, static_cast<std::uint32_t>(text.size()));
        p += text;
        if (p.size() % 2 != 0) {
            p.push_back('\0');
        }
        PutU16(p, static_cast<std::uint16_t>(y));
        PutU16(p, static_cast<std::uint16_t>(x));
        return Raw(0x0521, p);
    }

    std::string Finish() {
        std::string out = bytes_;
        PutU32(out, 3);
        PutU16(out, 0);
        const std::uint32_t words = static_cast<std::uint32_t>((out.size() - 22) / 2);
        for (int i = 0; i < 4; ++i) {
            out[28 + i] = static_cast<char>((words >> (8 * i)) & 0xFF);
        }
        return out;
    }

    // The bytes so far, without an end record.
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// An enhanced metafile with a 100 x 100 pixel reference device of 100 x 100 mm
// and the frame 0,0 - 100,100 pixels unless given.
class EmfBuilder {
public:
    explicit EmfBuilder(int frameRight = 10000, int frameBottom = 10000, int handles = 1) {
        PutU32(bytes_, 1);
        PutU32(bytes_, 88);
        for (int v : {0, 0, 99, 99}) {
            PutU32(bytes_, static_cast<std::uint32_t>(v));
        }
        for (int v : {0, 0, frameRight, frameBottom}) {
            PutU32(bytes_, static_cast<std::uint32_t>(v));
        }
        PutU32(bytes_, 0x464D4520);
        PutU32(bytes_, 0x10000);
        PutU32(bytes_, 0); // bytes
        PutU32(bytes_, 0); // records
        PutU16(bytes_, static_cast<std::uint32_t>(handles));
        PutU16(bytes_, 0);
        PutU32(bytes_, 0);
        PutU32(bytes_, 0);
        PutU32(bytes_, 0);
        for (int v : {100, 100, 100, 100}) {
            PutU32(bytes_, static_cast<std::uint32_t>(v));
        }
    }

    EmfBuilder& Record(std::uint32_t type, std::initializer_list<std::int64_t> dwords) {
        PutU32(bytes_, type);
        PutU32(bytes_, static_cast<std::uint32_t>(8 + 4 * dwords.size()));
        for (std::int64_t d : dwords) {
            PutU32(bytes_, static_cast<std::uint32_t>(d));
        }
        return *this;
    }

    // A record with raw bytes after type and size (padded to a multiple of 4).
    EmfBuilder& Raw(std::uint32_t type, std::string body) {
        while (body.size() % 4 != 0) {
            body.push_back('\0');
        }
        PutU32(bytes_, type);
        PutU32(bytes_, static_cast<std::uint32_t>(8 + body.size()));
        bytes_ += body;
        return *this;
    }

    std::string Finish() {
        std::string out = bytes_;
        PutU32(out, 14);
        PutU32(out, 20);
        PutU32(out, 0);
        PutU32(out, 0);
        PutU32(out, 20);
        return out;
    }

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

} // namespace nivor::testing
