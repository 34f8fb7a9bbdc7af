// Windows: their ground with and without a background picture, where
// their parts land, saving and restoring, outlined text and page flips.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics.h"
#include "pictures.h"
#include "shell_test.hpp"
#include "window.h"

using namespace shelltest;

namespace {

constexpr int G = kGround;

struct Point {
    int x, y;
};
struct Rect {
    int x0, y0, x1, y1;  // corners included
};

// The tests call window(1) to draw a window and save it, and window(0) to bring the saved image
// back.
struct WindowCase {
    const char *name;
    void (*window)(int);
    std::vector<Point> ground;  // points outside every frame, bar and panel
    std::vector<Rect> white;    // parts of the panes nothing else covers
};

// Corners count as inside, so {17, 19, 302, 166} is 286 pixels wide and 148 rows high.
const WindowCase kWindows[] = {
    {"Single", SingleWindow,
     {{0, 0}, {319, 0}, {0, 239}, {319, 239}, {5, 100}, {310, 100}, {160, 5}, {160, 175}, {300, 200}, {160, 238}},
     {{17, 19, 302, 166}}},
    {"Double", DoubleWindow,
     {{0, 0}, {319, 239}, {5, 100}, {160, 100}, {315, 100}, {160, 10}, {160, 176}, {300, 200}},
     {{14, 22, 149, 167}, {170, 22, 305, 167}}},
    {"Main", MainWindow,
     {{0, 0}, {319, 239}, {10, 100}, {305, 100}, {160, 3}, {160, 180}, {160, 234}, {310, 200}},
     {{38, 32, 76, 173}, {159, 32, 193, 173}, {258, 32, 293, 173}}},
};

// Background pictures a firmware image may carry.
enum class Fond { None, LeftHalfTransparent, AllTransparent, Opaque };

// The names become part of the test names and the screenshot names, so they must differ from each
// other and hold only letters, digits or underscores.
const char *fond_name(Fond f) {
    switch (f) {
        case Fond::None: return "NoPicture";
        case Fond::LeftHalfTransparent: return "PictureLeftHalfTransparent";
        case Fond::AllTransparent: return "PictureAllTransparent";
        case Fond::Opaque: return "PictureOpaque";
    }
    return "";
}

// The colour varies with the position, so a shifted picture can show up. LeftHalfTransparent gives
// 100 + 40 = 140 at (160, 0) and 100 + (79 + 59) % 100 = 138 at (319, 239). Opaque changes every 8
// columns and runs from 100 to 139. The -1 for None stands for no picture and is no colour to
// draw.
int fond_colour(Fond f, int x, int y) {
    switch (f) {
        case Fond::None: return -1;
        case Fond::LeftHalfTransparent: return x < 160 ? COLOUR_TRANSPARENT : 100 + (x / 4 + y / 4) % 100;
        case Fond::AllTransparent: return COLOUR_TRANSPARENT;
        case Fond::Opaque: return 100 + (x / 8) % 60;
    }
    return -1;
}

// Fills the picture in the layout of the LCD pages, column by column from the bottom up. For None
// the -1 is cut to a byte, which does not matter because the test never hands that picture to the
// shell.
std::vector<std::uint8_t> make_fond(Fond f) {
    std::vector<std::uint8_t> pic(SCREEN_BYTES);
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y)
            pic[static_cast<std::size_t>(x) * 240 + (239 - y)] = static_cast<std::uint8_t>(fond_colour(f, x, y));
    return pic;
}

// googletest finds these overloads by argument type and prints the short name for a parameter
// instead of its raw bytes.
void PrintTo(const WindowCase &w, std::ostream *os) { *os << w.name; }
void PrintTo(Fond f, std::ostream *os) { *os << fond_name(f); }

// What a window's ground shows at a point.
int ground_colour(Fond f, int x, int y) {
    // Without a picture the window lays white. With one, a transparent pixel lets through the
    // colour that open_screens filled the page with.
    if (f == Fond::None) return COLOUR_WHITE;
    int c = fond_colour(f, x, y);
    return c == COLOUR_TRANSPARENT ? G : c;
}

class Windows : public ScreenTest {};

class WindowGround : public Windows, public ::testing::WithParamInterface<std::tuple<WindowCase, Fond>> {};

