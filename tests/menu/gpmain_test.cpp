// The menu program booted by gpsim from a firmware image that romforge
// assembles with it as kernel: the start-up sequence in the trace, the
// start-up sound, the intro and sound options, the background picture and
// the end of the program through B.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../modules/forge.hpp"
#include "gphost/screenshot.hpp"
#include "testutil.hpp"

using namespace modtest;

namespace {

Bytes MenuKernel() { return testutil::read_file(testutil::build_path("images/menu.gxb")); }

// An E2PROM holding the options record: the magic, then language, sound,
// sort, autorun, intro, Boot.fxe, plug-in, autolink, speed.
Bytes E2promWith(std::uint8_t sound, std::uint8_t intro) {
    Bytes e(4096, 0xFF);
    const char magic[] = "zorpFW0.73";
    std::memcpy(&e[3500], magic, 10);
    const std::uint8_t bytes[9] = {1, sound, 1, 0, intro, 1, 1, 0, 66};
    std::memcpy(&e[3510], bytes, 9);
    return e;
}

// Boots an image of the menu with the entries on a card with one program;
// e2prom empty: no stored options.
testutil::Output BootMenu(testutil::TempDir &dir, const std::vector<Entry> &entries, const Bytes &e2prom,
                          bool card = true) {
    Bytes image = Forge(MenuKernel(), entries);
    testutil::write_file(dir / "fw.bin", image);
    std::filesystem::create_directories(dir / "card" / "game");
    testutil::write_file(dir / "card" / "game" / "P.GXB", testutil::read_file(testutil::build_path("images/menu.gxb")));
    testutil::write_text(dir / "keys", "wait 4000\nshot launcher\npress B\n");
    std::vector<std::string> args = {"--flash", "fw.bin", "--keys", "keys", "--shots", "shots", "--trace"};
    if (card) args.insert(args.end(), {"--card", "card"});
    if (!e2prom.empty()) {
        testutil::write_file(dir / "e2prom.bin", e2prom);
        args.insert(args.end(), {"--e2prom", "e2prom.bin"});
    }
    return testutil::run(testutil::build_path("bin/gpsim"), args, dir.str());
}

// Position of each line in the trace, in order; npos for a missing one.
void ExpectInOrder(const std::string &trace, const std::vector<std::string> &lines) {
    std::size_t at = 0;
    for (const std::string &line : lines) {
        std::size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << "'" << line << "' after position " << at << " in\n" << trace;
        at = found + line.size();
    }
}

gphost::shot::Rgb ShotPixel(testutil::TempDir &dir, int x, int y) {
    gphost::shot::Image image;
    std::string error;
    EXPECT_TRUE(gphost::shot::read_png((dir / "shots" / "launcher.png").string(), &image, &error)) << error;
    return image.width ? image.at(x, y) : gphost::shot::Rgb{1, 2, 3};
}

TEST(MenuStartUp, RunsTheSequenceAndEndsThroughB) {
    testutil::TempDir dir;
    testutil::Output r = BootMenu(dir, {Resource(Pattern(1000, 1), "rStart sound")}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectInOrder(r.out, {
                             "clock 132000000 Hz pll 0x24001 divider 3",
                             "show page 0",
                             "e2prom read 10 bytes at 3500",
                             "clock 67500000 Hz pll 0x25021 divider 2",  // no record: 66 MHz
                             "card: mounted",
                             "pcm init 0, 0",
                             "pcm play length 1000 repeat 0",  // the resource's own size
                             "flip page 1",                    // the intro
                             "text \"Scanning for programs\\n      wait ...\"",
                             "text \"P.GXB (",
                             "exit",
                         });
    EXPECT_NE((r.out + r.err).find("the program ended (GpAppExit)"), std::string::npos) << r.out << r.err;
    // No background picture: the window's margins are white.
    EXPECT_EQ(ShotPixel(dir, 2, 2), gphost::shot::palette_rgb(255));
}

TEST(MenuStartUp, BackgroundPictureShowsAroundTheWindow) {
    testutil::TempDir dir;
    testutil::Output r = BootMenu(dir, {Resource(Bytes(76800, 3), "rBackGround picture")}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ShotPixel(dir, 2, 2), gphost::shot::palette_rgb(3));
    EXPECT_EQ(ShotPixel(dir, 310, 100), gphost::shot::palette_rgb(3));
    EXPECT_EQ(r.out.find("pcm play length"), std::string::npos) << "no start-up sound in this image";
}

// Intro and sound off: no start-up sound, page 0 stays on show and the
// launcher's first page is drawn on page 1.
TEST(MenuStartUp, IntroAndSoundOff) {
    testutil::TempDir dir;
    testutil::Output r = BootMenu(dir, {Resource(Pattern(1000, 1), "rStart sound")}, E2promWith(0, 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("pcm play"), std::string::npos);
    ExpectInOrder(r.out, {"card: mounted", "text \"Scanning for programs\\n      wait ...\" at 76,106 colour 255 page 0",
                          "flip page 1", "exit"});
    std::size_t scanning = r.out.find("Scanning");
    EXPECT_EQ(r.out.rfind("flip page", scanning), std::string::npos) << "no flip before the launcher's";
}

// No card in the slot: the launcher finds no programs and says so.
TEST(MenuStartUp, NoCard) {
    testutil::TempDir dir;
    testutil::Output r = BootMenu(dir, {}, {}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    ExpectInOrder(r.out, {"text \"No programs on SMC\"", "exit"});
}

}  // namespace
