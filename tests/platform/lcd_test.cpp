// LCD pages, blits, rectangles, lines, text and screenshots, checked pixel
// by pixel against a plain per-pixel model of what each call should draw.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/font.hpp"
#include "gphost/harness.hpp"
#include "gphost/lcd.hpp"
#include "gphost/screenshot.hpp"
#include "gphost/sim.hpp"
#include "testutil.hpp"
#include "trace_capture.hpp"

using gphost::Harness;
using gphost::shot::Rgb;

namespace {

// Draws inside Harness::run, reads the whole page back and compares it with a page computed by
// simple rules. The usual path is to fill the page with a ground value, make one call, collect
// page_pixels and hand it with a model to first_difference, which answers an empty string when
// they agree. The ground has to be laid again before the next call, because the comparison also
// covers pixels the call must leave alone. Mode, shown page and page contents outlast a run of the
// same harness, so the tests build their own. Journal, trace and image files are checked as well.
constexpr int W = 320, H = 240;
// This is 238. pixel_value gives 239 or 1 to 200, so a pixel left undrawn cannot pass for a drawn
// one.
constexpr u8 kGround = 0xEE;
constexpr u16 kGround16 = 0x4242;

// Every pixel of a page, in 8-bit or 16-bit reading.
std::vector<int> page_pixels(int page, bool words) {
    // The result is in row order, with (x, y) at index y * W + x. That is not the order of the
    // page memory, which runs in columns from the bottom up.
    std::vector<int> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            out.push_back(words ? gphost::lcd::pixel16(page, x, y) : gphost::lcd::pixel8(page, x, y));
    return out;
}

// The page a call should leave: f(x, y) for every pixel.
std::vector<int> model(const std::function<int(int, int)> &f) {
    // Must walk the pixels in the same order as page_pixels, since the two vectors are compared
    // index by index.
    std::vector<int> out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) out.push_back(f(x, y));
    return out;
}

// First pixel where two pages differ, for a readable failure.
std::string first_difference(const std::vector<int> &got, const std::vector<int> &want) {
    // The index is turned back into a position: i = 325 is (5, 1). The loop runs over got, so want
    // must be at least as long.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "at (" + std::to_string(i % W) + ", " + std::to_string(i / W) + "): got " + std::to_string(got[i]) +
                   ", want " + std::to_string(want[i]);
    return "";
}

void fill_ground(int page) {
    std::memset(gphost::lcd::page_memory(page), kGround, gphost::kLcdPageBytes);
}
void fill_ground16(int page) {
    u8 *m = gphost::lcd::page_memory(page);
    // Each pixel takes two bytes, copied with memcpy because the page is handed out as bytes. This
    // fills all of kLcdPageBytes, the same span as fill_ground.
    for (std::size_t i = 0; i < gphost::kLcdPageBytes; i += 2) std::memcpy(m + i, &kGround16, 2);
}

GpDrawSurface surface(int page) {
    GpDrawSurface s{};
    // A failed fetch is recorded against the running test but does not stop it; the caller then
    // gets whatever is in the record, which starts as zeros.
    EXPECT_EQ(GpLcdSurfaceGet(&s, page), 0);
    return s;
}

// A picture laid out for the blits: columns from the left, each from its
// bottom pixel up, `column` elements a column. Padding holds `pad`, which
// must never reach the screen. The buffer is exactly w * column elements,
// so that the sanitizer catches a read past it.
template <typename T>
struct Picture {
    // Here column is the distance between the starts of two columns, in elements and not bytes. It
    // must be at least h, or the columns would overlap.
    int w, h, column;
    std::vector<T> data;
    Picture(int w_, int h_, int column_, T pad, const std::function<T(int, int)> &f)
        : w(w_), h(h_), column(column_), data(static_cast<std::size_t>(w_ > 0 ? w_ : 0) * column_, pad) {
        // With h = 5 and column = 8, pixel (1, 0) goes to 1 * 8 + 4 = 12 and (1, 4) to 8; elements
        // 13 to 15 keep the padding. A width of 0 leaves the buffer empty and the loop idle.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) data[static_cast<std::size_t>(x) * column + (h - 1 - y)] = f(x, y);
    }
    T at(int x, int y) const { return data[static_cast<std::size_t>(x) * column + (h - 1 - y)]; }
};

// Integer division drops the remainder: 5 to a step of 4 gives 8 / 4 * 4 = 8, and 8 stays 8. Meant
// for a v of zero or more.
int round_up(int v, int step) { return (v + step - 1) / step * step; }

// Picture pixels: never the ground; every seventh one the transparent 239.
u8 pixel_value(int x, int y) { return (x * 3 + y * 5) % 7 == 0 ? 239 : static_cast<u8>(1 + (x * 31 + y * 17) % 200); }
// The value is always odd while kGround16 is even, so the two never meet. The largest is 1 + 2 *
// 29999 = 59999, which fits in 16 bits.
u16 word_value(int x, int y) { return static_cast<u16>(1 + 2 * ((x * 131 + y * 7) % 30000)); }

// x, y, w and h give the area on the page, sx and sy the picture pixel that lands on its top-left
// corner, and pw and ph the size of the picture. The clip counts only when has_clip is set; its
// right and bottom edges lie outside it.
struct BlitCase {
    const char *name;
    int x, y, w, h, sx, sy, pw, ph;
    bool has_clip = false;
    GpRect clip{};
};

