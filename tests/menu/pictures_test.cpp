// The shell's pictures and clips: sizes, layout as the blits read it, and
// the features each picture must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "pictures.h"
#include "pictures_icons.h"
#include "shell_test.hpp"
#include "window.h"

using namespace shelltest;

namespace {

// Checks the pictures in two ways: some tests draw through DrawPicture in a harness run and then
// read page 1, the others read single pixels straight from the arrays through at(). A table gives
// each picture's array, real size and dimensions to the drawing test, where G is the colour
// expected under transparent pixels. The clips need no harness, as their samples are examined in
// memory.
constexpr int G = kGround;

struct Picture {
    const char *name;
    const u8 *pixels;
    // Kept apart from bytes because pixels is a plain pointer and no longer knows the length of
    // its array.
    std::size_t size;  // sizeof the array
    std::size_t bytes; // what it must hold
    int w, h;
};

// sizeof has to be taken here, where name is still the array; applied to Picture::pixels it would
// give the size of a pointer.
#define PICTURE(name, bytes, w, h) {#name, name, sizeof name, bytes, w, h}
// One byte a pixel, so bytes equals w times h: menu_titre is 268 x 8 = 2144 and cursor 108 x 24 =
// 2592.
const Picture kPictures[] = {
    PICTURE(menu_titre, 2144, 268, 8),     PICTURE(BigLogo, 4096, 64, 64),
    PICTURE(menu_launcher, 1312, 82, 16),  PICTURE(menu_explorer, 1312, 82, 16),
    PICTURE(menu_pclink, 1312, 82, 16),    PICTURE(menu_rflink, 1312, 82, 16),
    PICTURE(menu_format, 1312, 82, 16),    PICTURE(deco1, 144, 12, 12),
    PICTURE(deco2, 144, 12, 12),           PICTURE(gplogo, 1024, 32, 32),
    PICTURE(gpfw_logo, 1024, 32, 32),      PICTURE(cursor, 2592, 108, 24),
};
#undef PICTURE

int at(const u8 *pixels, int w, int h, int x, int y) { return picture_pixel(pixels, w, h, x, y); }

class Pictures : public ::testing::Test {
protected:
    // Draws a picture at (0, 0) of page 1 over the test ground.
    void draw(const u8 *pixels, int w, int h) {
        auto r = h_.run([&] {
            // Runs again for every draw, since the comparison expects the ground, not the picture
            // before, under transparent pixels.
            open_screens(1);
            DrawPicture(pixels, 0, 0, w, h);
        });
        // A failed ASSERT leaves only draw(), so the calling test goes on to its own checks.
        ASSERT_TRUE(r.returned) << r.message;
    }
    gphost::Harness h_;
};

TEST_F(Pictures, EachDrawsAsStoredWithItsTransparentPixelsLeavingTheGround) {
    for (const Picture &p : kPictures) {
        EXPECT_EQ(p.size, p.bytes) << p.name;
        EXPECT_EQ(p.h % 4, 0) << p.name;
        draw(p.pixels, p.w, p.h);
        EXPECT_EQ(picture_mismatch(1, p.pixels, p.w, p.h, 0, 0, G), "") << p.name;
        // std::find gives the end pointer when nothing matches, so inequality means at least one
        // transparent pixel. The search is bounded by the real array size, not by the expected
        // one.
        EXPECT_NE(std::find(p.pixels, p.pixels + p.size, COLOUR_TRANSPARENT), p.pixels + p.size)
            << p.name << " has a transparent part";
    }
}

TEST_F(Pictures, LabelsAreWhiteCapitalsOutlinedInBlack) {
    for (const u8 *label : {menu_launcher, menu_explorer, menu_pclink, menu_rflink, menu_format}) {
        int white = 0;
        for (int x = 0; x < MENU_LABEL_W; ++x) {
            for (int y = 0; y < MENU_LABEL_H; ++y) {
                int c = at(label, MENU_LABEL_W, MENU_LABEL_H, x, y);
                ASSERT_TRUE(c == COLOUR_WHITE || c == COLOUR_BLACK || c == COLOUR_TRANSPARENT) << c;
                if (c != COLOUR_WHITE) continue;
                ++white;
                // The eight neighbours of a white pixel must be black or white. The pixel itself
                // is visited too, at dx = dy = 0, and passes because it is white.
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        int nx = x + dx, ny = y + dy;
                        // Must come before at(), which would otherwise be asked for a pixel
                        // outside the picture. It also means that no white may lie in the
                        // outermost rows or columns.
                        ASSERT_TRUE(nx >= 0 && ny >= 0 && nx < MENU_LABEL_W && ny < MENU_LABEL_H);
                        EXPECT_NE(at(label, MENU_LABEL_W, MENU_LABEL_H, nx, ny), COLOUR_TRANSPARENT)
                            << "white at (" << x << ", " << y << ") touches the ground";
                    }
            }
        }
        // Without a minimum, a label with no white at all would pass the outline check.
        EXPECT_GT(white, 100);
    }
}

