// The built plug-in files in gpsim: a host program (plghost) starts a
// plug-in from the card's plug-in list through the plug-in host, as the
// menu does, and the programs hand over to each other: GXEBOOT.PLG to the
// AXE runner to the GXE program; FXEINFO.PLG back to its caller.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gphost/program_image.hpp"
#include "gphost/screenshot.hpp"
#include "gphost/sha256.hpp"
#include "testutil.hpp"
#include "writers.hpp"

using testutil::TempDir;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

namespace {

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
        for (const char *plg : {"GXEBOOT.PLG", "FXEINFO.PLG"})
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

}  // namespace

TEST(PluginChain, TheMenuWayStartsAGxeProgramThroughTheStarterAndItsRunner) {
    Card card("GXEBOOT.PLG\ngp:\\game\\SPACE.GXE\n");
    launchtest::GxeFile gxe;
    gxe.rest = launchtest::pattern(500, 0x21);  // the program: no host program names it
    card.put("game/SPACE.GXE", gxe.bytes());
    card.put("game/OLD.AXE", Bytes(9, 1));

    auto r = card.run();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(says(r, "plghost handed over to GXEBOOT (path \"\")")) << r.out;
    // The stored block is a static array of the starter: its 189,676 bytes less
    // the length word.
    EXPECT_TRUE(says(r, "execute path=null length=0x00000000 image=189672 bytes program=axerunner")) << r.out;
    EXPECT_TRUE(says(r, "GXEBOOT handed over to axerunner (path \"\")")) << r.out;
    EXPECT_TRUE(says(r, "started path \"gp:\\game\\SPACE\", length word 0xa5a5a5a5, image 500 bytes, sha256 " +
                            gphost::sha256_hex(gxe.rest.data(), gxe.rest.size())))
        << r.out;
    EXPECT_FALSE(fs::exists(card.root / "game" / "OLD.AXE"));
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

    gphost::shot::Image shot;
    std::string error;
    ASSERT_TRUE(gphost::shot::read_png((card.t / "shots" / "info.png").string(), &shot, &error)) << error;
    const auto bar = gphost::shot::palette_rgb(59), white = gphost::shot::palette_rgb(255);
    EXPECT_EQ(shot.at(0, 0), bar);
    EXPECT_EQ(shot.at(319, 239), bar);
    EXPECT_EQ(shot.at(200, 150), white);
    EXPECT_EQ(shot.at(101, 95), gphost::shot::palette_rgb(fxe.icon[31])) << "the icon's top left pixel";
}