// Both the 8-bit and the 16-bit test run this whole table, so a case must hold for either pixel
// size. In "area starting before the picture" the offsets -5 and -6 mean that (30, 30) has no
// source pixel, and the first one drawn is (35, 36), which shows picture pixel (0, 0).
const BlitCase kBlitCases[] = {
    {"inside", 10, 20, 30, 40, 0, 0, 30, 40},
    {"over the left edge", -5, 10, 20, 20, 0, 0, 20, 20},
    {"over the right edge", 310, 10, 20, 20, 0, 0, 20, 20},
    {"over the top edge", 10, -7, 20, 20, 0, 0, 20, 20},
    {"over the bottom edge", 10, 230, 20, 20, 0, 0, 20, 20},
    {"larger than the screen on every side", -40, -30, 400, 300, 0, 0, 400, 300},
    {"area inside the picture", 50, 50, 10, 12, 5, 3, 20, 20},
    {"area reaching past the picture", 0, 0, 50, 50, 10, 10, 20, 20},
    {"area starting before the picture", 30, 30, 20, 20, -5, -6, 20, 20},
    {"height not a multiple of 4", 3, 4, 7, 5, 0, 0, 7, 5},
    {"height 1", 100, 100, 9, 1, 0, 0, 9, 1},
    {"clip rectangle", 0, 0, 100, 100, 0, 0, 100, 100, true, {10, 20, 50, 40}},
    {"clip larger than the surface", -10, -10, 340, 260, 0, 0, 340, 260, true, {-100, -100, 1000, 1000}},
    {"empty clip", 0, 0, 20, 20, 0, 0, 20, 20, true, {15, 5, 15, 30}},
    {"right of the screen", 320, 10, 20, 20, 0, 0, 20, 20},
    {"below the screen", 10, 240, 20, 20, 0, 0, 20, 20},
    {"end beyond the int range", INT_MAX - 10, 5, 100, 10, 0, 0, 100, 10},
    {"start at the bottom of the int range", INT_MIN, 5, INT_MAX, 10, 0, 0, 20, 10},
    {"zero width", 10, 10, 0, 10, 0, 0, 10, 10},
    {"negative height", 10, 10, 10, -3, 0, 0, 10, 10},
    {"empty picture", 10, 10, 10, 10, 0, 0, 0, 10},
    {"whole columns of a picture as high as the page", 0, 0, 320, 240, 0, 0, 320, 240},
    {"whole columns, shifted right and cut", 50, 0, 300, 240, 0, 0, 300, 240},
    {"whole columns from inside a wider picture", -3, 0, 100, 240, 7, 0, 120, 240},
    {"whole columns, clipped to fewer rows", 0, 0, 40, 240, 0, 0, 40, 240, true, {0, 1, 320, 240}},
};

// What a blit leaves at (px, py): the picture pixel that lands there, else
// the ground.
template <typename T>
int blit_model(const BlitCase &c, const Picture<T> &pic, int ground, int px, int py, int transparent = -1) {
    // The edges are half open, so the empty clip, with left and right both 15, lets no pixel
    // through.
    if (c.has_clip && (px < c.clip.left || px >= c.clip.right || py < c.clip.top || py >= c.clip.bottom))
        return ground;
    // Widened before subtracting: with c.x at INT_MIN, px - c.x would not fit in an int.
    long long dx = px - static_cast<long long>(c.x), dy = py - static_cast<long long>(c.y);
    if (dx < 0 || dx >= c.w || dy < 0 || dy >= c.h) return ground;
    // The area may start before the picture or reach past it, so the source position needs its own
    // check. With sx = 10, pw = 20 and x = 0, columns 0 to 9 of the page are drawn and column 10
    // stays ground.
    long long qx = c.sx + dx, qy = c.sy + dy;
    if (qx < 0 || qx >= c.pw || qy < 0 || qy >= c.ph) return ground;
    int v = pic.at(static_cast<int>(qx), static_cast<int>(qy));
    // The default of -1 equals no 8-bit or 16-bit pixel, so an opaque blit keeps them all.
    return v == transparent ? ground : v;
}

}  // namespace

TEST(LcdPages, SurfaceRecordsAndShownPage) {
    Harness h;
    h.run([&] {
        GpDrawSurface s0{}, s1{};
        EXPECT_EQ(GpLcdSurfaceGet(&s0, 0), 0);
        EXPECT_EQ(GpLcdSurfaceGet(&s1, 1), 0);
        EXPECT_EQ(s0.pixels, gphost::lcd::page_memory(0));
        EXPECT_EQ(s1.pixels, gphost::lcd::page_memory(1));
        // The refused calls get s0 again, and s0 is shown further down. They must therefore leave
        // it a record of page 0, or the later check of shown_page would fail.
        EXPECT_NE(GpLcdSurfaceGet(&s0, 2), 0);
        EXPECT_NE(GpLcdSurfaceGet(&s0, -1), 0);
        EXPECT_NE(GpLcdSurfaceGet(nullptr, 0), 0);

        GpSurfaceFlip(&s1);
        EXPECT_EQ(h.state().lcd.shown_page, 1u);
        GpSurfaceSet(&s0);
        EXPECT_EQ(h.state().lcd.shown_page, 0u);
        GpDrawSurface stray{};
        GpSurfaceFlip(&stray);
        EXPECT_EQ(h.state().lcd.shown_page, 0u) << "a record of no page shows nothing";
        // Three calls were made but two flips are expected, since the stray record shows nothing.
        // The assert stops the lambda before flips[0] is read from a list that may be empty.
        ASSERT_EQ(h.journal().flips.size(), 2u);
        EXPECT_EQ(h.journal().flips[0].page, 1);
    });
}

