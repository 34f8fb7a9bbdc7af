// The BMP viewer: where and how a picture lands on LCD page 0 in 16-bit
// colour, what it leaves alone, the files it refuses, the key that ends
// it; in this process (page memory word by word) and in gpsim (the
// screenshots, the result file, the round trip from a plug-in host).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.hpp"
#include "console/console.h"
#include "gphost/lcd.hpp"
#include "gphost/screenshot.hpp"
#include "plugin_card.hpp"
#include "sim_card.hpp"
#include "testutil.hpp"

using bmptest::Bytes;
using bmptest::Picture;
using bmptest::Rgb;
namespace fs = std::filesystem;

namespace {

// The colour word of a 24-bit colour: its top five bits of red, green and
// blue, intensity bit set.
u16 word_of(Rgb c) { return static_cast<u16>((c.r >> 3) << 11 | (c.g >> 3) << 6 | (c.b >> 3) << 1 | 1); }

// What page 0 holds before the viewer starts: every word different.
void fill_page(gphost::LastingState &s) {
    for (std::size_t i = 0; i < gphost::kLcdPageBytes; ++i) s.lcd.pages[0][i] = static_cast<u8>(i * 7 + 3);
}

std::vector<u16> page_words(int page) {
    std::vector<u16> w(gphost::lcd::kWidth * gphost::lcd::kHeight);
    for (int x = 0; x < gphost::lcd::kWidth; ++x)
        for (int y = 0; y < gphost::lcd::kHeight; ++y) w[gphost::lcd::pixel_index(x, y)] = gphost::lcd::pixel16(page, x, y);
    return w;
}

// The first word where two pages differ, as "x,y: got g, want w".
std::string first_difference(const std::vector<u16> &got, const std::vector<u16> &want) {
    for (int x = 0; x < gphost::lcd::kWidth; ++x)
        for (int y = 0; y < gphost::lcd::kHeight; ++y) {
            std::size_t i = gphost::lcd::pixel_index(x, y);
            if (got[i] != want[i])
                return std::to_string(x) + "," + std::to_string(y) + ": got " + std::to_string(got[i]) + ", want " +
                       std::to_string(want[i]);
        }
    return "";
}

// Page words `before` with a picture of colour(px, py) drawn at (x0, y0).
std::vector<u16> with_picture(std::vector<u16> page, int x0, int y0, int w, int h,
                              const std::function<u16(int, int)> &word) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            int x = x0 + px, y = y0 + py;
            if (x >= 0 && x < gphost::lcd::kWidth && y >= 0 && y < gphost::lcd::kHeight)
                page[gphost::lcd::pixel_index(x, y)] = word(px, py);
        }
    return page;
}

Bytes with_dimensions(std::int32_t w, std::int32_t h) {
    Bytes f = bmptest::write_bmp(bmptest::rgb_picture(2, 2, bmptest::distinct));
    bmptest::put_le(f, 18, static_cast<std::uint32_t>(w), 4);
    bmptest::put_le(f, 22, static_cast<std::uint32_t>(h), 4);
    return f;
}

class Viewer : public plugintest::PluginCard {
protected:
    // Puts the picture and a parameter file for it, fills page 0 and runs
    // the viewer with the keys.
    gphost::RunResult view(const Bytes &picture, const std::string &keys = "wait 50\nhold START 10\n",
                           const std::string &ext = "BMP", const std::string &path = "gp:\\PIC.BMP") {
        put("PIC.BMP", picture);
        put_param(plugintest::param(ext, path));
        fill_page(h_.state());
        before_ = page_words(0);
        EXPECT_TRUE(h_.set_keys(keys));
        return run([] { GpMain(nullptr); });
    }
    std::vector<u16> before_;
};

}  // namespace

TEST_F(Viewer, APictureIsCentredAndTheRestOfThePageKept) {
    struct Case {
        int w, h, x, y;
    } cases[] = {
        {100, 50, 110, 95},   // the rest of the page keeps what it held
        {320, 240, 0, 0},     // fills the screen
        {400, 300, -40, -30}, // its middle part
        {401, 240, -40, 0},   // -81 / 2 rounds toward zero
        {7, 5, 156, 117},     // an odd height: columns of 6 words in the buffer
        {1, 1, 159, 119},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto r = view(bmptest::write_bmp(bmptest::rgb_picture(c.w, c.h, bmptest::distinct)));
        EXPECT_EQ(r.reason, gphost::EndReason::Exit) << r.message;
        EXPECT_EQ(h_.state().lcd.mode_bits, 8u) << "back in 8 bits once it leaves";
        EXPECT_EQ(h_.state().lcd.shown_page, 0u);
        std::vector<u16> want =
            with_picture(before_, c.x, c.y, c.w, c.h, [](int px, int py) { return word_of(bmptest::distinct(px, py)); });
        EXPECT_EQ(first_difference(page_words(0), want), "");
        EXPECT_TRUE(has("gpsys\\exit.tmp")) << "left through the runtime";
    }
}

