// What the drawing calls share: the page a surface record stands for and
// the part of it that a call may write.
#pragma once

#include <cstdint>

#include "console/lcd.h"

namespace gphost::draw {

// Columns [left, right) and rows [top, bottom) of a page.
struct Area {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

// The whole surface, cut to the clip rectangle when there is one. A clip
// holds the pixels left <= x < right and top <= y < bottom.
Area visible(const GpRect *clip);

// The page memory that `call` draws into, or null (with a trace line) when
// the surface is null or no LCD page.
std::uint8_t *target(const GpDrawSurface *surface, const char *call);

}  // namespace gphost::draw