TEST(LcdPages, ModeShownPageAndContentsLastAcrossAHandOver) {
    Harness h;
    h.run([&] {
        GpDrawSurface s1 = surface(1);
        GpRectFill(nullptr, &s1, 0, 0, 320, 240, 77);
        GpSurfaceFlip(&s1);
    });
    // A new run on the same harness, with nothing set up again: what it finds has to come from the
    // run before.
    h.run([&] {
        EXPECT_EQ(h.state().lcd.shown_page, 1u);
        EXPECT_EQ(gphost::lcd::pixel8(1, 319, 239), 77);
        // The 16-bit mode points the LCD at page 0, whose memory holds a
        // whole page of colour words.
        EXPECT_EQ(GpGraphicModeSet(16, nullptr), 0);
        EXPECT_EQ(h.state().lcd.shown_page, 0u);
        GpDrawSurface s0 = surface(0);
        EXPECT_EQ(s0.bpp, 16);
        // A depth of 12 is refused, and the refusal must not disturb the mode: the next run still
        // expects 16 bits.
        EXPECT_NE(GpGraphicModeSet(12, nullptr), 0);
    });
    h.run([&] {
        EXPECT_EQ(h.state().lcd.mode_bits, 16u);
        EXPECT_EQ(surface(0).bpp, 16);
    });
}

TEST(LcdPages, ColumnsRunFromTheBottomPixelUp) {
    Harness h;
    h.run([&] {
        fill_ground(0);
        GpDrawSurface s = surface(0);
        // Pixel (x, y) sits at byte x * 240 + 239 - y. So (0, 0) is byte 239, (1, 239) is byte 240
        // and (319, 0) is 319 * 240 + 239 = 76799.
        const u8 *m = s.pixels;
        GpRectFill(nullptr, &s, 0, 0, 1, 1, 1);       // top-left: byte 239
        GpRectFill(nullptr, &s, 0, 239, 1, 1, 2);     // bottom-left: byte 0
        GpRectFill(nullptr, &s, 1, 239, 1, 1, 3);     // bottom of the second column: byte 240
        GpRectFill(nullptr, &s, 319, 0, 1, 1, 4);     // top-right: the last byte
        EXPECT_EQ(m[239], 1);
        EXPECT_EQ(m[0], 2);
        EXPECT_EQ(m[240], 3);
        EXPECT_EQ(m[76799], 4);
        // Byte 1 is pixel (0, 238), just above the bottom-left one. It shows that the fill of one
        // pixel did not spill along the column.
        EXPECT_EQ(m[1], kGround);

        // A picture's first byte is its bottom pixel; a column of a picture
        // 3 high takes 4 bytes, the fourth never drawn.
        const u8 pic[] = {10, 11, 12, 99, 20, 21, 22, 99};
        GpBitBlt(nullptr, &s, 100, 50, 2, 3, pic, 0, 0, 2, 3);
        EXPECT_EQ(gphost::lcd::pixel8(0, 100, 52), 10);
        EXPECT_EQ(gphost::lcd::pixel8(0, 100, 50), 12);
        EXPECT_EQ(gphost::lcd::pixel8(0, 101, 52), 20);
        EXPECT_EQ(gphost::lcd::pixel8(0, 101, 50), 22);
        // The rows just above and below the picture must still be ground, which is where a 99
        // would show if the padding byte were drawn.
        EXPECT_EQ(gphost::lcd::pixel8(0, 100, 49), kGround);
        EXPECT_EQ(gphost::lcd::pixel8(0, 100, 53), kGround);
    });
}

TEST(LcdBlit, EightBitBlitsClipOnEverySide) {
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const BlitCase &c : kBlitCases) {
            SCOPED_TRACE(c.name);
            // Columns are padded to a multiple of 4 bytes. The padding 0xA5 is 165, a value the
            // picture itself may hold, so it is the position in the full comparison that gives a
            // stray one away.
            Picture<u8> pic(c.pw, c.ph, round_up(c.ph, 4), 0xA5, pixel_value);
            const GpRect *clip = c.has_clip ? &c.clip : nullptr;

            fill_ground(0);
            GpBitBlt(clip, &s, c.x, c.y, c.w, c.h, pic.data.data(), c.sx, c.sy, c.pw, c.ph);
            auto want = model([&](int x, int y) { return blit_model(c, pic, kGround, x, y); });
            EXPECT_EQ(first_difference(page_pixels(0, false), want), "") << "GpBitBlt";

            fill_ground(0);
            GpTransBlt(clip, &s, c.x, c.y, c.w, c.h, pic.data.data(), c.sx, c.sy, c.pw, c.ph, 239);
            // Same area and clip as the opaque model, but picture pixels of 239 now leave the
            // ground showing.
            want = model([&](int x, int y) { return blit_model(c, pic, kGround, x, y, 239); });
            EXPECT_EQ(first_difference(page_pixels(0, false), want), "") << "GpTransBlt";
        }
    });
}

TEST(LcdBlit, SixteenBitBlitClipsOnEverySide) {
    Harness h;
    h.run([&] {
        // In a lambda the assert leaves the lambda alone, which is enough here: with the wrong
        // mode none of the drawing below would make sense.
        ASSERT_EQ(GpGraphicModeSet(16, nullptr), 0);
        GpDrawSurface s = surface(0);
        for (const BlitCase &c : kBlitCases) {
            SCOPED_TRACE(c.name);
            // Columns are padded to an even number of words, the same 4 bytes as in the 8-bit
            // test: a height of 5 takes 6 words.
            Picture<u16> pic(c.pw, c.ph, round_up(c.ph, 2), 0xA5A5, word_value);
            fill_ground16(0);
            GpBitBlt16(c.has_clip ? &c.clip : nullptr, &s, c.x, c.y, c.w, c.h, pic.data.data(), c.sx, c.sy, c.pw,
                       c.ph);
            auto want = model([&](int x, int y) { return blit_model(c, pic, kGround16, x, y); });
            EXPECT_EQ(first_difference(page_pixels(0, true), want), "");
        }
    });
}