TEST_F(Viewer, ColourWords) {
    const Rgb colours[] = {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 255, 0}, {7, 8, 0x0F}};
    view(bmptest::write_bmp(bmptest::rgb_picture(5, 1, [&](int x, int) { return colours[x]; })));
    const u16 words[] = {0xF801, 0xFFFF, 0x0001, 0x07C1, 0x0043};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(gphost::lcd::pixel16(0, 157 + x, 119), words[x]) << x;
}

TEST_F(Viewer, PicturesOfOtherBitCountsShowBlack) {
    Picture eight;
    eight.width = 20;
    eight.height = 10;
    eight.bits = 8;
    eight.palette_entries = 256;
    eight.pixel = [](int x, int y) { return Bytes{static_cast<u8>(x + y)}; };
    Picture sixteen = eight;
    sixteen.bits = 16;
    sixteen.palette_entries = 0;
    sixteen.pixel = [](int x, int y) { return Bytes{static_cast<u8>(x), static_cast<u8>(y)}; };
    for (const Picture &p : {eight, sixteen}) {
        SCOPED_TRACE(p.bits);
        auto r = view(bmptest::write_bmp(p));
        EXPECT_EQ(r.reason, gphost::EndReason::Exit);
        EXPECT_EQ(first_difference(page_words(0), with_picture(before_, 150, 115, 20, 10, [](int, int) { return 0; })),
                  "");
    }
}

// The viewer reads, in column order, only the pixels that reach the screen
// and that the file holds: a pixel past the end of the file shows as a
// pixel of no bytes would, without a read; one that lands off the screen,
// or that is not stored (bit counts other than 24), is not read at all.
// The header of 1,870 x 1,870 pixels with none behind it is kept as a
// fixture: read pixel by pixel it took millions of reads past the end.
TEST_F(Viewer, ReadsOnlyPixelsThatTheFileHoldsAndTheScreenShows) {
    const Bytes claims_much = testutil::read_file(std::string(GP_SOURCE_DIR) +
                                                  "/tests/plugins/fixtures/bmp_pixels_past_the_end.bmp");
    ASSERT_EQ(claims_much.size(), 54u);
    Bytes cut = bmptest::write_bmp(bmptest::rgb_picture(100, 50, bmptest::distinct));
    cut.resize(54 + 10 * 300 + 151);  // ten rows, then half a row and one byte of a pixel
    Picture eight;
    eight.width = 20;
    eight.height = 10;
    eight.bits = 8;
    eight.pixel = [](int x, int y) { return Bytes{static_cast<u8>(x + y)}; };
    struct Case {
        const char *what;
        Bytes file;
        int w, h;
        bool stored;
    } cases[] = {
        {"1,870 x 1,870 pixels, none in the file", claims_much, 1870, 1870, true},
        {"400 x 300: the middle is shown", bmptest::write_bmp(bmptest::rgb_picture(400, 300, bmptest::distinct)), 400,
         300, true},
        {"100 x 50 cut inside a row and a pixel", cut, 100, 50, true},
        {"8 bits a pixel", bmptest::write_bmp(eight), 20, 10, false},
    };
    auto reads = [&] { return h_.state().card.faults[gphost::kCardRead].calls; };
    std::uint64_t before = reads();
    view(with_dimensions(0, 4));  // the parameter file and the headers, no pixel
    const std::uint64_t no_pixels = reads() - before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t data = 54;  // every 24-bit file here has its pixels behind the two headers
        const std::size_t row = (static_cast<std::size_t>(c.w) * 3 + 3) & ~std::size_t{3};
        const int x0 = (320 - c.w) / 2, y0 = (240 - c.h) / 2;
        std::uint64_t want_reads = 0;
        auto word = [&](int px, int py) -> u16 {
            if (!c.stored) return 0;
            std::size_t at = data + static_cast<std::size_t>(c.h - 1 - py) * row + 3 * static_cast<std::size_t>(px);
            if (at < c.file.size()) ++want_reads;
            auto byte = [&](std::size_t i) { return i < c.file.size() ? c.file[i] : std::uint8_t{0}; };
            return word_of({byte(at + 2), byte(at + 1), byte(at)});
        };
        before = reads();
        auto r = view(c.file);
        EXPECT_EQ(r.reason, gphost::EndReason::Exit) << r.message;
        EXPECT_EQ(first_difference(page_words(0), with_picture(before_, x0, y0, c.w, c.h, word)), "");
        EXPECT_EQ(reads() - before - no_pixels, want_reads);
    }
}