TEST_F(Pictures, FirmwareIconShowsColourBarsAboveTheLettersFW) {
    draw(gpfw_logo, 32, 32);
    std::set<int> bar_colours_top;
    int white_bottom = 0, bars_bottom = 0;
    // The same set serves as a filter and as the expected result: other colours in the upper rows
    // are ignored, but all seven of these must turn up there.
    const std::set<int> bars = {255, 252, 31, 28, 227, 224, 3};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int c = page_pixel(1, x, y);
            if (y < 20 && bars.count(c)) bar_colours_top.insert(c);
            if (y >= 23 && c == COLOUR_WHITE) ++white_bottom;
            // White is left out because the letters use it; any other bar colour from row 22 down
            // counts as a bar reaching into the letters.
            if (y >= 22 && c != COLOUR_WHITE && bars.count(c)) ++bars_bottom;
        }
    EXPECT_EQ(bar_colours_top, bars);
    EXPECT_GT(white_bottom, 30) << "the letters at the bottom";
    EXPECT_EQ(bars_bottom, 0);
}

TEST_F(Pictures, ShapesOnTransparentGround) {
    auto transparent = [](const u8 *p, int w, int h, int x, int y) { return at(p, w, h, x, y) == COLOUR_TRANSPARENT; };
    // Splits the colour byte into its low two bits, top three and middle three. 3 gives 3, 0 and 0
    // and passes; 255 gives 3, 7 and 7 and fails on the top bits.
    auto blue = [](int c) { return (c & 3) >= 2 && (c >> 5) < 4 && ((c >> 2) & 7) < 5; };
    // The disc: transparent corners, blue near its edge, an emblem in the middle.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_TRUE(transparent(gplogo, 32, 32, x, y));
    EXPECT_TRUE(blue(at(gplogo, 32, 32, 16, 3)));
    EXPECT_TRUE(blue(at(gplogo, 32, 32, 28, 16)));
    EXPECT_FALSE(blue(at(gplogo, 32, 32, 16, 16)));
    // The logo: a rounded square with lettering in its lower part.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_TRUE(transparent(BigLogo, 64, 64, x, y));
    int white_low = 0;
    for (int y = 40; y < 64; ++y)
        for (int x = 0; x < 64; ++x) white_low += at(BigLogo, 64, 64, x, y) == COLOUR_WHITE;
    EXPECT_GT(white_low, 80);
    // The dots sit in the lower right corner.
    int dots = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (!transparent(deco2, 12, 12, x, y)) {
                ++dots;
                // Keeps solid pixels beyond the diagonal from (11, 0) to (0, 11), whose sums are
                // 11: (11, 1) passes, (5, 6) does not.
                EXPECT_GE(x + y, 12) << "(" << x << ", " << y << ")";
            }
    // A wholly transparent picture would never reach the check in the loop, so some solid pixels
    // are required.
    EXPECT_GE(dots, 6);
    EXPECT_FALSE(transparent(deco1, 12, 12, 5, 6)) << "the window symbol is solid";
    // The cursor: frame and arrow, transparent inside.
    EXPECT_TRUE(transparent(cursor, 108, 24, 60, 12));
    EXPECT_FALSE(transparent(cursor, 108, 24, 60, 1));
    EXPECT_FALSE(transparent(cursor, 108, 24, 6, 12));
    EXPECT_TRUE(transparent(cursor, 108, 24, 0, 0));
}

TEST(Clips, AreShortTonesThatStartAndEndInSilence) {
    struct Clip {
        const char *name;
        const u8 *samples;
        std::size_t size, bytes;
    } clips[] = {
        {"sound_launcherchoice", sound_launcherchoice, sizeof sound_launcherchoice, 505},
        {"sound_alert", sound_alert, sizeof sound_alert, 505},
        {"sound_changewindow", sound_changewindow, sizeof sound_changewindow, 1010},
    };
    for (const Clip &c : clips) {
        EXPECT_EQ(c.size, c.bytes) << c.name;
        // Samples are unsigned with 128 as the rest level, so the first and last may lie between
        // 125 and 131.
        EXPECT_NEAR(c.samples[0], 128, 3) << c.name;
        EXPECT_NEAR(c.samples[c.size - 1], 128, 3) << c.name;
        auto [lo, hi] = std::minmax_element(c.samples, c.samples + c.size);
        // The samples are promoted to int before the subtraction, so the peak-to-peak range cannot
        // wrap.
        EXPECT_GT(*hi - *lo, 100) << c.name << " is audible";
    }
}

}  // namespace
