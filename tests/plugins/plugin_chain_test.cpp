// The built plug-in files in gpsim: a host program (plghost) starts a
// plug-in from the card's plug-in list through the plug-in host, as the
// menu does, and the programs hand over to each other: GXEBOOT.PLG to the
// AXE runner to the GXE program; FXEINFO.PLG back to its caller. The host
// shows page 1 before it starts a plug-in, as the menu does on every other
// pass: each plug-in puts its own screen on show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "gphost/program_image.hpp"
#include "gphost/screenshot.hpp"
#include "gphost/sha256.hpp"
#include "testutil.hpp"
#include "bmp_writer.hpp"
#include "mod_writer.hpp"
#include "writers.hpp"

using testutil::TempDir;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

namespace {

// These are build products and must exist before the tests run; copying a missing file throws in
// Card's constructor.
const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kHost = testutil::build_path("images/plghost.gxb");
const std::string kPlugins = testutil::build_path("card/gpsys/plugins");

// A card with the built plug-in files, the host's image as gp:\HOST.GXB
// (its caller path is gp:\HOST) and its orders.
struct Card {
    TempDir t;
    fs::path root = t / "card";
    explicit Card(const std::string &orders) {
        fs::create_directories(root / "gpsys" / "plugins");
        for (const char *plg : {"GXEBOOT.PLG", "FXEINFO.PLG", "BMPVIEW.PLG", "MODPLAY.PLG"})
            fs::copy_file(fs::path(kPlugins) / plg, root / "gpsys" / "plugins" / plg);
        fs::copy_file(kHost, root / "HOST.GXB");
        testutil::write_text(root / "PLGHOST.TXT", orders);
    }
    void put(const std::string &relative, const Bytes &bytes) {
        fs::create_directories((root / relative).parent_path());
        testutil::write_file(root / relative, bytes);
    }
    testutil::Output run(const std::string &keys = "") {
        std::vector<std::string> args = {"--program", kHost, "--path", "gp:\\HOST", "--card", root.string(),
                                         "--trace", "--shots", (t / "shots").string()};
        if (!keys.empty()) {
            testutil::write_text(t / "keys", keys);
            args.insert(args.end(), {"--keys", (t / "keys").string()});
        }
        return testutil::run(kGpsim, args);
    }
};

bool says(const testutil::Output &o, const std::string &text) { return o.out.find(text) != std::string::npos; }

// One start as gpsim's trace shows it: the length word the bios received,
// the image size (-1 when the trace gives none) and the program named.
struct TracedStart {
    std::uint32_t length_word;
    long long image;
    std::string program;
};

std::vector<TracedStart> traced_starts(const std::string &out) {
    std::vector<TracedStart> starts;
    for (std::size_t at = out.find("execute path="); at != std::string::npos; at = out.find("execute path=", at + 1)) {
        std::string line = out.substr(at, out.find('\n', at) - at);
        std::size_t length = line.find("length=0x"), image = line.find("image="), program = line.find("program=");
        if (length == std::string::npos || image == std::string::npos || program == std::string::npos) continue;
        TracedStart s{static_cast<std::uint32_t>(std::stoul(line.substr(length + 9, 8), nullptr, 16)), -1,
                      line.substr(program + 8)};
        if (std::isdigit(static_cast<unsigned char>(line[image + 6]))) s.image = std::stoll(line.substr(image + 6));
        starts.push_back(s);
    }
    return starts;
}

}  // namespace

TEST(PluginChain, TheMenuWayStartsAGxeProgramThroughTheStarterAndItsRunner) {
    Card card("GXEBOOT.PLG\ngp:\\game\\SPACE.GXE\n");
    launchtest::GxeFile gxe;
    gxe.rest = launchtest::pattern(500, 0x21);  // the program: no host program names it
    card.put("game/SPACE.GXE", gxe.bytes());
    card.put("game/OLD.AXE", Bytes(9, 1));
    fs::create_directories(card.root / "game" / "X.AXE");  // a folder: no .AXE copy

    auto r = card.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "plghost handed over to GXEBOOT (path \"\")")) << r.out;
    // The stored block is a static array of the starter: its 189,676 bytes less
    // the length word.
    EXPECT_TRUE(says(r, "execute path=null length=0x00000000 image=189672 bytes program=axerunner")) << r.out;
    EXPECT_TRUE(says(r, "GXEBOOT handed over to axerunner (path \"\")")) << r.out;
    EXPECT_TRUE(says(r, "started path \"gp:\\game\\SPACE\", length word 0x000001f4, image 500 bytes, sha256 " +
                            gphost::sha256_hex(gxe.rest.data(), gxe.rest.size())))
        << r.out;
    // The plug-in's image and the program behind the GXE header go with
    // their lengths; the stored block with the 0 it holds.
    auto starts = traced_starts(r.out);
    ASSERT_EQ(starts.size(), 3u) << r.out;
    EXPECT_EQ(starts[0].program, "GXEBOOT");
    EXPECT_EQ(starts[0].length_word, starts[0].image);
    EXPECT_EQ(starts[1].program, "axerunner");
    EXPECT_EQ(starts[1].length_word, 0u);
    EXPECT_EQ(starts[2].length_word, 500u);
    EXPECT_EQ(starts[2].image, 500);
    EXPECT_FALSE(fs::exists(card.root / "game" / "OLD.AXE"));
    EXPECT_TRUE(fs::is_directory(card.root / "game" / "X.AXE"));
    EXPECT_EQ(testutil::read_file(card.root / "game" / "SPACE.AXE"), gxe.bytes());
    EXPECT_FALSE(fs::exists(card.root / "gpsys" / "param.tmp"));
}