TEST(LcdBlit, SixteenBitColumnsAndColourWords) {
    Harness h;
    h.run([&] {
        ASSERT_EQ(GpGraphicModeSet(16, nullptr), 0);
        GpDrawSurface s = surface(0);
        fill_ground16(0);
        // A picture 5 high: columns of 6 words, the bottom row in word 0,
        // the top row in word 4; word 5 is never drawn.
        const u16 pic[] = {0xF801, 2, 3, 4, 0xFFFF, 0xDEAD, 0x0001, 7, 8, 9, 10, 0xDEAD};
        GpBitBlt16(nullptr, &s, 110, 95, 2, 5, pic, 0, 0, 2, 5);
        EXPECT_EQ(gphost::lcd::pixel16(0, 110, 99), 0xF801);
        EXPECT_EQ(gphost::lcd::pixel16(0, 110, 95), 0xFFFF);
        EXPECT_EQ(gphost::lcd::pixel16(0, 111, 99), 0x0001);
        EXPECT_EQ(gphost::lcd::pixel16(0, 111, 95), 10);
        EXPECT_EQ(gphost::lcd::pixel16(0, 110, 94), kGround16);
        EXPECT_EQ(gphost::lcd::pixel16(0, 110, 100), kGround16);
        // The page is one 16-bit word a pixel in the same column order.
        u16 word;
        // The offset is 2 * (110 * 240 + 140) = 53080 bytes. The word is copied out because
        // s.pixels points at bytes, whatever the mode.
        std::memcpy(&word, s.pixels + 2 * (110 * 240 + (239 - 99)), 2);
        EXPECT_EQ(word, 0xF801);
    });
}

TEST(LcdBlit, NullSourceDrawsNothing) {
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        fill_ground(0);
        GpBitBlt(nullptr, &s, 0, 0, 320, 240, nullptr, 0, 0, 320, 240);
        GpTransBlt(nullptr, &s, 0, 0, 320, 240, nullptr, 0, 0, 320, 240, 239);
        // The 16-bit call is made on an 8-bit page on purpose: without a source it must leave the
        // page alone too.
        GpBitBlt16(nullptr, &s, 0, 0, 320, 240, nullptr, 0, 0, 320, 240);
        // The other way round: a source that can be read, but no surface to draw on.
        GpBitBlt(nullptr, nullptr, 0, 0, 1, 1, gphost::lcd::page_memory(1), 0, 0, 1, 1);
        EXPECT_EQ(first_difference(page_pixels(0, false), model([](int, int) { return kGround; })), "");
    });
}

TEST(LcdBlit, PageAsPicture) {
    Harness h;
    h.run([&] {
        GpDrawSurface s0 = surface(0), s1 = surface(1);
        u8 *m0 = gphost::lcd::page_memory(0);
        // Neighbouring pixels get different values, so a page shifted by the wrong amount does not
        // match by chance. The copy in before is what all the models below read, since page 0
        // itself is drawn over at the end.
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) m0[gphost::lcd::pixel_index(x, y)] = static_cast<u8>(x ^ (y * 3));
        auto before = page_pixels(0, false);

        // Page 0 onto page 1, shifted: the intro's slide.
        fill_ground(1);
        // Column x of page 1 gets column x + 100 of page 0. Columns 0 to 219 are drawn, and 220 to
        // 319 have no source left and keep the ground.
        GpBitBlt(nullptr, &s1, -100, 0, 320, 240, s0.pixels, 0, 0, 320, 240);
        EXPECT_EQ(first_difference(page_pixels(1, false),
                                   model([&](int x, int y) { return x < 220 ? before[y * W + x + 100] : kGround; })),
                  "");

        // A page onto itself reads the page as it was before the call, in
        // whole columns too, and so does a transparent blit.
        u8 *m1 = gphost::lcd::page_memory(1);
        // Page 1 is made equal to page 0, so that before describes it as well.
        std::memcpy(m1, m0, W * H);
        // Source and target overlap. A plain copy from left to right would write column 9 first
        // and later read it back for column 18, repeating the first nine columns across the page.
        GpBitBlt(nullptr, &s1, 9, 0, 320, 240, s1.pixels, 0, 0, 320, 240);
        EXPECT_EQ(first_difference(page_pixels(1, false),
                                   model([&](int x, int y) { return before[y * W + (x >= 9 ? x - 9 : x)]; })),
                  "");
        std::memcpy(m1, m0, W * H);
        // Shifted the other way, with 0 as the transparent value. Columns 316 to 319 receive
        // nothing, and where the source pixel is 0 the old pixel of the target stays.
        GpTransBlt(nullptr, &s1, -4, 0, 320, 240, s1.pixels, 0, 0, 320, 240, 0);
        EXPECT_EQ(first_difference(page_pixels(1, false), model([&](int x, int y) {
                                       int from = x < 316 ? x + 4 : x;
                                       return before[y * W + from] ? before[y * W + from] : before[y * W + x];
                                   })),
                  "");

        // Now the shift is in both directions, so columns move within themselves too: (7, 5) gets
        // the old (0, 0), while the first 7 columns and the top 5 rows stay as they were.
        GpBitBlt(nullptr, &s0, 7, 5, 320, 240, s0.pixels, 0, 0, 320, 240);
        EXPECT_EQ(first_difference(page_pixels(0, false), model([&](int x, int y) {
                                       return x >= 7 && y >= 5 ? before[(y - 5) * W + x - 7] : before[y * W + x];
                                   })),
                  "");
    });
}

