// The FXE information viewer in this process (its own source is part of
// this test program): the texts it draws and where, the bars and the icon
// on LCD page 0, the keys that leave it, and its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlgTest.h"
#include "gphost/program_image.hpp"
#include "plugin_card.hpp"
#include "writers.hpp"

using gphost::EndReason;
using plugintest::Bytes;
using plugintest::param;

namespace {

// Handed to the viewer as the program to return to. Unless a test puts HOST.GXB on the card there
// is nothing to start, and leaving ends the run with Exit instead of Executed.
const char kCaller[] = "gp:\\HOST";

// Text and position are compared together, so a right text in the wrong place fails too.
struct Line {
    std::string text;
    int x, y;
    bool operator==(const Line &) const = default;
};
// Lets a failed comparison print the lines readably instead of as raw bytes.
std::ostream &operator<<(std::ostream &o, const Line &l) { return o << '"' << l.text << "\" at " << l.x << "," << l.y; }

const Line kTitle{"Executable Informant", 80, 3};
const Line kHint{"[START] to exit", 100, 223};
// Twelve characters of 8 pixels behind the left margin of 5: x = 101.
const int kIconX = 12 * 8 + 5;  // behind "Icon      : "
// The icon covers rows 95 to 126 and so ends just above the file size line at 127.
const int kIconY = 95;

// The lines stand in drawing order, because the vectors are compared element by element. Names are
// cut at 32 characters and the reserved text at 16, the sizes of their fields.
std::vector<Line> info_lines(const std::string &path, const std::string &ext, const launchtest::FxeFile &f,
                             std::size_t size) {
    return {kTitle,
            {"FileName  : " + path, 5, 20},
            {"File is an " + ext, 5, 35},
            {"AppName   : " + f.app_name.substr(0, 32), 5, 50},
            {"Author    : " + f.author.substr(0, 32), 5, 65},
            {"Reserved  : " + f.reserved.substr(0, 16), 5, 80},
            {"Icon      : ", 5, 103},
            {"File size : " + std::to_string(size) + " bytes", 5, 127},
            kHint};
}

// The exit hint is not among the lines for an invalid file, although START still leaves.
std::vector<Line> invalid_lines(const std::string &path) {
    return {kTitle, {"FileName  : " + path, 5, 20}, {"Invalid FXE", 5, 35}};
}

}  // namespace

class Viewer : public plugintest::PluginCard {
protected:
    // Starts the viewer on path with the extension of its last three
    // characters, as a host does, and the key script keys.
    gphost::RunResult start(const std::string &path, const std::string &keys = "wait 600\nhold START 100\n") {
        // A path shorter than three characters gives an empty extension, as substr would otherwise
        // be asked for a position before the start.
        std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : "";
        put_param(param(ext, path, kCaller));
        // A file from an earlier start would make the viewer seem to have left through the
        // runtime.
        std::filesystem::remove(card_ / "gpsys" / "exit.tmp");
        EXPECT_TRUE(h_.set_keys(keys));
        h_.state().time.elapsed = 0;
        h_.state().time.tick = 0;
        // Cleared last before the run, so texts, flips and file records belong to this start
        // alone.
        h_.journal().clear();
        return run([] { GpMain(nullptr); });
    }
    // Checks colour and page on the way, so each test that compares lines also covers these two.
    std::vector<Line> lines() {
        std::vector<Line> l;
        for (const auto &t : h_.journal().texts) {
            EXPECT_EQ(t.colour, 0) << t.text;
            EXPECT_EQ(t.page, 0) << t.text;
            l.push_back({t.text, t.x, t.y});
        }
        return l;
    }
    // Pixel (x, y) of LCD page 0 (y from the top).
    std::uint8_t pixel(int x, int y) { return h_.state().lcd.pages[0][x * 240 + (239 - y)]; }
    // Samples the left edge, the middle and the right edge in the first and last row of a bar 20
    // pixels high; top 220 reaches down to row 239, the last of the screen.
    bool bar_at(int top) {
        for (int x : {0, 160, 319})
            for (int y : {top, top + 19})
                if (pixel(x, y) != 59) return false;
        return true;
    }
    // The 32 x 32 icon at its place, its colour 239 left white.
    bool icon_shown(const Bytes &icon) {
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) {
                // The icon is stored like the LCD page, column by column from the bottom up: its
                // top left pixel is byte 31, its bottom left pixel byte 0.
                std::uint8_t want = icon[x * 32 + (31 - y)];
                if (pixel(kIconX + x, kIconY + y) != (want == 239 ? 255 : want)) return false;
            }
        return true;
    }
};