TEST(PluginChain, TheViewerShowsItsScreenAndReturnsToItsCaller) {
    Card card("FXEINFO.PLG\ngp:\\GPMM\\TEST.FXE\n");
    launchtest::FxeFile fxe;
    fxe.app_name = "Demo";
    fxe.author = "Someone";
    fxe.reserved = "1.0";
    card.put("GPMM/TEST.FXE", fxe.bytes());

    auto r = card.run("wait 700\nshot info\nhold START 100\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "plghost handed over to fxeinfo (path \"\")")) << r.out;
    EXPECT_TRUE(says(r, "text \"File is an FXE\" at 5,35 colour 0 page 0")) << r.out;
    EXPECT_TRUE(says(r, "fxeinfo handed over to plghost (path \"gp:\\HOST\")")) << r.out;
    EXPECT_TRUE(says(r, "plghost: the program ended (GpAppExit)")) << "no orders the second time\n" << r.out;
    EXPECT_EQ(testutil::read_file(card.root / "gpsys" / "exit.tmp"), Bytes(4096, 0));
    // The plug-in's image, then its caller again, gp:\HOST.GXB whole.
    auto starts = traced_starts(r.out);
    ASSERT_EQ(starts.size(), 2u) << r.out;
    EXPECT_EQ(starts[0].program, "fxeinfo");
    EXPECT_EQ(starts[0].length_word, starts[0].image);
    EXPECT_EQ(starts[1].program, "plghost");
    EXPECT_EQ(starts[1].length_word, fs::file_size(card.root / "HOST.GXB"));
    EXPECT_EQ(starts[1].image, static_cast<long long>(fs::file_size(card.root / "HOST.GXB")));

    gphost::shot::Image shot;
    std::string error;
    ASSERT_TRUE(gphost::shot::read_png((card.t / "shots" / "info.png").string(), &shot, &error)) << error;
    const auto bar = gphost::shot::palette_rgb(59), white = gphost::shot::palette_rgb(255);
    EXPECT_EQ(shot.at(0, 0), bar);
    EXPECT_EQ(shot.at(319, 239), bar);
    EXPECT_EQ(shot.at(200, 150), white);
    EXPECT_EQ(shot.at(101, 95), gphost::shot::palette_rgb(fxe.icon[31])) << "the icon's top left pixel";
}

// The first screenshot after the host's start shows the plug-in's own
// screen, not the host's page 1 (colour 0x4B).
TEST(PluginChain, EachPlugInPutsItsOwnScreenOnShow) {
    using gphost::shot::palette_rgb;
    const Bytes picture = bmptest::write_bmp(bmptest::rgb_picture(100, 50, [](int, int) {
        return bmptest::Rgb{255, 0, 0};
    }));
    modtest::Tune tune;
    tune.title = "song";  // "playing: song" is 104 pixels wide: frames from x 98 to 222
    launchtest::GxeFile no_program;
    no_program.rest.clear();
    struct Case {
        const char *plg;
        const char *file;
        Bytes bytes;
        std::vector<std::pair<int, int>> at;  // pixels of its screen
        gphost::shot::Rgb colour;
    } cases[] = {
        {"BMPVIEW.PLG", "PIC.BMP", picture, {{110, 95}, {209, 144}}, gphost::shot::colour_word_rgb(0xF801)},
        {"MODPLAY.PLG", "TUNE.MOD", modtest::write_mod(tune), {{98, 65}, {222, 175}, {98, 120}}, palette_rgb(0)},
        {"FXEINFO.PLG", "TEST.FXE", launchtest::FxeFile().bytes(), {{0, 0}, {319, 19}}, palette_rgb(59)},
        // The starter shows nothing; the AXE runner its report.
        {"GXEBOOT.PLG", "game/BAD.GXE", no_program.bytes(), {{0, 0}, {319, 239}}, palette_rgb(255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plg);
        std::string path = std::string("gp:\\") + c.file;
        std::replace(path.begin(), path.end(), '/', '\\');
        Card card(std::string(c.plg) + "\n" + path + "\n");
        card.put(c.file, c.bytes);
        auto r = card.run("wait 100\nshot first\nend\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        gphost::shot::Image shot;
        std::string error;
        ASSERT_TRUE(gphost::shot::read_png((card.t / "shots" / "first.png").string(), &shot, &error)) << error;
        for (auto [x, y] : c.at) EXPECT_EQ(shot.at(x, y), c.colour) << x << "," << y << "\n" << r.out;
    }
}