TEST(LcdShapes, RectFillClips) {
    struct Case {
        const char *name;
        int x, y, w, h;
        bool has_clip;
        GpRect clip;
    } cases[] = {
        {"inside", 10, 20, 30, 40, false, {}},
        {"over every edge", -5, -6, 400, 300, false, {}},
        {"over the right and bottom edges", 300, 230, 50, 50, false, {}},
        {"one pixel", 319, 239, 1, 1, false, {}},
        {"zero width", 10, 10, 0, 5, false, {}},
        {"negative height", 10, 10, 5, -5, false, {}},
        {"end beyond the int range", 200, 100, INT_MAX, INT_MAX, false, {}},
        {"clip rectangle", 0, 0, 320, 240, true, {30, 40, 60, 45}},
        {"clip beyond the surface", 0, 0, 320, 240, true, {-50, -50, 500, 500}},
    };
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            fill_ground(0);
            GpRectFill(c.has_clip ? &c.clip : nullptr, &s, c.x, c.y, c.w, c.h, 0x1C5);  // low 8 bits: 0xC5
            auto want = model([&](int x, int y) {
                // The ends are worked out in long long, since 200 + INT_MAX does not fit in an
                // int. The right and bottom ends are outside, so a width of 0 or a negative height
                // fills nothing.
                bool in = x >= c.x && x < static_cast<long long>(c.x) + c.w && y >= c.y &&
                          y < static_cast<long long>(c.y) + c.h;
                if (c.has_clip) in = in && x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                return in ? 0xC5 : kGround;
            });
            EXPECT_EQ(first_difference(page_pixels(0, false), want), "");
        }
    });
}

TEST(LcdShapes, RectDrawIsTheOutlineWithBothCorners) {
    struct Case {
        const char *name;
        int x1, y1, x2, y2;
    } cases[] = {
        {"corners in order", 10, 20, 30, 25},
        {"corners swapped", 30, 25, 10, 20},
        {"one column", 40, 10, 40, 50},
        {"one pixel", 5, 5, 5, 5},
        {"reaching past every edge", -20, -10, 400, 300},
        {"partly off the left", -3, 100, 4, 110},
    };
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            fill_ground(0);
            GpRectDraw(&s, c.x1, c.y1, c.x2, c.y2, 9);
            // The corners may come in either order, so they are sorted first. Unlike the fill, the
            // outline takes in both corners: 10 to 30 by 20 to 25 is 21 pixels wide and 6 high.
            int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2), t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
            auto want = model([&](int x, int y) {
                bool inside = x >= l && x <= r && y >= t && y <= b;
                // An edge that lies off the screen is not moved onto it. For the case from (-20,
                // -10) to (400, 300) no edge is visible and the page stays ground; for the one
                // starting at x = -3 the left side is missing.
                bool edge = x == l || x == r || y == t || y == b;
                return inside && edge ? 9 : kGround;
            });
            EXPECT_EQ(first_difference(page_pixels(0, false), want), "");
        }
    });
}

TEST(LcdShapes, StraightLinesIncludeBothEnds) {
    struct Case {
        const char *name;
        int x1, y1, x2, y2;
    } cases[] = {
        {"horizontal", 10, 20, 30, 20},
        {"horizontal backwards", 30, 20, 10, 20},
        {"vertical", 5, 200, 5, 239},
        {"vertical backwards past the bottom", 5, 260, 5, 200},
        {"one point", 7, 7, 7, 7},
        {"across the whole int range", INT_MIN, 100, INT_MAX, 100},
        {"off the screen", -10, 50, -1, 50},
    };
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            fill_ground(0);
            GpLineDraw(&s, c.x1, c.y1, c.x2, c.y2, 3);
            // A straight line is a rectangle one pixel thick, both ends included, so plain
            // comparisons describe it without any subtraction that could overflow. From INT_MIN to
            // INT_MAX at y = 100 it is the whole of row 100.
            auto want = model([&](int x, int y) {
                return x >= std::min(c.x1, c.x2) && x <= std::max(c.x1, c.x2) && y >= std::min(c.y1, c.y2) &&
                               y <= std::max(c.y1, c.y2)
                           ? 3
                           : kGround;
            });
            EXPECT_EQ(first_difference(page_pixels(0, false), want), "");
        }
    });
}

