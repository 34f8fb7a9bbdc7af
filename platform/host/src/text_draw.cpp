// Text in the system font: GpTextOut draws only the glyphs' inked pixels,
// 8 pixels a byte, and each '\n' starts a new line 16 pixels lower at the
// first character's x again. Every text drawn is journalled and traced.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/lcd.h"
#include "gpcommon/console_text.hpp"
#include "gphost/draw.hpp"
#include "gphost/font.hpp"
#include "gphost/layer.hpp"
#include "gphost/lcd.hpp"

namespace gphost::text_draw {
namespace {

using i64 = std::int64_t;
using draw::Area;

void draw_glyph(std::uint8_t *page, const Area &a, i64 x, i64 y, const std::uint8_t *rows, std::uint8_t colour) {
    if (x >= a.right || x + font::kWidth <= a.left || y >= a.bottom || y + font::kHeight <= a.top) return;
    for (int r = 0; r < font::kHeight; ++r) {
        i64 py = y + r;
        if (py < a.top || py >= a.bottom || rows[r] == 0) continue;
        for (int c = 0; c < font::kWidth; ++c) {
            i64 px = x + c;
            if ((rows[r] & (0x80u >> c)) && px >= a.left && px < a.right)
                page[lcd::pixel_index(static_cast<int>(px), static_cast<int>(py))] = colour;
        }
    }
}

void draw_text(std::uint8_t *page, const Area &a, int x, int y, const char *text, std::uint8_t colour) {
    i64 cx = x, cy = y;
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') {
            cx = x;
            cy += font::kHeight;
            if (cy >= a.bottom) return;  // every later line lies below the area
            continue;
        }
        draw_glyph(page, a, cx, cy, font::glyph(static_cast<unsigned char>(*p)), colour);
        cx += font::kWidth;
    }
}

// The text as a C string literal, for the trace.
std::string quoted(const char *text) {
    std::string out(4 * std::strlen(text) + 3, '\0');
    out.resize(static_cast<std::size_t>(gpcommon::quote_text(out.data(), text) - out.data()));
    return out;
}

// Lines of a text and the byte count of its longest line.
struct Measure {
    i64 lines = 1;
    i64 widest = 0;
};
Measure measure(const char *text) {
    Measure m;
    i64 line = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '\n') {
            m.lines++;
            line = 0;
        } else {
            m.widest = std::max(m.widest, ++line);
        }
    }
    return m;
}

int saturated(i64 v) { return static_cast<int>(std::min<i64>(v, std::numeric_limits<int>::max())); }

}  // namespace
}  // namespace gphost::text_draw

GPAPI void GpTextOut(const GpRect *clip, GpDrawSurface *surface, int x, int y, const char *text, int colour) {
    using namespace gphost;
    std::uint8_t *page = draw::target(surface, "GpTextOut");
    if (!page || !text) return;
    auto c = static_cast<std::uint8_t>(colour);
    int p = lcd::page_of(surface);
    journal().texts.push_back({text, x, y, c, p, lasting().time.tick});
    if (tracing()) trace("text %s at %d,%d colour %d page %d", text_draw::quoted(text).c_str(), x, y, c, p);
    text_draw::draw_text(page, draw::visible(clip), x, y, text, c);
}

GPAPI int GpTextWidthGet(const char *text) {
    if (!text) return 0;
    return gphost::text_draw::saturated(gphost::text_draw::measure(text).widest * gphost::font::kWidth);
}

GPAPI int GpTextHeightGet(const char *text) {
    if (!text) return 0;
    return gphost::text_draw::saturated(gphost::text_draw::measure(text).lines * gphost::font::kHeight);
}