TEST_P(WindowGround, IsThePictureOverThePageOrWhiteAndIsSaved) {
    const auto &[w, f] = GetParam();
    auto picture = make_fond(f);
    // Starts at a value other than the expected 1, so the check below also fails if the assignment
    // is never reached.
    std::uint32_t after = 9;
    draw([&] {
        // This has to happen inside the callback, because open_screens sets fond to nullptr just
        // before it runs. The picture is declared outside, so it outlives the drawing.
        if (f != Fond::None) fond = picture.data();
        w.window(1);
        after = nflip;
    });
    // The pages are read after the run has ended; the harness state still holds what was drawn.
    for (const Point &p : w.ground)
        EXPECT_EQ(page_pixel(1, p.x, p.y), ground_colour(f, p.x, p.y)) << "ground at (" << p.x << ", " << p.y << ")";
    for (const Rect &r : w.white)
        for (int y = r.y0; y <= r.y1; ++y)
            EXPECT_EQ(row_mismatch(1, y, r.x0, runs({{COLOUR_WHITE, r.x1 - r.x0 + 1}})), "") << "pane row " << y;
    EXPECT_TRUE(background_buffer() == page_copy(1)) << "the drawn window is saved";
    EXPECT_TRUE(page_copy(0) == std::vector<std::uint8_t>(SCREEN_BYTES, G)) << "the page shown is untouched";
    EXPECT_EQ(after, 1u);
    EXPECT_TRUE(h.journal().flips.empty());
    if (f == Fond::None || f == Fond::LeftHalfTransparent) {
        EXPECT_NE(save_page_png(1, std::string("window-") + w.name + "-" + fond_name(f)), "");
    }
}

// Three windows by four pictures make twelve tests, with names such as SingleNoPicture.
INSTANTIATE_TEST_SUITE_P(All, WindowGround,
                         ::testing::Combine(::testing::ValuesIn(kWindows),
                                            ::testing::Values(Fond::None, Fond::LeftHalfTransparent,
                                                              Fond::AllTransparent, Fond::Opaque)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + fond_name(std::get<1>(info.param));
                         });

class WindowSave : public Windows, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowSave, RestoreBringsBackTheEmptyWindowOnEitherPage) {
    const WindowCase &w = GetParam();
    std::vector<std::uint8_t> drawn, restored_same, restored_other, saved_after;
    draw([&] {
        w.window(1);
        drawn = page_copy(1);
        // Spoils page 1 after the save, so that a restore that did nothing would leave a page
        // unlike the first copy.
        GpRectFill(NULL, &screen[1], 40, 40, 200, 100, 5);
        GpTextOut(NULL, &screen[1], 50, 50, "scribble", 0);
        w.window(0);
        restored_same = page_copy(1);
        // Index 0 makes page 0 the drawing target. It still holds only the ground colour, so a
        // match proves that the whole window came from the saved image.
        nflip = 0;
        w.window(0);
        restored_other = page_copy(0);
        saved_after = background_buffer();
    });
    EXPECT_TRUE(drawn == restored_same) << "drawing after the save is gone";
    EXPECT_TRUE(drawn == restored_other) << "the other page gets the same window";
    EXPECT_TRUE(drawn == saved_after) << "restoring leaves the saved image";
    EXPECT_TRUE(h.journal().flips.empty());
}

INSTANTIATE_TEST_SUITE_P(All, WindowSave, ::testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Windows, WithoutASavedImageRestoreLeavesThePage) {
    std::vector<std::uint8_t> before, after;
    draw([&] {
        // Must follow open_screens, which points background at the test buffer. With no buffer,
        // neither the save nor the restore has an image to work with.
        background = nullptr;
        SingleWindow(1);
        GpRectFill(NULL, &screen[1], 40, 40, 200, 100, 5);
        before = page_copy(1);
        SingleWindow(0);
        after = page_copy(1);
    });
    EXPECT_TRUE(before == after);
    // Keeps the comparison above from passing on a page where no window was drawn. The byte is 17
    // * 240 + 79 = 4159, pixel (17, 160), which lies left of the rectangle starting at x = 40.
    EXPECT_EQ(before[static_cast<std::size_t>(17) * 240 + (239 - 160)], COLOUR_WHITE) << "the window was drawn";
}

