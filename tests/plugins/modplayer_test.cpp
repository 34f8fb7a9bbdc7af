// The MOD player plug-in: its screen for titles of each length over what
// page 0 held, the music from its start to the quit chord, the files it
// refuses; in this process (page bytes, texts, sound) and in gpsim (the
// screenshot, the WAV file, the round trip from a plug-in host).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/lcd.hpp"
#include "gphost/screenshot.hpp"
#include "mod_writer.hpp"
#include "player_logo.h"
#include "plugin_card.hpp"
#include "sim_card.hpp"
#include "testutil.hpp"
#include "wav_reader.hpp"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using wavtest::frame;

namespace {

constexpr u8 kGround = 255;  // what page 0 holds before: white
const char kQuitText[] = "START + SELECT to quit";

struct Box {
    int left, top, right, bottom;  // inclusive
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Pixels of the outline through two corners.
bool on_outline(const Box &b, int x, int y) {
    // The inside test has to come first: without it, points in line with an edge but beyond its
    // corners would count as outline too.
    return b.holds(x, y) && (x == b.left || x == b.right || y == b.top || y == b.bottom);
}

class Player : public plugintest::PluginCard {
protected:
    // Recording begins before any run and goes on until sound() is called, so a test that runs the
    // player several times gets all of its runs in one WAV file.
    Player() { wavtest::begin_recording(h_.state(), card_ / "run.wav"); }