TEST(LcdShapes, SlantedLinesAreUnbrokenAndTheSameEitherWay) {
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{0, 0, 9, 9}, {0, 0, 4, 2}, {10, 200, 13, 100}, {300, 5, 20, 17}, {-50, -40, 350, 260},
                 {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                         std::to_string(c.y2));
            fill_ground(0);
            GpLineDraw(&s, c.x1, c.y1, c.x2, c.y2, 3);
            auto forward = page_pixels(0, false);
            fill_ground(0);
            GpLineDraw(&s, c.x2, c.y2, c.x1, c.y1, 3);
            // Once both directions are known to give the same page, the checks below need to look
            // at the forward one only.
            EXPECT_EQ(first_difference(page_pixels(0, false), forward), "");
            // One pixel per step on the longer axis, neighbours touching,
            // every pixel within half a pixel of the exact line.
            long double dx = static_cast<long double>(c.x2) - c.x1, dy = static_cast<long double>(c.y2) - c.y1;
            // The longer axis is walked step by step; on a tie, as from (0, 0) to (9, 9), it is x.
            // The divisor below is then never zero as long as the two ends differ, which a new
            // case has to respect.
            bool x_major = std::abs(dx) >= std::abs(dy);
            int last = INT_MIN;
            for (int a = 0; a < (x_major ? W : H); ++a) {
                int hits = 0, at = 0;
                // Scans across the walked axis: down a column if x is the longer one, along a row
                // otherwise. hits counts the line's pixels there and at keeps the last one found.
                for (int b = 0; b < (x_major ? H : W); ++b)
                    if (forward[(x_major ? b * W + a : a * W + b)] == 3) hits++, at = b;
                // The ends are sorted because a line may run backwards, as from y = 200 to y =
                // 100.
                long double lo = x_major ? std::min(c.x1, c.x2) : std::min(c.y1, c.y2);
                long double hi = x_major ? std::max(c.x1, c.x2) : std::max(c.y1, c.y2);
                if (a < lo || a > hi) {
                    EXPECT_EQ(hits, 0) << "step " << a << " lies beyond the end points";
                    continue;
                }
                // The exact position on the shorter axis. From (0, 0) to (4, 2), step 1 gives 0 +
                // 1 * 2 / 4 = 0.5.
                long double exact = x_major ? c.y1 + (a - static_cast<long double>(c.x1)) * dy / dx
                                            : c.x1 + (a - static_cast<long double>(c.y1)) * dx / dy;
                int limit = x_major ? H : W;
                // Within the screen there must be exactly one pixel. Just outside it, say at
                // -0.25, the nearest pixel is 0 and may be drawn, while farther out there is none,
                // so either is accepted.
                if (exact >= 0 && exact <= limit - 1) {
                    ASSERT_EQ(hits, 1) << "step " << a;
                } else {
                    ASSERT_LE(hits, 1) << "step " << a;
                    if (hits == 0) continue;
                }
                // At a tie such as 0.5 both neighbours pass this limit; the fixed pixels after the
                // loop settle which one it is.
                EXPECT_LE(std::abs(at - exact), 0.5L) << "step " << a;
                // INT_MIN stands for no pixel seen yet, so the first visible step has nothing to
                // be compared with.
                if (last != INT_MIN) {
                    EXPECT_LE(std::abs(at - last), 1) << "step " << a;
                }
                last = at;
            }
        }
        fill_ground(0);
        GpLineDraw(&s, 0, 0, 4, 2, 3);
        // Pins down the ties: the exact y is 0.5 at x = 1 and 1.5 at x = 3, and the pixels
        // expected are 1 and 2, the lower ones on the screen.
        for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})
            EXPECT_EQ(gphost::lcd::pixel8(0, x, y), 3) << x << "," << y;
    });
}

namespace {

// The page after drawing text at (x, y) on the ground: the glyphs' inked
// pixels, 8 pixels a byte, '\n' 16 pixels lower at x again.
std::vector<int> text_model(const std::string &text, int x, int y, int colour, const GpRect *clip = nullptr) {
    std::vector<int> page = model([](int, int) { return kGround; });
    int cx = x, cy = y;
    // Read as unsigned, so that a byte such as 0xF1 reaches glyph as 241 and not as a negative
    // number.
    for (unsigned char ch : text) {
        // Only the newline moves the line. Other control bytes, '\r' among them, go on to the
        // glyph lookup and take up a cell.
        if (ch == '\n') {
            cx = x;
            cy += 16;
            continue;
        }
        const std::uint8_t *rows = gphost::font::glyph(ch);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c) {
                int px = cx + c, py = cy + r;
                bool in = px >= 0 && px < W && py >= 0 && py < H;
                if (clip) in = in && px >= clip->left && px < clip->right && py >= clip->top && py < clip->bottom;
                // The highest bit of a row is its leftmost pixel. Bits that are clear change
                // nothing, so whatever was on the page shows through.
                if (in && (rows[r] & (0x80 >> c))) page[py * W + px] = colour;
            }
        // The position moves on even if the glyph was cut off or lay outside. At x = -13 the first
        // glyph covers -13 to -6 and is not seen, and the second shows its last three columns at 0
        // to 2.
        cx += 8;
    }
    return page;
}

}  // namespace

TEST(LcdText, PlacementLinesAndClipping) {
    struct Case {
        const char *name;
        std::string text;
        int x, y;
        bool has_clip;
        GpRect clip;
    } cases[] = {
        {"one line", "Launch failed !", 100, 114, false, {}},
        {"lines start at x again", "ab\ncdef\n\ng", 20, 30, false, {}},
        {"over the left and top edges", "Clip\nme", -13, -9, false, {}},
        {"over the right edge", "right edge", 290, 100, false, {}},
        {"over the bottom edge", "bottom\nbelow", 10, 232, false, {}},
        {"below the screen", "gone", 10, 242, false, {}},
        {"bytes without a glyph", "\x01\x7f\xf1\r\t~", 40, 40, false, {}},
        {"clip rectangle", "clipped text\nsecond", 0, 0, true, {5, 3, 50, 20}},
    };
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            fill_ground(0);
            GpTextOut(c.has_clip ? &c.clip : nullptr, &s, c.x, c.y, c.text.c_str(), 255);
            EXPECT_EQ(first_difference(page_pixels(0, false), text_model(c.text, c.x, c.y, 255,
                                                                          c.has_clip ? &c.clip : nullptr)),
                      "");
        }
        fill_ground(0);
        // Neither a missing text nor a missing surface may draw; one comparison after both calls
        // covers the two.
        GpTextOut(nullptr, &s, 0, 0, nullptr, 255);
        GpTextOut(nullptr, nullptr, 0, 0, "x", 255);
        EXPECT_EQ(first_difference(page_pixels(0, false), model([](int, int) { return kGround; })), "");
    });
}

