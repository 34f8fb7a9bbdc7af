// The system font: 8 x 16 pixels a character, no extra spacing, for the
// printable ASCII bytes 0x20 to 0x7E. Every other byte draws a small box.
#pragma once

#include <cstdint>

namespace gphost::font {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

// The 16 rows of the glyph drawn for byte c, top row first; bit 7 of a row
// is the glyph's left column.
const std::uint8_t *glyph(unsigned char c);
// Whether c has a glyph of its own (false: it draws the box).
bool has_glyph(unsigned char c);

}  // namespace gphost::font
