// Blits, rectangles and lines on the LCD pages. Every call clips to the
// surface (and to its clip rectangle), whatever its coordinates, and the
// blits read a picture only inside its own columns.
//
// Pictures are stored like the pages: column by column from the left, each
// column from its bottom pixel up. A blit takes a source column's length
// in bytes rounded up to a multiple of 4: an 8-bit picture of height h has
// columns of h rounded up to 4 bytes, a 16-bit one columns of 2h rounded up
// to 4 bytes. Pixel (x, y) of the picture is then element
// x * column + (h - 1 - y); a blit never reads element w * column or later.
#include "gphost/draw.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gphost/layer.hpp"
#include "gphost/lcd.hpp"

namespace gphost::draw {
namespace {

using i64 = std::int64_t;
constexpr i64 kColumn = lcd::kHeight;  // pixels a page column

// The destination range [lo, hi) of one axis of a blit that lies inside the
// visible range and whose source lies inside the picture: destination d
// reads source d - start + source_start.
struct Span {
    i64 lo, hi;
};
Span clip_axis(i64 start, i64 size, i64 source_start, i64 source_size, i64 visible_lo, i64 visible_hi) {
    i64 shift = start - source_start;
    return {std::max({start, shift, visible_lo}), std::min({start + size, shift + source_size, visible_hi})};
}

// Where a clipped blit reads and writes, in pixels: ncols runs of `run`
// pixels; run i goes from source element src_first + i * src_column to
// page element (x0 + i) * kColumn + dst_first.
struct Blit {
    i64 x0, ncols, run, dst_first;
    i64 src_first, src_column;
    i64 source_elements() const { return (ncols - 1) * src_column + run; }
};

bool plan_blit(const GpRect *clip, int x, int y, int w, int h, int sx, int sy, int sw, int sh, i64 column,
               Blit *b) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
    Area a = visible(clip);
    Span xs = clip_axis(x, w, sx, sw, a.left, a.right);
    Span ys = clip_axis(y, h, sy, sh, a.top, a.bottom);
    if (xs.lo >= xs.hi || ys.lo >= ys.hi) return false;
    i64 first_column = xs.lo - x + sx;
    i64 bottom_row = ys.hi - 1 - y + sy;  // picture row of the runs' bottom pixel
    *b = {xs.lo, xs.hi - xs.lo, ys.hi - ys.lo, kColumn - ys.hi, first_column * column + (sh - 1 - bottom_row), column};
    return true;
}

i64 round_up(i64 v, i64 step) { return (v + step - 1) / step * step; }

// The bytes a blit reads, copied aside when they overlap the page it
// writes (a page blitted onto itself), so that it reads the picture as it
// was before the call.
const std::uint8_t *unaliased(const std::uint8_t *first, std::size_t bytes, const std::uint8_t *page,
                              std::vector<std::uint8_t> &copy) {
    auto a = reinterpret_cast<std::uintptr_t>(first);
    auto p = reinterpret_cast<std::uintptr_t>(page);
    if (a < p + kLcdPageBytes && p < a + bytes) {
        copy.assign(first, first + bytes);
        return copy.data();
    }
    return first;
}

// A clipped blit as runs of bytes: `count` runs of `bytes` bytes, each
// `src_step` bytes after the last in the source and `dst_step` on the page.
// Whole page columns from a picture whose columns are just as long lie end
// to end in both: then the blit is one run.
struct Runs {
    i64 count;
    std::size_t bytes, src_step, dst_step;
};
Runs runs_of(const Blit &b, std::size_t size) {
    if (b.run == kColumn && b.src_column == kColumn)
        return {1, static_cast<std::size_t>(b.ncols * kColumn) * size, 0, 0};
    return {b.ncols, static_cast<std::size_t>(b.run) * size, static_cast<std::size_t>(b.src_column) * size,
            static_cast<std::size_t>(kColumn) * size};
}

// Calls run(dst, src, bytes) for each run of a blit of `size`-byte pixels,
// reading the source copied aside when it overlaps the page.
template <typename RunFn>
void blit_runs(std::uint8_t *page, const std::uint8_t *source, const Blit &b, std::size_t size, RunFn run) {
    std::vector<std::uint8_t> copy;
    const std::uint8_t *src =
        unaliased(source + b.src_first * size, static_cast<std::size_t>(b.source_elements()) * size, page, copy);
    std::uint8_t *dst = page + ((b.x0 * kColumn) + b.dst_first) * size;
    Runs r = runs_of(b, size);
    for (i64 i = 0; i < r.count; ++i, src += r.src_step, dst += r.dst_step) run(dst, src, r.bytes);
}

// Copies whole column runs of `size`-byte pixels.
void copy_columns(std::uint8_t *page, const std::uint8_t *source, const Blit &b, std::size_t size) {
    blit_runs(page, source, b, size,
              [](std::uint8_t *dst, const std::uint8_t *src, std::size_t n) { std::memcpy(dst, src, n); });
}

// d[k] = s[k] where s[k] is not the transparent colour. Branch-free, so it
// vectorises (with wider vectors where the CPU has them); the source never
// overlaps the page here (blit_runs copied it aside).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void keep_transparent(std::uint8_t *__restrict d, const std::uint8_t *__restrict s, std::size_t n,
                      std::uint8_t clear) {
    for (std::size_t k = 0; k < n; ++k) d[k] = s[k] == clear ? d[k] : s[k];
}

