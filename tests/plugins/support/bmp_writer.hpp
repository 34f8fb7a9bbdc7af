// Test-side writer of BMP picture files, from the published layout: the
// 14-byte file header, the 40-byte information header (or a longer one),
// a colour table, then the pixel rows bottom-up, each padded to a multiple
// of 4 bytes. Pixels of 8 bits and more are given as their stored bytes;
// pixels of 1 and 4 bits as indices, packed from the high bits down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    std::uint8_t r, g, b;
};

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;          // written as given; rows are still given from the top
    std::int16_t bits = 24;
    std::uint32_t info_size = 40;     // bytes of the information header
    std::uint32_t palette_entries = 0;
    std::uint8_t padding = 0xEE;      // the bytes that pad each row
    // Stored bytes of pixel (x, y), y from the top: bits / 8 bytes (for 1
    // and 4 bits: the index in byte 0).
    std::function<Bytes(int x, int y)> pixel;
};

inline void put_le(Bytes &f, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t data_offset(const Picture &p) { return 14 + p.info_size + 4 * p.palette_entries; }

// Bytes of one row as stored, padded.
inline Bytes row_bytes(const Picture &p, int y) {
    Bytes row;
    if (p.bits >= 8) {
        for (int x = 0; x < p.width; ++x) {
            Bytes px = p.pixel(x, y);
            row.insert(row.end(), px.begin(), px.end());
        }
    } else {
        int per_byte = 8 / p.bits;
        for (int x = 0; x < p.width; x += per_byte) {
            std::uint8_t b = 0;
            for (int i = 0; i < per_byte && x + i < p.width; ++i)
                b |= static_cast<std::uint8_t>(p.pixel(x + i, y)[0] << (8 - p.bits * (i + 1)));
            row.push_back(b);
        }
    }
    while (row.size() % 4) row.push_back(p.padding);
    return row;
}

inline Bytes write_bmp(const Picture &p) {
    Bytes f(data_offset(p), 0);
    f[0] = 'B';
    f[1] = 'M';
    put_le(f, 10, data_offset(p), 4);
    put_le(f, 14, p.info_size, 4);
    put_le(f, 18, static_cast<std::uint32_t>(p.width), 4);
    put_le(f, 22, static_cast<std::uint32_t>(p.height), 4);
    put_le(f, 26, 1, 2);
    put_le(f, 28, static_cast<std::uint16_t>(p.bits), 2);
    put_le(f, 46, p.palette_entries, 4);
    for (std::uint32_t i = 0; i < p.palette_entries; ++i) put_le(f, 14 + p.info_size + 4 * i, i * 0x010101u, 4);
    int rows = p.height < 0 ? -p.height : p.height;
    for (int y = rows - 1; y >= 0; --y) {
        Bytes row = row_bytes(p, y);
        f.insert(f.end(), row.begin(), row.end());
    }
    put_le(f, 2, static_cast<std::uint32_t>(f.size()), 4);
    put_le(f, 34, static_cast<std::uint32_t>(f.size() - data_offset(p)), 4);
    return f;
}

// A 24-bit picture of the colours colour(x, y).
inline Picture rgb_picture(int width, int height, std::function<Rgb(int, int)> colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixel = [colour](int x, int y) {
        Rgb c = colour(x, y);
        return Bytes{c.b, c.g, c.r};
    };
    return p;
}

// A colour that tells every pixel of a picture apart.
inline Rgb distinct(int x, int y) {
    return {static_cast<std::uint8_t>(x * 7 + 1), static_cast<std::uint8_t>(y * 11 + 2),
            static_cast<std::uint8_t>((x + y) * 13 + 3)};
}

}  // namespace bmptest
