/*
 * Works out from a BMP file's bytes what a reader should get for a pixel. bmp_header() decodes the
 * fields once; bmp_pixel_value() then combines the pixel width and the position from the other two
 * functions and gathers the bytes. No state is kept between calls.
 */
#include "bmpfile.hpp"

#include "programs.hpp"

namespace fuzzrig {

std::optional<BmpHeader> bmp_header(const Bytes &f) {
    // The size test comes first, so that the reads below stay inside the file.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || word_at(f, 6) != 0) return std::nullopt;
    auto half = [&](std::size_t at) { return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8)); };
    BmpHeader h;
    h.file_size = word_at(f, 2);
    h.reserved = 0;
    h.data_offset = word_at(f, 10);
    h.info_size = word_at(f, 14);
    h.width = static_cast<std::int32_t>(word_at(f, 18));
    h.height = static_cast<std::int32_t>(word_at(f, 22));
    h.planes = half(26);
    h.bit_count = static_cast<std::int16_t>(half(28));
    h.compression = word_at(f, 30);
    h.image_size = word_at(f, 34);
    h.x_resolution = word_at(f, 38);
    h.y_resolution = word_at(f, 42);
    h.colours_used = word_at(f, 46);
    h.colours_important = word_at(f, 50);
    return h;
}

std::int64_t bmp_bytes_per_pixel(const BmpHeader &h) { return h.bit_count < 0 ? 0 : h.bit_count / 8; }

__int128 bmp_pixel_at(const BmpHeader &h, std::int64_t x, std::int64_t y, std::int64_t bpp) {
    __int128 row = static_cast<__int128>(h.width) * bpp;
    // Width 5 at 3 bytes: 15 becomes 16. A negative width counts as an empty row.
    row = row < 0 ? 0 : (row + 3) / 4 * 4;
    return static_cast<__int128>(h.data_offset) + (static_cast<__int128>(h.height) - 1 - y) * row +
           static_cast<__int128>(x) * bpp;
}

std::uint32_t bmp_pixel_value(const BmpHeader &h, const Bytes &f, std::int64_t x, std::int64_t y) {
    std::int64_t bpp = bmp_bytes_per_pixel(h);
    std::int64_t count = bpp < 4 ? bpp : 4;
    __int128 at = bmp_pixel_at(h, x, y, bpp);
    // Tested before the position is narrowed to 64 bits. Bit counts below 8 give no bytes and so
    // 0.
    if (count == 0 || at > kBmpSeekLimit) return 0;
    std::uint32_t v = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint64_t p = static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(i);
        if (p < f.size()) v |= static_cast<std::uint32_t>(f[p]) << (8 * i);
    }
    return v;
}

}  // namespace fuzzrig