    // Puts the module and its parameter file, paints page 0 white, shows
    // page 1 (as a host may leave it) and runs the player with the keys.
    gphost::RunResult play(const Bytes &module, const std::string &keys, const std::string &ext = "MOD") {
        put("SONG.MOD", module);
        // The caller path is empty, so quitting starts no other program and the run ends with
        // Exit. The data block has a known pattern, which a test can look for in exit.tmp.
        put_param(plugintest::param(ext, "gp:\\SONG.MOD", "", plugintest::data_block(9)));
        std::memset(h_.state().lcd.pages[0], kGround, gphost::kLcdPageBytes);
        h_.state().lcd.shown_page = 1;
        EXPECT_TRUE(h_.set_keys(keys));
        return run([] { GpMain(nullptr); });
    }
    wavtest::Wav sound() { return wavtest::finish_recording(h_.state()); }
};

}  // namespace

// Compares each pixel of the page with the expected outlines, logo and ground. The text areas are
// left out there, since the journal already gives each text with its place and colour.
TEST_F(Player, TheScreenFollowsTheTitlesWidth) {
    struct Case {
        std::string title;     // in the file
        std::string shown;
        int x;                 // (320 - width of "playing: " and the title) / 2
    } cases[] = {
        {"", "", 124},
        {"ten chars!", "ten chars!", 84},
        {"TWENTY-FOUR CHARACTERS!!", "TWENTY-FOUR CHARACTE", 44},  // 20 bytes, no NUL in the file
    };
    // At 8 pixels a character "playing: " takes 72, so an empty title gives (320 - 72) / 2 = 124,
    // ten characters give (320 - 152) / 2 = 84 and twenty give (320 - 232) / 2 = 44.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The journal keeps its records from run to run; without this the count of three texts
        // would fail from the second title on.
        h_.journal().clear();
        modtest::Tune t;
        t.title = c.title;
        auto r = play(modtest::write_mod(t), "wait 100\nhold START+SELECT 10\n");
        ASSERT_EQ(r.reason, gphost::EndReason::Exit) << r.message;
        EXPECT_EQ(h_.state().lcd.mode_bits, 8u);
        EXPECT_EQ(h_.state().lcd.shown_page, 0u) << "the page it draws on is on show";

        const auto &j = h_.journal().texts;
        ASSERT_EQ(j.size(), 3u);
        auto text_is = [](const gphost::TextRecord &t, const std::string &s, int x, int y, int colour) {
            EXPECT_EQ(t.text, s);
            EXPECT_EQ(t.x, x);
            EXPECT_EQ(t.y, y);
            EXPECT_EQ(t.colour, colour);
            EXPECT_EQ(t.page, 0);
        };
        text_is(j[0], "playing:", c.x, 150, 3);
        // The title begins 70 pixels after the label, two less than the 72 that the label and its
        // space take.
        text_is(j[1], c.shown, c.x + 70, 150, 0);
        text_is(j[2], kQuitText, 72, 222, 0);

        // Both boxes widen with the title and stay centred: for x = 124 the inner one spans 116 to
        // 204 and the outer one 114 to 206.
        const Box inner{c.x - 8, 67, 328 - c.x, 173}, outer{c.x - 10, 65, 330 - c.x, 175};
        const Box logo{128, 75, 191, 138}, quit{72, 222, 72 + 8 * 22 - 1, 237};
        int wrong = 0;
        for (int x = 0; x < 320; ++x)
            for (int y = 0; y < 240; ++y) {
                u8 got = gphost::lcd::pixel8(0, x, y), want;
                // The outlines are tested before the texts are skipped, so the sides of the inner
                // box are still checked in the text rows.
                if (on_outline(inner, x, y) || on_outline(outer, x, y)) want = 0;
                else if (logo.holds(x, y)) want = player_logo[(x - 128) * 64 + (63 - (y - 75))];
                else if ((y >= 150 && y < 166 && inner.holds(x, y)) || quit.holds(x, y)) continue;  // the texts
                else want = kGround;
                // The count goes up for each wrong pixel, but just the first three are reported
                // one by one, so a shifted picture does not flood the output.
                if (got != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(got);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(has("gpsys\\exit.tmp"));
    }
}

// The first three holds last 900 ticks together and none may end the player: one button is not
// enough, and a third one spoils the chord. An end before tick 900 means that one of them was
// taken for the quit chord.
TEST_F(Player, PlaysUntilStartAndSelectAlone) {
    auto r = play(modtest::write_mod({}),
                  "hold START 300\nhold SELECT 300\nhold START+SELECT+A 300\nhold START+SELECT 10\n");
    ASSERT_EQ(r.reason, gphost::EndReason::Exit) << r.message;
    std::uint64_t end = h_.state().time.elapsed;
    EXPECT_GE(end, 900u);
    EXPECT_LT(end, 1000u);
    EXPECT_EQ(get("gpsys\\exit.tmp"), plugintest::data_block(9)) << "left through the runtime";
    wavtest::Wav w = sound();
    // The recording is as long as the run, so the last 100 frames below are the moment of
    // quitting.
    ASSERT_EQ(w.frames(), frame(end));
    EXPECT_GT(w.peak(0, frame(10)), 1000) << "the music starts before the screen is drawn";
    EXPECT_GT(w.peak(frame(end) - 100, frame(end)), 1000) << "and plays up to the quit chord";
}

// A refused file is no reason to quit: the player shows its screen with an empty title, placed at
// 124 as for a tune without one, and waits for the chord.
TEST_F(Player, AFileThatDoesNotLoadShowsNoTitleAndIsSilent) {
    auto r = play(modtest::write_s3m(), "wait 500\nhold START+SELECT 10\n");
    ASSERT_EQ(r.reason, gphost::EndReason::Exit);
    ASSERT_EQ(h_.journal().texts.size(), 3u);
    EXPECT_EQ(h_.journal().texts[0].text, "playing:");
    EXPECT_EQ(h_.journal().texts[0].x, 124);
    EXPECT_EQ(h_.journal().texts[1].text, "");
    EXPECT_TRUE(has("gpsys\\exit.tmp"));
    wavtest::Wav w = sound();
    // The length shows that the player really stayed for the 500 ticks, so the silence below is
    // not that of an empty recording.
    EXPECT_GE(w.frames(), frame(500));
    EXPECT_EQ(w.peak(0, w.frames()), 0);
}

// The extension must match "MOD" exactly, case included. Otherwise the player leaves without
// drawing, sounding or writing a result.
TEST_F(Player, WithoutItsFileItEndsAtOnce) {
    struct Case {
        const char *what;
        bool param;
        std::string ext;
    } cases[] = {
        {"the extension in lower case", true, "mod"},
        {"another extension", true, "BMP"},
        {"no parameter file", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        h_.journal().clear();
        // The card is shared by the cases, so a result file left by one would hide what the next
        // one does.
        fs::remove(card_.path() / "gpsys" / "exit.tmp");
        gphost::RunResult r;
        if (c.param) {
            // START alone does not quit the player, so the early end comes from the refused
            // extension and not from the keys.
            r = play(modtest::write_mod({}), "hold START 20000\n", c.ext);
        } else {
            // play() would put a parameter file, so this case paints the page itself and calls the
            // player directly.
            std::memset(h_.state().lcd.pages[0], kGround, gphost::kLcdPageBytes);
            r = run([] { GpMain(nullptr); });
        }
        EXPECT_EQ(r.reason, gphost::EndReason::Exit);
        EXPECT_FALSE(has("gpsys\\exit.tmp")) << "no result file, no restart";
        EXPECT_TRUE(h_.journal().texts.empty());
        EXPECT_TRUE(h_.journal().execs.empty());
        for (int x = 0; x < 320; x += 7)
            for (int y = 0; y < 240; y += 5) ASSERT_EQ(gphost::lcd::pixel8(0, x, y), kGround);
    }
    wavtest::Wav w = sound();
    EXPECT_EQ(w.peak(0, w.frames()), 0) << "before any sound";
}

// ---- In gpsim ----------------------------------------------------------------

namespace {

using plugintest::SimCard;
using plugintest::says;

}  // namespace

TEST(PlayerInGpsim, APlugInHostStartsItOnAModFileAndGetsTheTurnBack) {
    SimCard card;
    fs::create_directories(card.root / "gpsys" / "plugins");
    fs::copy_file(testutil::build_path("card/gpsys/plugins/MODPLAY.PLG"), card.root / "gpsys/plugins/MODPLAY.PLG");
    fs::copy_file(testutil::build_path("images/plghost.gxb"), card.root / "HOST.GXB");
    // The host reads two lines from here: the plug-in to start and the file to hand to it.
    testutil::write_text(card.root / "PLGHOST.TXT", "MODPLAY.PLG\ngp:\\MUSIC\\TUNE.MOD\n");
    modtest::Tune tune;
    tune.title = "gpsim tune";
    card.put("MUSIC/TUNE.MOD", modtest::write_mod(tune));

    // The host's path is given without an extension, in the form in which the runtime looks for a
    // caller: it adds .FXE first, then .GXB, which finds HOST.GXB.
    auto r = card.run({"--program", (card.root / "HOST.GXB").string(), "--path", "gp:\\HOST"},
                      "wait 2000\nshot playing\nhold START+SELECT 20\n", {"--wav", (card.t / "run.wav").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "plghost handed over to modplayer")) << r.out;
    EXPECT_TRUE(says(r, "modplay load \"gp:\\MUSIC\\TUNE.MOD\": \"gpsim tune\"")) << r.out;
    // Ten characters put the label at 84, and the title 70 pixels further on: 154.
    EXPECT_TRUE(says(r, "text \"gpsim tune\" at 154,150 colour 0 page 0")) << r.out;
    EXPECT_TRUE(says(r, "modplayer handed over to plghost (path \"gp:\\HOST\")")) << r.out;

    gphost::shot::Image shot = card.shot("playing");
    ASSERT_EQ(shot.width, 320);
    for (int x = 0; x < 64; x += 9)
        for (int y = 0; y < 64; y += 9)
            EXPECT_EQ(shot.at(128 + x, 75 + y), gphost::shot::palette_rgb(player_logo[x * 64 + 63 - y])) << x << "," << y;
    EXPECT_EQ(shot.at(10, 10), gphost::shot::palette_rgb(0)) << "page 0 as it was: black";

    // Two seconds of the tune, after the host's start; silence once it ends.
    wavtest::Wav w;
    ASSERT_TRUE(wavtest::read_wav(card.t / "run.wav", &w));
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_GE(w.frames(), frame(2000));
    // Looking from tick 1000 on leaves the host time to load and start the player.
    EXPECT_GT(w.peak(frame(1000), frame(2000)), 1000);
}