TEST_F(Windows, MainWindowPlacesItsPictures) {
    draw([] { MainWindow(1); });
    struct Placed {
        const char *name;
        const u8 *picture;
        int w, h, x, y, under, columns;
    } placed[] = {
        {"menu_launcher", menu_launcher, MENU_LABEL_W, MENU_LABEL_H, 77, 49, COLOUR_WHITE, -1},
        {"menu_explorer", menu_explorer, MENU_LABEL_W, MENU_LABEL_H, 77, 73, COLOUR_WHITE, -1},
        {"menu_pclink", menu_pclink, MENU_LABEL_W, MENU_LABEL_H, 77, 97, COLOUR_WHITE, -1},
        {"menu_rflink", menu_rflink, MENU_LABEL_W, MENU_LABEL_H, 77, 121, COLOUR_WHITE, -1},
        {"menu_format", menu_format, MENU_LABEL_W, MENU_LABEL_H, 77, 145, COLOUR_WHITE, -1},
        {"BigLogo", BigLogo, BIGLOGO_W, BIGLOGO_H, 194, 67, COLOUR_WHITE, -1},
        // Over the title band, but for the lettering's last column, which
        // lies on the frame.
        {"menu_titre", menu_titre, MENU_TITRE_W, MENU_TITRE_H, 29, 15, COLOUR_STRIP_LIGHT, MENU_TITRE_W - 1},
        {"deco1", deco1, DECO_W, DECO_H, 27, 193, COLOUR_STRIP_DARK, -1},
        {"deco2", deco2, DECO_W, DECO_H, 27, 211, COLOUR_STRIP_DARK, -1},
    };
    // Each picture is checked with the colour the window laid beneath it, so a transparent pixel
    // must show that strip or pane. A columns value of -1 checks the full width.
    for (const auto &p : placed)
        EXPECT_EQ(picture_mismatch(1, p.picture, p.w, p.h, p.x, p.y, p.under, p.columns), "") << p.name;
    // Strips and panel bodies.
    EXPECT_EQ(page_pixel(1, 26, 14), COLOUR_STRIP_LIGHT);
    EXPECT_EQ(page_pixel(1, 24, 100), COLOUR_STRIP_DARK);
    EXPECT_EQ(page_pixel(1, 298, 100), COLOUR_BLACK);
    EXPECT_EQ(page_pixel(1, 100, 200), COLOUR_STRIP_LIGHT);
    EXPECT_EQ(page_pixel(1, 34, 100), COLOUR_MAIN_OUTLINE);
}

TEST_F(Windows, BottomDialogPlacesItsDecorations) {
    draw([] { SingleWindow(1); });
    EXPECT_EQ(picture_mismatch(1, deco1, DECO_W, DECO_H, 27, 189, COLOUR_STRIP_DARK), "");
    EXPECT_EQ(picture_mismatch(1, deco2, DECO_W, DECO_H, 27, 218, COLOUR_STRIP_DARK), "");
    // The run covers x = 46 to 293.
    EXPECT_EQ(row_mismatch(1, 200, 46, runs({{COLOUR_STRIP_LIGHT, 248}})), "") << "panel body";
    // Seven pixels, y = 181 to 187; the last two share colour 182.
    EXPECT_EQ(column_mismatch(1, 160, 181, runs({{0, 1}, {214, 1}, {137, 1}, {0, 1}, {218, 1}, {182, 2}})), "")
        << "bar over the panel frame";
}

// Plain text on page 0 serves as the reference for the styled text on page 1, at the same
// position. The line break in the text brings a second line under the same check.
TEST_F(Windows, StyleOutlinesEveryGlyphPixelInBlack) {
    const char *text = "Ab\ng";
    std::vector<std::uint8_t> glyphs, styled;
    draw([&] {
        GpTextOut(NULL, &screen[0], 50, 65, text, COLOUR_WHITE);
        glyphs = page_copy(0);
        style(50, 65, text);
        styled = page_copy(1);
    });
    auto at = [](const std::vector<std::uint8_t> &p, int x, int y) {
        return p[static_cast<std::size_t>(x) * 240 + (239 - y)];
    };
    int glyph_pixels = 0;
    for (int x = 30; x < 90; ++x) {
        for (int y = 50; y < 110; ++y) {
            bool glyph = at(glyphs, x, y) == COLOUR_WHITE;
            bool near = false;
            // The 3 by 3 square includes diagonal neighbours, so a pixel touching a glyph only at
            // a corner must be black too.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) near = near || at(glyphs, x + dx, y + dy) == COLOUR_WHITE;
            int want = glyph ? COLOUR_WHITE : near ? COLOUR_BLACK : G;
            glyph_pixels += glyph;
            // Stops at the first wrong pixel, where a plain EXPECT could report up to 60 * 60 =
            // 3600 of them.
            ASSERT_EQ(at(styled, x, y), want) << "at (" << x << ", " << y << ")";
        }
    }
    // Without this, a text that drew nothing would match an untouched page and pass.
    EXPECT_GT(glyph_pixels, 20);
}

TEST_F(Windows, FlipShowsTheDrawnSurfaceAndSwapsTheIndex) {
    std::vector<std::uint32_t> seen;
    draw([&] {
        FlipScreen();
        seen.push_back(nflip);
        FlipScreen();
        seen.push_back(nflip);
        // Starting at 0 gives 1, while 1, 2 and 7 all give 0. The swap therefore tests for zero;
        // toggling the lowest bit would turn 2 into 3 and 7 into 6.
        for (std::uint32_t start : {0u, 1u, 2u, 7u}) {
            nflip = start;
            SwapDrawing();
            seen.push_back(nflip);
        }
    });
    // Only the two FlipScreen calls are journalled; SwapDrawing changes the index without showing
    // a page.
    ASSERT_EQ(h.journal().flips.size(), 2u);
    EXPECT_EQ(h.journal().flips[0].page, 1);
    EXPECT_EQ(h.journal().flips[1].page, 0);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 1, 0, 0, 0}));
}

}  // namespace
