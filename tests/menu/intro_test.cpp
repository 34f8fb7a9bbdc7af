// The intro: nothing with the option off; with it on, the logo on white and
// the main window's halves sliding in, a frame at each refresh of the
// display, seen in screenshots taken while it runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gphost/screenshot.hpp"
#include "intro.h"
#include "options.h"
#include "pictures.h"
#include "shell_test.hpp"
#include "wait.h"
#include "window.h"

using namespace shelltest;

namespace {

using Page = std::vector<std::uint8_t>;

std::uint8_t at(const Page &p, int x, int y) { return p[static_cast<std::size_t>(x) * 240 + (239 - y)]; }

// The logo centred on white: what the intro shows before the slide and
// what stays between the halves.
Page logo_on_white() {
    Page p(SCREEN_BYTES, 255);
    for (int x = 0; x < BIGLOGO_W; ++x)
        for (int y = 0; y < BIGLOGO_H; ++y) {
            std::uint8_t c = picture_pixel(BigLogo, BIGLOGO_W, BIGLOGO_H, x, y);
            if (c != COLOUR_TRANSPARENT) p[static_cast<std::size_t>(128 + x) * 240 + (239 - (88 + y))] = c;
        }
    return p;
}

// Frame i: the main window's last i columns of its left half at the left
// edge, the first i of its right half at the right edge, the logo on white
// between.
Page slide_frame(const Page &main_window, int i) {
    Page logo = logo_on_white();
    Page p(SCREEN_BYTES);
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y) {
            std::uint8_t c;
            if (x < i)
                c = at(main_window, x + 160 - i, y);
            else if (x >= 320 - i)
                c = at(main_window, x - (320 - i) + 160, y);
            else
                c = at(logo, x, y);
            p[static_cast<std::size_t>(x) * 240 + (239 - y)] = c;
        }
    return p;
}

// Where a page and an expected image differ, described; empty when equal.
std::string page_difference(const Page &got, const Page &want) {
    int shown = 0, count = 0;
    std::string out;
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y)
            if (at(got, x, y) != at(want, x, y)) {
                count++;
                if (shown++ < 5)
                    out += "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(at(got, x, y)) + ", expected " + std::to_string(at(want, x, y)) + "; ";
            }
    return count ? std::to_string(count) + " pixels differ: " + out : "";
}

// The same for a screenshot file against an expected page.
std::string shot_difference(const std::string &path, const Page &want) {
    gphost::shot::Image image;
    std::string error;
    if (!gphost::shot::read_png(path, &image, &error)) return "no screenshot: " + error;
    int count = 0;
    std::string out;
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 240; ++y)
            if (!(image.at(x, y) == gphost::shot::palette_rgb(at(want, x, y))) && count++ < 5)
                out += "(" + std::to_string(x) + ", " + std::to_string(y) + ") differs; ";
    return count ? std::to_string(count) + " pixels differ: " + out : "";
}

class IntroTest : public ::testing::Test {
protected:
    // Runs the intro on fresh screens with the option set as given; the
    // pages hold kGround before.
    gphost::RunResult run_intro(int option, std::uint32_t draw_index, const std::function<void()> &after = {}) {
        return h.run([&] {
            open_screens(draw_index);
            options[OPT_INTRO] = static_cast<u8>(option);
            Intro();
            nflip_after = nflip;
            main_window = background_buffer();
            if (after) after();
        });
    }
    gphost::Harness h;
    std::uint32_t nflip_after = 99;
    Page main_window;
};

TEST_F(IntroTest, WithTheOptionOffNothingIsDrawnOrShown) {
    for (std::uint32_t draw_index : {1u, 0u}) {
        gphost::Harness fresh;
        auto r = fresh.run([&] {
            open_screens(draw_index);
            options[OPT_INTRO] = 0;
            Intro();
            EXPECT_EQ(nflip, draw_index);
        });
        ASSERT_TRUE(r.returned);
        EXPECT_TRUE(fresh.journal().flips.empty()) << "no page shown or flipped";
        EXPECT_TRUE(page_copy(0) == Page(SCREEN_BYTES, kGround));
        EXPECT_TRUE(page_copy(1) == Page(SCREEN_BYTES, kGround));
    }
}