// Copies the column runs of 8-bit pixels but those of the transparent colour.
void copy_opaque_pixels(std::uint8_t *page, const std::uint8_t *source, const Blit &b, std::uint8_t clear) {
    blit_runs(page, source, b, 1, [clear](std::uint8_t *dst, const std::uint8_t *src, std::size_t n) {
        keep_transparent(dst, src, n, clear);
    });
}

void fill_box(std::uint8_t *page, const Area &a, i64 left, i64 top, i64 right, i64 bottom, std::uint8_t colour) {
    left = std::max<i64>(left, a.left);
    top = std::max<i64>(top, a.top);
    right = std::min<i64>(right, a.right);
    bottom = std::min<i64>(bottom, a.bottom);
    if (left >= right || top >= bottom) return;
    for (i64 x = left; x < right; ++x)
        std::memset(page + x * kColumn + (kColumn - bottom), colour, static_cast<std::size_t>(bottom - top));
}

void plot(std::uint8_t *page, const Area &a, i64 x, i64 y, std::uint8_t colour) {
    if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
        page[lcd::pixel_index(static_cast<int>(x), static_cast<int>(y))] = colour;
}

// The minor-axis offset of a line's pixel at `along` steps on its major
// axis: the point nearest the exact line, halves rounded up, that is
// floor((2 * along * minor + major) / (2 * major)). Coordinates span the
// whole int range: along and |minor| are at most major (below 2^32), so
// their product fits 64 unsigned bits, and is split by major into whole
// steps and a rest.
i64 minor_offset(i64 along, i64 major, i64 minor) {
    auto m = static_cast<std::uint64_t>(major);
    std::uint64_t product = static_cast<std::uint64_t>(along) * static_cast<std::uint64_t>(minor < 0 ? -minor : minor);
    auto whole = static_cast<i64>(product / m);
    std::uint64_t twice_rest = 2 * (product % m);
    return minor < 0 ? -whole - (twice_rest > m ? 1 : 0) : whole + (twice_rest >= m ? 1 : 0);
}

// A slanted line, drawn only where it crosses the area; both end points
// are drawn, and so are the same pixels whichever end comes first.
void slanted_line(std::uint8_t *page, const Area &a, i64 x1, i64 y1, i64 x2, i64 y2, std::uint8_t colour) {
    if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        for (i64 x = std::max<i64>(x1, a.left); x <= std::min<i64>(x2, a.right - 1); ++x)
            plot(page, a, x, y1 + minor_offset(x - x1, x2 - x1, y2 - y1), colour);
    } else {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        for (i64 y = std::max<i64>(y1, a.top); y <= std::min<i64>(y2, a.bottom - 1); ++y)
            plot(page, a, x1 + minor_offset(y - y1, y2 - y1, x2 - x1), y, colour);
    }
}

}  // namespace

