// Helpers of the menu shell's tests: the screen pair on the harness's LCD
// pages, pixels of pages and pictures, colour profiles along rows and
// columns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gphost/harness.hpp"
#include "shell.h"

namespace shelltest {

// A colour that no window, frame or picture of the shell uses, laid on the
// pages before a test draws.
constexpr int kGround = 77;
// Any colour, in an expected profile.
constexpr int kAny = -1;

// Takes both LCD pages as the screen pair, fills them with kGround, sets
// nflip, points background at a test buffer and clears fond. Call inside
// Harness::run.
void open_screens(std::uint32_t draw_index = 1);

// A fresh console on which each test draws with the screen pair open.
class ScreenTest : public ::testing::Test {
protected:
    void draw(const std::function<void()> &fn) {
        auto r = h.run([&] {
            open_screens(1);
            fn();
        });
        ASSERT_TRUE(r.returned) << r.message;
    }
    gphost::Harness h;
};

// The test buffer behind background.
std::vector<std::uint8_t> &background_buffer();

std::uint8_t page_pixel(int page, int x, int y);
std::vector<std::uint8_t> page_copy(int page);
void fill_page(int page, int colour);

// Pixel (x, y) of a picture w x h, stored column by column from the
// bottom pixel up.
std::uint8_t picture_pixel(const std::uint8_t *picture, int w, int h, int x, int y);

// A profile built of runs: {colour, count}, ...
struct Run {
    int colour;
    int count;
};
std::vector<int> runs(std::initializer_list<Run> list);

// Compares the colours of a page along row y from x0 on (or along column x
// from y0 on) with an expected profile, one colour a pixel; kAny and
// pixels off the screen are not checked. Empty when they match, else a
// description of the first differences.
std::string row_mismatch(int page, int y, int x0, const std::vector<int> &expected);
std::string column_mismatch(int page, int x, int y0, const std::vector<int> &expected);

// Checks that a picture drawn at (x, y) with its transparent colour over a
// page shows the picture's own pixels and, where it is transparent, the
// colour `under`. Empty string when it does. Only the first `columns`
// columns are checked when given.
std::string picture_mismatch(int page, const std::uint8_t *picture, int w, int h, int x, int y, int under,
                             int columns = -1);

// Writes a page as a PNG screenshot into the build's screenshot folder
// (build/test-shots/menu/NAME.png); returns the path.
std::string save_page_png(int page, const std::string &name);

}  // namespace shelltest
