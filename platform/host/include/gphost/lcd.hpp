// The LCD pages as the layer and the tests see them. Both pages live in
// the lasting state; each holds 320 x 240 pixels column by column from the
// left, each column from its bottom pixel up: one byte a pixel in 8-bit
// mode, one 16-bit colour word a pixel in 16-bit mode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/lcd.h"

namespace gphost::lcd {

constexpr int kWidth = GP_LCD_WIDTH;
constexpr int kHeight = GP_LCD_HEIGHT;
// The display refreshes kRefreshesPer times in kRefreshTicks ticks (60 Hz);
// a page flip takes effect, and returns, at the next refresh.
constexpr std::uint64_t kRefreshesPer = 60;
constexpr std::uint64_t kRefreshTicks = 1000;

// Index of pixel (x, y), y counted from the top, in a page: a byte index in
// 8-bit mode, a word index in 16-bit mode.
constexpr std::size_t pixel_index(int x, int y) {
    return static_cast<std::size_t>(x) * kHeight + static_cast<std::size_t>(kHeight - 1 - y);
}

// The memory of LCD page 0 or 1 (kLcdPageBytes bytes).
std::uint8_t *page_memory(int page);
// The LCD page whose pixels a surface record points at, or -1.
int page_of(const GpDrawSurface *surface);

// Pixel (x, y) of a page read as 8-bit index or as 16-bit colour word.
std::uint8_t pixel8(int page, int x, int y);
std::uint16_t pixel16(int page, int x, int y);

}  // namespace gphost::lcd