TEST_F(Viewer, FilesItRefusesLeaveThroughTheRuntimeWithNothingDrawn) {
    Bytes picture = bmptest::write_bmp(bmptest::rgb_picture(4, 4, bmptest::distinct));
    Bytes bad_signature = picture;
    bad_signature[1] = 'A';
    struct Case {
        const char *what;
        Bytes file;
        std::string ext = "BMP";
        std::string path = "gp:\\PIC.BMP";
    } cases[] = {
        {"the extension in lower case", picture, "bmp"},
        {"another extension", picture, "MOD"},
        {"no such file", picture, "BMP", "gp:\\NONE.BMP"},
        {"not a BMP file", bad_signature},
        {"width 0: no block for 0 bytes", with_dimensions(0, 4)},
        {"height 0", with_dimensions(4, 0)},
        {"a negative width", with_dimensions(-4, 4)},
        {"both negative", with_dimensions(-4, -4)},
        {"the most negative", with_dimensions(INT32_MIN, INT32_MIN)},
        {"larger than the heap", with_dimensions(3000, 1300)},
        {"a buffer beyond 4 GB: 65,537 x 32,768", with_dimensions(65537, 32768)},
        {"the largest dimensions", with_dimensions(0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(card_.path() / "gpsys" / "exit.tmp");
        // Keys that would never end a wait for START alone.
        auto r = view(c.file, "hold START+A 20000\n", c.ext, c.path);
        EXPECT_EQ(r.reason, gphost::EndReason::Exit) << r.message;
        EXPECT_TRUE(has("gpsys\\exit.tmp"));
        EXPECT_EQ(first_difference(page_words(0), before_), "");
        EXPECT_EQ(h_.state().lcd.mode_bits, 8u) << "back in 8 bits for the caller";
        EXPECT_TRUE(h_.journal().execs.empty());
    }
}

TEST_F(Viewer, WithoutAParameterFileItEnds) {
    fill_page(h_.state());
    auto r = run([] { GpMain(nullptr); });
    EXPECT_EQ(r.reason, gphost::EndReason::Exit);
    EXPECT_FALSE(has("gpsys\\exit.tmp"));
    EXPECT_EQ(h_.state().lcd.mode_bits, 16u) << "switched before the parameter file is read";
}

TEST_F(Viewer, OnlyStartAloneEndsIt) {
    auto r = view(bmptest::write_bmp(bmptest::rgb_picture(4, 4, bmptest::distinct)),
                  "hold START+A 400\nhold START+SELECT 400\nhold A 400\nhold START 10\n");
    EXPECT_EQ(r.reason, gphost::EndReason::Exit);
    EXPECT_GE(h_.state().time.elapsed, 1200u);
    EXPECT_LT(h_.state().time.elapsed, 1300u);
}

// ---- In gpsim ----------------------------------------------------------------

namespace {

using plugintest::SimCard;
using plugintest::says;

// A picture that shows which way it stands: a gradient, red rising to the
// right, green downwards, a white top row and a blue left column.
Rgb gradient(int x, int y) {
    if (y == 0) return {255, 255, 255};
    if (x == 0) return {0, 0, 255};
    return {static_cast<u8>(x * 255 / 99), static_cast<u8>(y * 255 / 49), 64};
}

void expect_picture(const gphost::shot::Image &shot, int x0, int y0, int w, int h) {
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            gphost::shot::Rgb want =
                inside ? gphost::shot::colour_word_rgb(word_of(gradient(x - x0, y - y0))) : gphost::shot::Rgb{0, 0, 0};
            if (!(shot.at(x, y) == want) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

TEST(ViewerInGpsim, ShowsThePictureUntilStartAlone) {
    SimCard card;
    card.put("PIC.BMP", bmptest::write_bmp(bmptest::rgb_picture(100, 50, gradient)));
    card.put("gpsys/param.tmp", plugintest::param("BMP", "gp:\\PIC.BMP", "", plugintest::data_block(5)));
    auto r = card.run({"--program", testutil::build_path("images/bmpview.gxb")},
                      "wait 100\nshot picture\nhold START+A 300\nshot held\nhold START 20\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "graphic mode 16 bits")) << r.out;
    EXPECT_TRUE(says(r, "graphic mode 8 bits")) << "back once START was read\n" << r.out;
    EXPECT_TRUE(says(r, "bmpview: the program ended (GpAppExit)")) << r.out;
    expect_picture(card.shot("picture"), 110, 95, 100, 50);
    expect_picture(card.shot("held"), 110, 95, 100, 50);
    EXPECT_FALSE(fs::exists(card.root / "gpsys" / "param.tmp"));
    EXPECT_EQ(testutil::read_file(card.root / "gpsys" / "exit.tmp"), plugintest::data_block(5));
}

TEST(ViewerInGpsim, APlugInHostStartsItOnABmpFileAndGetsTheTurnBack) {
    SimCard card;
    fs::create_directories(card.root / "gpsys" / "plugins");
    fs::copy_file(testutil::build_path("card/gpsys/plugins/BMPVIEW.PLG"), card.root / "gpsys/plugins/BMPVIEW.PLG");
    fs::copy_file(testutil::build_path("images/plghost.gxb"), card.root / "HOST.GXB");
    testutil::write_text(card.root / "PLGHOST.TXT", "BMPVIEW.PLG\ngp:\\PICS\\WIDE.BMP\n");
    card.put("PICS/WIDE.BMP", bmptest::write_bmp(bmptest::rgb_picture(400, 300, [](int x, int y) {
                 return gradient(x * 99 / 399, y * 49 / 299);
             })));
    auto r = card.run({"--program", (card.root / "HOST.GXB").string(), "--path", "gp:\\HOST"},
                      "wait 500\nshot wide\nhold START 20\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "plghost handed over to bmpview")) << r.out;
    EXPECT_TRUE(says(r, "bmpview handed over to plghost (path \"gp:\\HOST\")")) << r.out;
    gphost::shot::Image wide = card.shot("wide");
    // The picture's middle: its pixel (40, 30) at the screen's corner.
    EXPECT_EQ(wide.at(0, 0), gphost::shot::colour_word_rgb(word_of(gradient(40 * 99 / 399, 30 * 49 / 299))));
    EXPECT_EQ(wide.at(319, 239), gphost::shot::colour_word_rgb(word_of(gradient(359 * 99 / 399, 269 * 49 / 299))));
}

// The caller that the viewer starts again draws in 8 bits: here the menu,
// at gp:\MENU.GXB, whose launcher must look as it does when the menu is
// started alone (its screen in the steady launcher is one of the two of its
// blinking tile).
TEST(ViewerInGpsim, TheMenuItReturnsToDrawsItsScreenAsAlways) {
    SimCard card;
    fs::create_directories(card.root / "gpsys" / "plugins");
    fs::copy_file(testutil::build_path("card/gpsys/plugins/BMPVIEW.PLG"), card.root / "gpsys/plugins/BMPVIEW.PLG");
    fs::copy_file(testutil::build_path("images/menu.gxb"), card.root / "MENU.GXB");
    card.put("PIC.BMP", bmptest::write_bmp(bmptest::rgb_picture(100, 50, gradient)));
    const std::vector<std::string> menu = {"--program", testutil::build_path("images/menu.gxb"), "--path",
                                           "gp:\\MENU"};
    auto alone = card.run(menu, "at 20000\nshot one\nat 21200\nshot other\nend\n");
    ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
    const gphost::shot::Image one = card.shot("one"), other = card.shot("other");

    testutil::write_text(card.root / "PLGHOST.TXT", "BMPVIEW.PLG\ngp:\\PIC.BMP\n");
    std::vector<std::string> host = menu;
    host[1] = testutil::build_path("images/plghost.gxb");  // started as gp:\MENU, so the viewer returns there
    auto r = card.run(host, "wait 300\nhold START 50\nat 20000\nshot after\nend\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "bmpview handed over to menu (path \"gp:\\MENU\")")) << r.out;
    const gphost::shot::Image after = card.shot("after");
    EXPECT_TRUE(after.rgb == one.rgb || after.rgb == other.rgb) << "the launcher as the menu alone draws it";
}
