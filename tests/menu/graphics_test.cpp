// Frames, bars and the message box, checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "graphics.h"
#include "shell_test.hpp"

using namespace shelltest;

namespace {

constexpr int G = kGround;

class Frames : public ScreenTest {};

TEST_F(Frames, BordDrawsThreeBevelledSidesAndLeavesInsideAndBottomAlone) {
    // Frame from (10, 20) to (40, 60).
    draw([] { DrawBord(&screen[1], 10, 20, 30, 40); });
    const auto side = runs({{G, 1}, {0, 1}, {218, 1}, {182, 2}, {G, 23}, {182, 2}, {218, 1}, {0, 1}, {G, 1}});
    struct Case {
        int y;
        std::vector<int> expected;  // columns 9 to 41
    } cases[] = {
        {19, runs({{G, 33}})},
        {20, runs({{G, 1}, {0, 31}, {G, 1}})},
        {21, runs({{G, 1}, {0, 1}, {218, 29}, {0, 1}, {G, 1}})},
        {22, runs({{G, 1}, {0, 1}, {218, 1}, {182, 27}, {218, 1}, {0, 1}, {G, 1}})},
        {23, runs({{G, 1}, {0, 1}, {218, 1}, {182, 27}, {218, 1}, {0, 1}, {G, 1}})},
        {24, side},
        {40, side},
        {60, side},  // the sides end on the bottom row
        {61, runs({{G, 33}})},
    };
    for (const auto &c : cases) EXPECT_EQ(row_mismatch(1, c.y, 9, c.expected), "") << "row " << c.y;
    EXPECT_TRUE(page_copy(0) == std::vector<std::uint8_t>(SCREEN_BYTES, G)) << "only the surface given is drawn";
}

TEST_F(Frames, HBarIsFourRowsOverWidthPlusOneColumns) {
    draw([] { DrawHBar(&screen[1], 5, 7, 20); });
    // Columns 4 to 26; the bar covers 5 to 25.
    struct Case {
        int y;
        std::vector<int> expected;
    } cases[] = {
        {6, runs({{G, 23}})},
        {7, runs({{G, 1}, {0, 21}, {G, 1}})},
        {8, runs({{G, 1}, {0, 1}, {214, 19}, {0, 1}, {G, 1}})},
        {9, runs({{G, 1}, {0, 1}, {137, 19}, {0, 1}, {G, 1}})},
        {10, runs({{G, 1}, {0, 21}, {G, 1}})},
        {11, runs({{G, 23}})},
    };
    for (const auto &c : cases) EXPECT_EQ(row_mismatch(1, c.y, 4, c.expected), "") << "row " << c.y;
}

// Message boxes: where the box lands for a text, and what it looks like.
struct MsgCase {
    const char *name;
    std::string text;
    int text_colour, box_colour;  // as passed
    int x0, y0, w, h;             // text origin and size expected
};

void PrintTo(const MsgCase &c, std::ostream *os) { *os << c.name; }

class MessageBox : public Frames, public ::testing::WithParamInterface<MsgCase> {};

std::string repeat(const std::string &s, int n, const std::string &sep = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? sep : "") + s;
    return out;
}

const MsgCase kMessages[] = {
    {"OneLine", "Launch failed !", 255, 224, 100, 112, 120, 16},
    {"TwoLinesWidestFirst", "    Launching    \n    wait ...", 255, 224, 92, 104, 136, 32},
    {"WidestLineLast", "ab\nabcdef", 255, 14, 136, 104, 48, 32},
    {"WidestLineFirst", "abcdef\nab", 255, 14, 136, 104, 48, 32},
    {"TrailingNewlineAddsALine", "Launch failed !\n", 255, 0, 100, 104, 120, 32},
    {"EmptyTextIsFourWide", "", 255, 0, 158, 112, 4, 16},
    {"EveryByteButNewlineCounts", "a\r\xF1", 255, 0, 148, 112, 24, 16},
    {"OnlyLowEightBitsOfColours", "Wait ...", 0x1FF, 0x10E, 128, 112, 64, 16},
    {"WiderThanTheScreen", repeat("M", 50), 255, 0, -40, 112, 400, 16},
    {"TallerThanTheScreen", repeat("x", 20, "\n"), 255, 14, 156, -40, 8, 320},
};

TEST_P(MessageBox, IsCentredAndSizedToItsText) {
    const MsgCase &c = GetParam();
    draw([&] { DispMsg(c.text.c_str(), c.text_colour, c.box_colour); });
    const int box = c.box_colour & 0xFF, ink = c.text_colour & 0xFF;
    const int x0 = c.x0, y0 = c.y0, w = c.w, hh = c.h;

    // Down a column inside the body, outside the text's rows.
    int cx = x0 - 2 >= 0 ? x0 - 2 : 0;
    auto down = runs({{G, 1}, {0, 1}, {214, 1}, {0, 1}, {218, 1}, {box, 2}});
    down.insert(down.end(), static_cast<std::size_t>(hh), cx < x0 ? box : kAny);  // the text rows
    auto below = runs({{box, 2}, {0, 1}, {214, 1}, {137, 1}, {0, 1}, {G, 1}});
    down.insert(down.end(), below.begin(), below.end());
    EXPECT_EQ(column_mismatch(1, cx, y0 - 5, down), "");

    // Across a row of the body below the text, and across the middle row
    // with the text's columns left out.
    auto across = [&](bool text_row) {
        auto v = runs({{G, 1}, {0, 1}, {218, 1}, {182, 2}, {box, 4}});
        v.insert(v.end(), static_cast<std::size_t>(w), text_row ? kAny : box);
        auto right = runs({{box, 5}, {182, 2}, {218, 1}, {0, 1}, {G, 1}});
        v.insert(v.end(), right.begin(), right.end());
        return v;
    };
    EXPECT_EQ(row_mismatch(1, y0 + hh + 2, x0 - 9, across(false)), "");
    int mid = y0 + hh / 2;
    if (mid < 0) mid = 0;
    if (mid > 239) mid = 239;
    EXPECT_EQ(row_mismatch(1, mid, x0 - 9, across(true)), "");

    // The text itself: one call at (x0, y0 + 2) in the text colour, on the
    // surface being drawn; its glyphs land inside the body.
    ASSERT_EQ(h.journal().texts.size(), 1u);
    const auto &t = h.journal().texts[0];
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.x, x0);
    EXPECT_EQ(t.y, y0 + 2);
    EXPECT_EQ(t.colour, ink);
    EXPECT_EQ(t.page, 1);
    int inked = 0;
    for (int y = y0 + 2; y < y0 + 2 + hh; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (x >= 0 && x < 320 && y >= 0 && y < 240 && page_pixel(1, x, y) == ink) ++inked;
    if (c.text.empty())
        EXPECT_EQ(inked, 0);
    else
        EXPECT_GT(inked, 0);

    EXPECT_NE(save_page_png(1, std::string("message-") + c.name), "");

    // Never flips, draws nothing on the page shown, leaves nflip.
    EXPECT_TRUE(h.journal().flips.empty());
    EXPECT_TRUE(page_copy(0) == std::vector<std::uint8_t>(SCREEN_BYTES, G));
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageBox, ::testing::ValuesIn(kMessages),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frames, MessageBoxGoesOnTheSurfaceNflipNames) {
    std::uint32_t after = 9;
    draw([&] {
        nflip = 0;
        DispMsg("Launch failed !", 255, 224);
        after = nflip;
    });
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(page_pixel(0, 96, 112), 224);
    EXPECT_TRUE(page_copy(1) == std::vector<std::uint8_t>(SCREEN_BYTES, G));
}

}  // namespace