TEST_F(Viewer, ShowsWhatAnFxeProgramSaysAboutItself) {
    launchtest::FxeFile plain;
    launchtest::FxeFile long_name;
    // The field has room for 32 characters and none for an end mark, so the viewer has to stop by
    // length; "cut" must not appear on the screen.
    long_name.app_name = std::string(32, 'Q') + "cut";
    long_name.author = std::string(32, 'W');
    long_name.reserved = std::string(16, 'E');
    launchtest::FxeFile animated;
    // Three frames with different patterns: icon_shown compares with the icon field, so a frame
    // drawn in its place would fail.
    animated.frames = {launchtest::pattern(1024, 0x40), launchtest::pattern(1024, 0x50),
                       launchtest::pattern(1024, 0x60)};
    launchtest::FxeFile see_through;
    see_through.icon = Bytes(1024, 239);
    // Byte i * 33 is column i, i pixels above the bottom, so the line climbs from the bottom left
    // to the top right. All other pixels must show the white ground.
    for (int i = 0; i < 32; ++i) see_through.icon[i * 33] = 3;  // a diagonal
    struct Case {
        const char *name;
        std::string file;
        launchtest::FxeFile fxe;
    } cases[] = {
        {"an FXE program", "GPMM\\TEST.FXE", plain},
        {"an extension in lower case", "GPMM\\test.fxe", plain},
        {"texts that fill their fields", "GPMM\\LONG.FXE", long_name},
        {"an animated icon", "GPMM\\ANIM.FXE", animated},
        {"a transparent icon", "GPMM\\CLEAR.FXE", see_through},
    };
    for (const auto &c : cases) {
        Bytes bytes = c.fxe.bytes();
        std::string path = put(c.file, bytes);
        auto r = start(path);
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        // The extension is expected as the path spells it, so test.fxe gives "File is an fxe".
        EXPECT_EQ(lines(), info_lines(path, path.substr(path.size() - 3), c.fxe, bytes.size())) << c.name;
        EXPECT_TRUE(bar_at(0)) << c.name;
        EXPECT_TRUE(bar_at(220)) << c.name;
        EXPECT_EQ(pixel(200, 150), 255) << c.name << ": white ground";
        EXPECT_TRUE(icon_shown(c.fxe.icon)) << c.name << ": the first icon";
        ASSERT_EQ(h_.journal().flips.size(), 1u) << c.name;
        EXPECT_EQ(h_.journal().flips[0].page, 0) << c.name;
        // Position 5 skips "GPMM" and its backslash, leaving the bare file name.
        std::filesystem::remove(card_ / "GPMM" / c.file.substr(5));
    }
}