TEST(LcdText, GlyphsOnlyTouchTheirInkedPixels) {
    Harness h;
    h.run([&] {
        GpDrawSurface s = surface(0);
        fill_ground(0);
        // A second colour is laid under the cell, so that a glyph drawn with a background of its
        // own would show: pixels without ink must still be 14.
        GpRectFill(nullptr, &s, 0, 0, 8, 16, 14);
        GpTextOut(nullptr, &s, 0, 0, "A", 255);
        const std::uint8_t *a = gphost::font::glyph('A');
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(gphost::lcd::pixel8(0, c, r), (a[r] & (0x80 >> c)) ? 255 : 14) << c << "," << r;
    });
}

TEST(LcdText, TheFontHasAGlyphForEveryPrintableByte) {
    std::vector<std::vector<std::uint8_t>> seen;
    // The glyph for 0x80 serves as the box, the shape that stands in for bytes the font does not
    // have; the last loop below holds the other such bytes to it.
    const std::uint8_t *box = gphost::font::glyph(0x80);
    for (int c = 0x21; c <= 0x7E; ++c) {
        const std::uint8_t *g = gphost::font::glyph(static_cast<unsigned char>(c));
        std::vector<std::uint8_t> rows(g, g + 16);
        EXPECT_NE(rows, std::vector<std::uint8_t>(16, 0)) << "glyph '" << char(c) << "' is empty";
        EXPECT_NE(rows, std::vector<std::uint8_t>(box, box + 16)) << "glyph '" << char(c) << "' is the box";
        // Each glyph is compared with all those before it, so the first repeat in the range is
        // reported by its later character.
        for (const auto &other : seen) EXPECT_NE(rows, other) << "glyph '" << char(c) << "' repeats another";
        seen.push_back(rows);
    }
    const std::uint8_t *space = gphost::font::glyph(' ');
    // The space is tested apart from the loop, because an empty glyph is right for it alone among
    // the printable bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(space, space + 16), std::vector<std::uint8_t>(16, 0));
    for (int c : {0x00, 0x0D, 0x1F, 0x7F, 0x80, 0xF1, 0xFF}) {
        EXPECT_FALSE(gphost::font::has_glyph(static_cast<unsigned char>(c)));
        // Compares the pointers, not the rows: bytes without a glyph must get the very same box.
        EXPECT_EQ(gphost::font::glyph(static_cast<unsigned char>(c)), box);
    }
}

TEST(LcdText, WidthIsTheWidestLineAndHeightCountsLines) {
    // The width is 8 times the longest line and the height 16 times the newlines plus one. So
    // "x\n" is 32 high though its second line is empty, and an empty text is still 16 high, while
    // a null one is 0. Bytes without a glyph count 8 like the others.
    struct Case {
        const char *text;
        int width, height;
    } cases[] = {
        {"", 0, 16},
        {"abc", 24, 16},
        {"ab\nabcdef", 48, 32},
        {"abcdef\nab", 48, 32},
        {"x\n", 8, 32},
        {"\n\n", 0, 48},
        {"\xf1\r", 16, 16},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GpTextWidthGet(c.text), c.width) << c.text;
        EXPECT_EQ(GpTextHeightGet(c.text), c.height) << c.text;
    }
    EXPECT_EQ(GpTextWidthGet(nullptr), 0);
    EXPECT_EQ(GpTextHeightGet(nullptr), 0);
}

TEST(LcdText, TextsAreJournalledAndTraced) {
    Harness h;
    TraceCapture capture(h);
    // Set before the run, so that the tick in the journal and the trace is a known number.
    h.state().time.tick = 1234;
    h.run([&] {
        GpDrawSurface s = surface(1);
        // The colour keeps its low 8 bits, 0x1FF becoming 255, while the position is recorded as
        // it was given, even above the top edge.
        GpTextOut(nullptr, &s, 5, -3, "Hi \"you\"\n\xf1", 0x1FF);
        GpSurfaceFlip(&s);
    });
    std::string trace = capture.text();

    ASSERT_EQ(h.journal().texts.size(), 1u);
    const gphost::TextRecord &t = h.journal().texts[0];
    EXPECT_EQ(t.text, "Hi \"you\"\n\xf1");
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, -3);
    EXPECT_EQ(t.colour, 255);
    EXPECT_EQ(t.page, 1);
    EXPECT_EQ(t.tick, 1234u);
    // The trace writes quotes, the newline and the byte 0xF1 as escapes, which keeps a text on one
    // line, and pads the tick to ten places.
    EXPECT_NE(trace.find("[      1234] text \"Hi \\\"you\\\"\\n\\xf1\" at 5,-3 colour 255 page 1\n"), std::string::npos)
        << trace;
    // The flip takes effect at the display's first refresh, 17 ticks into
    // the run (1,000 / 60 rounded up), and is traced then.
    EXPECT_NE(trace.find("[      1251] flip page 1\n"), std::string::npos) << trace;
}

