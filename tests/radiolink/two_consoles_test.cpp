// Two consoles running radiolink in one gpsim run, joined by the RF link:
// each one's right panel ends up showing the other's card, drawn as the
// other draws it in its own left panel.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <set>
#include <string>

#include "gphost/screenshot.hpp"
#include "testutil.hpp"

using testutil::TempDir;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kRadiolink = testutil::build_path("images/radiolink.gxb");

void make_card(const std::filesystem::path &dir, const std::vector<std::string> &files,
               const std::vector<std::string> &dirs) {
    std::filesystem::create_directories(dir);
    for (const auto &f : files) testutil::write_text(dir / f, "file " + f);
    for (const auto &d : dirs) std::filesystem::create_directories(dir / d);
}

// The texts a console drew in a panel (text column x), from its trace
// lines (those of the peer begin with "[peer] ").
std::set<std::string> panel_texts(const std::string &out, bool peer, int x) {
    std::set<std::string> found;
    std::regex line(R"re(^(\[peer\] )?\[ *\d+\] text "([^"]*)" at (\d+),(\d+) )re");
    std::istringstream in(out);
    std::string s;
    while (std::getline(in, s)) {
        std::smatch m;
        if (!std::regex_search(s, m, line)) continue;
        if (m[1].matched != peer || std::stoi(m[3]) != x) continue;
        found.insert(m[2]);
    }
    return found;
}

gphost::shot::Image shot(const std::filesystem::path &png) {
    gphost::shot::Image image;
    std::string error;
    EXPECT_TRUE(gphost::shot::read_png(png.string(), &image, &error)) << error;
    return image;
}

// Pixels of `a` in the rectangle at (ax, y0) that differ from `b` at (bx, y0).
int differing(const gphost::shot::Image &a, int ax, const gphost::shot::Image &b, int bx, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = 0; x < w; ++x) n += !(a.at(ax + x, y) == b.at(bx + x, y));
    return n;
}

}  // namespace

TEST(TwoConsoles, EachRightPanelShowsTheOtherConsolesCard) {
    TempDir t;
    make_card(t / "card-a", {"HELLO.GXB", "NOTES.TXT"}, {"PHOTOS"});
    make_card(t / "card-b", {"README.TXT", "SONG.MOD"}, {"MUSIC", "TOOLS"});
    // Long enough for the few passes of the exchange whichever console
    // waits for the other, then a look and B.
    testutil::write_text(t / "a.keys", "hold A 600000\nshot exchanged\nhold B 300\n");
    testutil::write_text(t / "b.keys", "hold A 600000\nshot exchanged\nhold B 300\n");
    std::filesystem::path shots = std::filesystem::path(GP_BUILD_DIR) / "test-shots" / "radiolink";
    std::filesystem::remove_all(shots);
    testutil::Output r = testutil::run(
        kGpsim, {"--program", kRadiolink, "--card", (t / "card-a").string(), "--keys", (t / "a.keys").string(),
                 "--shots", (shots / "console-a").string(), "--peer-program", kRadiolink, "--peer-card",
                 (t / "card-b").string(), "--peer-keys", (t / "b.keys").string(), "--peer-shots",
                 (shots / "console-b").string(), "--trace", "--timeout", "120"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::set<std::string> a_rows = {"<PHOTOS>", "HELLO.GXB", "NOTES.TXT"};
    const std::set<std::string> b_rows = {"<MUSIC>", "<TOOLS>", "README.TXT", "SONG.MOD"};
    EXPECT_EQ(panel_texts(r.out, false, 16), a_rows);
    EXPECT_EQ(panel_texts(r.out, false, 172), b_rows);
    EXPECT_EQ(panel_texts(r.out, true, 16), b_rows);
    EXPECT_EQ(panel_texts(r.out, true, 172), a_rows);
    EXPECT_NE(r.out.find("[peer] gpsim: radiolink: the program ended (GpAppExit)"), std::string::npos);

    // The last frame of each console: its right panel is, pixel for pixel,
    // the other's left panel (the rows and their bar; the panes begin at x
    // 14 and 170, 136 wide).
    for (const char *name : {"final.png", "exchanged.png"}) {
        auto a = shot(shots / "console-a" / name);
        auto b = shot(shots / "console-b" / name);
        ASSERT_EQ(a.width, 320) << name;
        ASSERT_EQ(b.width, 320) << name;
        EXPECT_EQ(differing(a, 170, b, 14, 22, 136, 70), 0) << name << ": console a's right panel";
        EXPECT_EQ(differing(b, 170, a, 14, 22, 136, 70), 0) << name << ": console b's right panel";
        EXPECT_GT(differing(a, 14, b, 14, 22, 136, 70), 0) << name << ": the two cards differ";
    }
}
