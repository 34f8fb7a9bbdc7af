// BMP picture files as the bmp module reads them, worked out from the
// layout alone: the header fields and where each pixel's bytes stand.
#pragma once

#include <cstdint>
#include <optional>

#include "bundle.hpp"

namespace fuzzrig {

struct BmpHeader {
    std::uint32_t file_size, reserved, data_offset, info_size;
    std::int32_t width, height;
    std::uint16_t planes;
    std::int16_t bit_count;
    std::uint32_t compression, image_size, x_resolution, y_resolution, colours_used, colours_important;
};

// The 54 bytes of the headers, when the file holds them and begins "BM"
// with a reserved word of 0.
std::optional<BmpHeader> bmp_header(const Bytes &file);

// Bytes a pixel: the bit count / 8, none for a negative count.
std::int64_t bmp_bytes_per_pixel(const BmpHeader &h);
// Where pixel (x, y) of the picture (y from the top, inside it) stands:
// rows bottom-up, each padded to a multiple of 4 bytes. Worked out
// without limits, so that a position no seek reaches shows as such.
__int128 bmp_pixel_at(const BmpHeader &h, std::int64_t x, std::int64_t y, std::int64_t bpp);
// The value GetPixel gives for a pixel inside the picture: its first
// bytes (at most four), 0 for bytes the file does not hold or a position
// beyond a seek's reach.
std::uint32_t bmp_pixel_value(const BmpHeader &h, const Bytes &file, std::int64_t x, std::int64_t y);

constexpr std::int64_t kBmpSeekLimit = 0x7FFFFFFF;

}  // namespace fuzzrig