TEST(Screenshot, PaletteAndColourWords) {
    struct Case {
        u8 index;
        Rgb rgb;
    } palette[] = {{0, {0, 0, 0}},       {255, {255, 255, 255}}, {224, {255, 0, 0}},   {28, {0, 255, 0}},
                   {3, {0, 0, 255}},     {252, {255, 255, 0}},   {227, {255, 0, 255}}, {31, {0, 255, 255}},
                   {239, {255, 109, 255}}, {0x49, {72, 72, 85}}};
    // The expected colours fit three bits of red, three of green and two of blue, each scaled to
    // 255 and rounded down. 239 is 111 011 11, so its green is 3 * 255 / 7 = 109; 0x49 is 010 010
    // 01, giving 72, 72 and 85.
    for (const Case &c : palette) EXPECT_EQ(gphost::shot::palette_rgb(c.index), c.rgb) << int(c.index);
    struct Word {
        u16 word;
        Rgb rgb;
    } words[] = {{0xF801, {255, 0, 0}}, {0xFFFF, {255, 255, 255}}, {0x0001, {0, 0, 0}}, {0x0000, {0, 0, 0}},
                 {0x07C1, {0, 255, 0}}, {0x003F, {0, 0, 255}},     {0x8421, {131, 131, 131}}};
    // Five bits each of red, green and blue from the top, with bit 0 no part of the colour: 0x0001
    // and 0x0000 are both black. 0x8421 has 16 in each, and 16 * 255 / 31 gives 131.
    for (const Word &w : words) EXPECT_EQ(gphost::shot::colour_word_rgb(w.word), w.rgb) << w.word;
}

TEST(Screenshot, PngOfTheShownPageMatchesItPixelByPixel) {
    testutil::TempDir dir;
    Harness h;
    std::strcpy(h.state().output.shots_dir, dir.str().c_str());
    // An older, larger file of the shot's name: the shot is the picture alone.
    testutil::write_file(dir / "known.png", std::vector<u8>(200000, 0x5A));
    h.run([&] {
        u8 *m0 = gphost::lcd::page_memory(0), *m1 = gphost::lcd::page_memory(1);
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y) {
                m0[gphost::lcd::pixel_index(x, y)] = static_cast<u8>(x + 3 * y);
                m1[gphost::lcd::pixel_index(x, y)] = 0;
            }
        GpDrawSurface s0 = surface(0);
        GpSurfaceSet(&s0);
        gphost::lcd::take_shot("known");
        // Nothing is drawn between the two shots, so their files must be equal byte for byte. This
        // one starts from no file, the first from the large one, which is what the comparison at
        // the end relies on.
        gphost::lcd::take_shot("again");
        GpDrawSurface s1 = surface(1);
        GpSurfaceFlip(&s1);
        gphost::lcd::take_shot("other");
        // A name that leads out of the directory must write no file there, and is not counted:
        // shots_taken ends at 3.
        gphost::lcd::take_shot("../escape");
    });
    gphost::shot::Image img;
    std::string error;
    ASSERT_TRUE(gphost::shot::read_png((dir / "known.png").string(), &img, &error)) << error;
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);
    // Limits the output to five messages, so that a wholly wrong picture does not print one for
    // each of its 76,800 pixels.
    int wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.at(x, y) != gphost::shot::palette_rgb(static_cast<u8>(x + 3 * y)) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    ASSERT_TRUE(gphost::shot::read_png((dir / "other.png").string(), &img, &error)) << error;
    EXPECT_EQ(img.at(0, 0), (Rgb{0, 0, 0})) << "the shot shows the page shown";
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.png"));
    EXPECT_EQ(h.state().lcd.shots_taken, 3u);
    EXPECT_EQ(testutil::read_file(dir / "known.png"), testutil::read_file(dir / "again.png"))
        << "nothing of the older file is left behind the picture";

    // A file that is absent and one that is no PNG must both come back as false, not end the test
    // program.
    EXPECT_FALSE(gphost::shot::read_png((dir / "missing.png").string(), &img, &error));
    testutil::write_text(dir / "bad.png", "not a picture");
    EXPECT_FALSE(gphost::shot::read_png((dir / "bad.png").string(), &img, &error));
}

TEST(Screenshot, SixteenBitModeAndTheShotsOfARun) {
    testutil::TempDir dir;
    Harness h;
    std::strcpy(h.state().output.shots_dir, dir.str().c_str());
    // With 1, the single flip below leaves a shot of its own, flip-000001.png, next to the final
    // one.
    h.state().output.shot_every_flip = 1;
    h.run([&] {
        ASSERT_EQ(GpGraphicModeSet(16, nullptr), 0);
        GpDrawSurface s = surface(0);
        fill_ground16(0);
        // Two words for a picture 1 wide and 2 high: the height is already even, so the column has
        // no padding. Rows 20 and 21 turn red, and row 22 stays ground.
        const u16 red[] = {0xF801, 0xF801};
        GpBitBlt16(nullptr, &s, 10, 20, 1, 2, red, 0, 0, 1, 2);
        GpSurfaceFlip(&s);
    });
    std::string error;
    // Called after the run has ended, from the state it left behind; the page and the 16-bit mode
    // must still be there for the picture to come out right.
    ASSERT_TRUE(gphost::sim::final_shot(h.state(), &error)) << error;
    // Nothing is drawn after the flip, so both files must show the same pixels.
    for (const char *name : {"flip-000001.png", "final.png"}) {
        gphost::shot::Image img;
        ASSERT_TRUE(gphost::shot::read_png((dir / name).string(), &img, &error)) << name << ": " << error;
        EXPECT_EQ(img.at(10, 20), (Rgb{255, 0, 0})) << name;
        EXPECT_EQ(img.at(10, 21), (Rgb{255, 0, 0})) << name;
        EXPECT_EQ(img.at(10, 22), gphost::shot::colour_word_rgb(kGround16)) << name;
    }
}