TEST_F(IntroTest, EndsWithTheMainWindowShownOnPageOneWhateverTheDrawingIndex) {
    for (std::uint32_t draw_index : {1u, 0u}) {
        gphost::Harness fresh;
        std::uint32_t after = 99;
        Page saved;
        auto r = fresh.run([&] {
            open_screens(draw_index);
            options[OPT_INTRO] = 1;  // any value but 0 is on
            Intro();
            after = nflip;
            saved = background_buffer();
        });
        ASSERT_TRUE(r.returned);
        EXPECT_EQ(after, 0u) << "from " << draw_index;
        const auto &flips = fresh.journal().flips;
        // Page 0 is shown first, then 161 frames flip pages 1, 0, 1, ...
        ASSERT_EQ(flips.size(), 1u + INTRO_FRAMES);
        EXPECT_EQ(flips[0].page, 0);
        for (int i = 0; i < INTRO_FRAMES; ++i) ASSERT_EQ(flips[1 + i].page, i % 2 == 0 ? 1 : 0) << "frame " << i;
        EXPECT_EQ(fresh.state().lcd.shown_page, 1u);
        // background holds the main window (its labels on the white
        // content area), page 1 shows all of it, page 0 holds frame 159.
        EXPECT_EQ(picture_mismatch(1, menu_launcher, MENU_LABEL_W, MENU_LABEL_H, 77, 49, 255), "");
        EXPECT_EQ(picture_mismatch(1, menu_format, MENU_LABEL_W, MENU_LABEL_H, 77, 145, 255), "");
        EXPECT_EQ(page_difference(page_copy(1), saved), "");
        EXPECT_EQ(page_difference(page_copy(0), slide_frame(saved, 159)), "");
    }
}

// Refresh k of the 60 Hz display, in ticks from the start of the run.
std::uint32_t refresh_tick(std::uint32_t k) { return (k * 1000 + 59) / 60; }

TEST_F(IntroTest, EachFrameIsShownAtTheNextRefreshOfTheDisplay) {
    auto r = run_intro(1, 1);
    ASSERT_TRUE(r.returned);
    const auto &flips = h.journal().flips;
    ASSERT_EQ(flips.size(), 1u + INTRO_FRAMES);
    EXPECT_EQ(flips[0].tick, 0u) << "page 0 is shown at once";
    // Nothing waits between frames but the flip: the intro starts at tick
    // 0, so frame i is shown at refresh i + 1, 16 or 17 ticks apart.
    for (int i = 0; i < INTRO_FRAMES; ++i)
        ASSERT_EQ(flips[1 + i].tick, refresh_tick(static_cast<std::uint32_t>(i + 1))) << "frame " << i;
    EXPECT_EQ(flips.back().tick - flips[1].tick, 2667u) << "160 refreshes of 1/60 s";
    EXPECT_EQ(h.state().time.elapsed, refresh_tick(INTRO_FRAMES)) << "the intro returns with its last flip";
}

TEST_F(IntroTest, ScreenshotsShowTheLogoThenTheHalvesSlidingIn) {
    // Frame i takes effect at refresh i + 1: a shot at that tick still sees
    // frame i - 1, a shot one tick later sees frame i. After the intro the
    // clock goes on as a next screen's waits would make it.
    std::filesystem::path dir = std::filesystem::path(GP_BUILD_DIR) / "test-shots" / "menu" / "intro";
    std::filesystem::create_directories(dir);
    std::strncpy(h.state().output.shots_dir, dir.c_str(), sizeof h.state().output.shots_dir - 1);
    const int frames[] = {0, 1, 40, 80, 120, 159, 160};
    std::string script;
    for (int i : frames) {
        char line[96];
        std::uint32_t at = refresh_tick(static_cast<std::uint32_t>(i + 1));
        std::snprintf(line, sizeof line, "at %u\nshot before_%03d\nat %u\nshot frame_%03d\n", at, i, at + 1, i);
        script += line;
    }
    ASSERT_TRUE(h.set_keys(script));
    auto r = run_intro(1, 1, [] { WaitTicks(100); });
    ASSERT_TRUE(r.returned) << r.message;
    auto shot_path = [&](const char *what, int i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%03d.png", what, i);
        return (dir / name).string();
    };
    for (int i : frames) {
        EXPECT_EQ(shot_difference(shot_path("frame", i), slide_frame(main_window, i)), "") << "frame " << i;
        Page previous = i == 0 ? logo_on_white() : slide_frame(main_window, i - 1);
        EXPECT_EQ(shot_difference(shot_path("before", i), previous), "") << "before frame " << i;
    }
    // Frame 0 is the logo alone; frame 80 has the main window's columns 80
    // to 159 at x 0 to 79 and 160 to 239 at x 240 to 319.
    EXPECT_TRUE(slide_frame(main_window, 0) == logo_on_white());
    Page f80 = slide_frame(main_window, 80);
    EXPECT_EQ(at(f80, 0, 100), at(main_window, 80, 100));
    EXPECT_EQ(at(f80, 319, 100), at(main_window, 239, 100));
}

TEST_F(IntroTest, TheHalvesCarryTheBackgroundPicture) {
    Page picture(SCREEN_BYTES, 100);
    auto r = h.run([&] {
        open_screens(1);
        fond = picture.data();
        options[OPT_INTRO] = 1;
        Intro();
        fond = nullptr;
    });
    ASSERT_TRUE(r.returned);
    // Page 0 holds frame 159: the picture at both edges, white in the
    // middle columns 159 and 160.
    EXPECT_EQ(page_pixel(0, 0, 0), 100);
    EXPECT_EQ(page_pixel(0, 319, 239), 100);
    EXPECT_EQ(page_pixel(0, 159, 0), 255);
    EXPECT_EQ(page_pixel(0, 160, 239), 255);
    EXPECT_EQ(page_pixel(1, 160, 0), 100);
}

}  // namespace