// The contents decide, not the name: NOT.FXE is refused for its bytes, and CUT.FXE has three of
// the four magic bytes, lacking the closing space.
TEST_F(Viewer, ShowsInvalidFxeForOtherFiles) {
    struct Case {
        const char *name;
        std::string file;
        Bytes bytes;
    } cases[] = {
        {"a BMP picture", "PICS\\SUN.BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}},
        {"an FXE name on another file", "GPMM\\NOT.FXE", Bytes(2000, 'x')},
        {"a file shorter than the magic", "GPMM\\CUT.FXE", Bytes{'F', 'X', 'E'}},
    };
    for (const auto &c : cases) {
        std::string path = put(c.file, c.bytes);
        auto r = start(path);
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name << ": START leaves all the same";
        EXPECT_EQ(lines(), invalid_lines(path)) << c.name;
        EXPECT_TRUE(bar_at(0)) << c.name;
        // Row 230 lies within the 220 to 239 that the bottom bar covers for a valid file.
        EXPECT_EQ(pixel(0, 230), 255) << c.name << ": no bottom bar";
        EXPECT_EQ(pixel(319, 239), 255) << c.name;
    }
    auto r = start("gp:\\GPMM\\GONE.FXE");
    EXPECT_EQ(r.reason, EndReason::Exit);
    EXPECT_EQ(lines(), invalid_lines("gp:\\GPMM\\GONE.FXE")) << "a file that is not there";
}

// Four bytes are enough to be taken for an FXE file. What lies beyond its end must show as empty
// text, not as memory left over from elsewhere, and the size is given as 4 bytes.
TEST_F(Viewer, AFileWithTheMagicAloneShowsEmptyFields) {
    std::string path = put("GPMM\\BARE.FXE", Bytes{'F', 'X', 'E', ' '});
    start(path);
    launchtest::FxeFile empty;
    empty.app_name = empty.author = empty.reserved = "";
    EXPECT_EQ(lines(), info_lines(path, "FXE", empty, 4));
    EXPECT_TRUE(icon_shown(Bytes(1024, 239))) << "no icon: the ground shows through";
}

// START is ignored for 500 ticks after the picture is shown. A press of 450 is over by then and
// has no effect; one of 1000 is still held when reading begins. START together with A does not
// count.
TEST_F(Viewer, OnlyStartAloneAfterThePauseLeaves) {
    put("GPMM\\TEST.FXE", launchtest::FxeFile().bytes());
    struct Case {
        const char *name;
        std::string keys;
        bool leaves;
    } cases[] = {
        {"START pressed and let go within the pause", "hold START 450\nwait 2000\nend\n", false},
        {"START held past the pause", "hold START 1000\n", true},
        {"START with A", "hold START+A 2000\nend\n", false},
        {"START after SELECT", "hold SELECT 800\nhold START 100\n", true},
    };
    for (const auto &c : cases) {
        auto r = start("gp:\\GPMM\\TEST.FXE", c.keys);
        EXPECT_EQ(r.reason == EndReason::Exit, c.leaves) << c.name;
        EXPECT_EQ(has("gpsys\\exit.tmp"), c.leaves) << c.name;
        if (!c.leaves) continue;
        std::uint32_t left = 0;
        // The creation of exit.tmp marks the moment of leaving; its tick minus that of the flip is
        // the time the viewer stayed.
        for (const auto &f : h_.journal().files)
            if (f.op == "create" && f.path == "gp:\\gpsys\\exit.tmp") left = f.tick;
        ASSERT_EQ(h_.journal().flips.size(), 1u);
        EXPECT_GE(left - h_.journal().flips[0].tick, 500u) << c.name << ": no key read in the first 500 ticks";
    }
}

// With HOST.GXB on the card the caller's path, given without extension, finds a program; it is
// handed that same path back.
TEST_F(Viewer, LeavingStartsTheCallerAgain) {
    put("GPMM\\TEST.FXE", launchtest::FxeFile().bytes());
    put("HOST.GXB", gphost::make_program_image("host"));
    auto r = start("gp:\\GPMM\\TEST.FXE");
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(execs().size(), 1u);
    EXPECT_EQ(execs()[0].program, "host");
    EXPECT_EQ(execs()[0].path, kCaller);
}

TEST_F(Viewer, EndsBeforeDrawingWithoutACardOrAParameterFile) {
    // The first round has neither card nor parameter file, the second a card without the file.
    // Neither may draw a text or flip a page.
    for (bool card : {false, true}) {
        std::filesystem::remove(card_ / "gpsys" / "param.tmp");
        h_.state().card.present = card ? 1 : 0;
        h_.journal().clear();
        auto r = run([] { GpMain(nullptr); });
        EXPECT_EQ(r.reason, EndReason::Exit) << card;
        EXPECT_TRUE(h_.journal().texts.empty()) << card;
        EXPECT_TRUE(h_.journal().flips.empty()) << card;
    }
}