Area visible(const GpRect *clip) {
    Area a{0, 0, lcd::kWidth, lcd::kHeight};
    if (clip) {
        a.left = std::max(a.left, clip->left);
        a.top = std::max(a.top, clip->top);
        a.right = std::min(a.right, clip->right);
        a.bottom = std::min(a.bottom, clip->bottom);
    }
    return a;
}

std::uint8_t *target(const GpDrawSurface *surface, const char *call) {
    int page = lcd::page_of(surface);
    if (page < 0) {
        trace("lcd: %s on a surface that is no LCD page", call);
        return nullptr;
    }
    return lcd::page_memory(page);
}

}  // namespace gphost::draw

using gphost::draw::Blit;

GPAPI void GpBitBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx,
                    int sy, int sw, int sh) {
    std::uint8_t *page = gphost::draw::target(surface, "GpBitBlt");
    Blit b;
    if (!page || !src || !gphost::draw::plan_blit(clip, x, y, w, h, sx, sy, sw, sh, gphost::draw::round_up(sh, 4), &b))
        return;
    gphost::draw::copy_columns(page, src, b, 1);
}

GPAPI void GpTransBlt(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const u8 *src, int sx,
                      int sy, int sw, int sh, int transparent) {
    std::uint8_t *page = gphost::draw::target(surface, "GpTransBlt");
    Blit b;
    if (!page || !src || !gphost::draw::plan_blit(clip, x, y, w, h, sx, sy, sw, sh, gphost::draw::round_up(sh, 4), &b))
        return;
    gphost::draw::copy_opaque_pixels(page, src, b, static_cast<std::uint8_t>(transparent));
}

GPAPI void GpBitBlt16(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, const void *src, int sx,
                      int sy, int sw, int sh) {
    std::uint8_t *page = gphost::draw::target(surface, "GpBitBlt16");
    Blit b;
    // A column of 2 * sh bytes rounded up to 4: sh words rounded up to 2.
    if (!page || !src || !gphost::draw::plan_blit(clip, x, y, w, h, sx, sy, sw, sh, gphost::draw::round_up(sh, 2), &b))
        return;
    gphost::draw::copy_columns(page, static_cast<const std::uint8_t *>(src), b, 2);
}

GPAPI void GpRectFill(const GpRect *clip, GpDrawSurface *surface, int x, int y, int w, int h, int colour) {
    std::uint8_t *page = gphost::draw::target(surface, "GpRectFill");
    if (!page || w <= 0 || h <= 0) return;
    gphost::draw::fill_box(page, gphost::draw::visible(clip), x, y, std::int64_t{x} + w, std::int64_t{y} + h,
                           static_cast<std::uint8_t>(colour));
}

GPAPI void GpRectDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour) {
    std::uint8_t *page = gphost::draw::target(surface, "GpRectDraw");
    if (!page) return;
    std::int64_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    auto c = static_cast<std::uint8_t>(colour);
    gphost::draw::Area a = gphost::draw::visible(nullptr);
    gphost::draw::fill_box(page, a, l, t, r + 1, t + 1, c);
    gphost::draw::fill_box(page, a, l, b, r + 1, b + 1, c);
    gphost::draw::fill_box(page, a, l, t, l + 1, b + 1, c);
    gphost::draw::fill_box(page, a, r, t, r + 1, b + 1, c);
}

GPAPI void GpLineDraw(GpDrawSurface *surface, int x1, int y1, int x2, int y2, int colour) {
    std::uint8_t *page = gphost::draw::target(surface, "GpLineDraw");
    if (!page) return;
    auto c = static_cast<std::uint8_t>(colour);
    gphost::draw::Area a = gphost::draw::visible(nullptr);
    if (x1 == x2 || y1 == y2) {
        gphost::draw::fill_box(page, a, std::min(x1, x2), std::min(y1, y2), std::int64_t{std::max(x1, x2)} + 1,
                               std::int64_t{std::max(y1, y2)} + 1, c);
        return;
    }
    gphost::draw::slanted_line(page, a, x1, y1, x2, y2, c);
}
