// The launcher: the grid's key arithmetic, the loop driven by key scripts
// (moves, held keys, the options screen, B), what the bios receives when A
// starts each type of entry, the failed start, the panel, the timers seen
// at every page flip, and screenshots of three cards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gphost/heap.hpp"
#include "gphost/layer.hpp"
#include "langue.h"
#include "launcher_card.hpp"
#include "pictures.h"

using namespace launchertest;

// ---- Every page flip, seen from the test ------------------------------------
// The test program is linked with --wrap=GpSurfaceFlip: each flip is noted
// with a copy of the page it shows.

struct FlipShot {
    std::uint32_t tick;
    int page;
    Bytes pixels;
};
static std::vector<FlipShot> g_flips;

extern "C" void __real_GpSurfaceFlip(GpDrawSurface *surface);
extern "C" void __wrap_GpSurfaceFlip(GpDrawSurface *surface) {
    __real_GpSurfaceFlip(surface);
    FlipShot s{gphost::lasting().time.tick, surface->page, Bytes(surface->pixels, surface->pixels + SCREEN_BYTES)};
    g_flips.push_back(std::move(s));
}

namespace {

// A page flip takes effect at the display's next refresh (60 Hz), so the
// launcher's flips fall up to one refresh later than its pass began.
constexpr std::uint32_t kRefresh = 17;

Bytes tail(const Bytes &b, std::size_t from) { return from >= b.size() ? Bytes{} : Bytes(b.begin() + static_cast<long>(from), b.end()); }

int pixel(const Bytes &page, int x, int y) { return page[static_cast<std::size_t>(x) * 240 + (239 - y)]; }

// ---- Grid arithmetic ----------------------------------------------------------

struct MoveCase {
    const char *what;
    u32 count;
    int sel, first;
    u32 key;
    int want_sel, want_first;
    bool moves;
};

const MoveCase kMoves[] = {
    {"right within the page", 40, 3, 0, KEY_RIGHT, 4, 0, true},
    {"right on the 28th entry scrolls a row", 40, 27, 0, KEY_RIGHT, 28, 7, true},
    {"right on the last entry", 40, 39, 14, KEY_RIGHT, 39, 14, false},
    {"right on an empty list", 0, 0, 0, KEY_RIGHT, 0, 0, false},
    {"left within the page", 40, 9, 7, KEY_LEFT, 8, 7, true},
    {"left above the page scrolls back a row", 40, 7, 7, KEY_LEFT, 6, 0, true},
    {"left from a page at 6 stays at 0", 40, 6, 6, KEY_LEFT, 5, 0, true},
    {"left on the first entry", 40, 0, 0, KEY_LEFT, 0, 0, false},
    {"up from 1 goes to 0", 40, 1, 0, KEY_UP, 0, 0, true},
    {"up from 7 goes to 0", 40, 7, 7, KEY_UP, 0, 0, true},
    {"up by a row", 40, 8, 0, KEY_UP, 1, 0, true},
    {"up above the page scrolls a row", 40, 14, 14, KEY_UP, 7, 7, true},
    {"up from a page at 4 stays at 0", 40, 10, 4, KEY_UP, 3, 0, true},
    {"up on the first entry", 40, 0, 0, KEY_UP, 0, 0, false},
    {"down by a row", 40, 3, 0, KEY_DOWN, 10, 0, true},
    {"down below the page scrolls a row", 40, 21, 0, KEY_DOWN, 28, 7, true},
    {"down with fewer than 7 left goes to the last", 40, 35, 14, KEY_DOWN, 39, 14, true},
    {"down on the last entry", 40, 39, 14, KEY_DOWN, 39, 14, false},
    {"down on an empty list", 0, 0, 0, KEY_DOWN, 0, 0, false},
    {"page back from 28", 60, 28, 7, KEY_PAGE_BACK, 0, 0, true},
    {"page back from 34, page at 7", 60, 34, 7, KEY_PAGE_BACK, 7, 7, true},
    {"page back from 40, page at 27", 60, 40, 27, KEY_PAGE_BACK, 13, 0, true},
    {"page back from 33, page at 20, stays at 0", 60, 33, 20, KEY_PAGE_BACK, 6, 0, true},
    {"page back on the first entry", 60, 0, 0, KEY_PAGE_BACK, 0, 0, false},
    {"page forward by 27", 60, 0, 0, KEY_PAGE_FORWARD, 27, 0, true},
    {"page forward past the page", 60, 5, 0, KEY_PAGE_FORWARD, 32, 27, true},
    {"page forward stops on the last", 30, 10, 0, KEY_PAGE_FORWARD, 29, 27, true},
    {"page forward on the last entry", 30, 29, 27, KEY_PAGE_FORWARD, 29, 27, false},
    {"page forward on an empty list", 0, 0, 0, KEY_PAGE_FORWARD, 0, 0, false},
    {"two arrows together", 40, 5, 0, KEY_RIGHT | KEY_DOWN, 5, 0, false},
    {"START alone", 40, 5, 0, KEY_START, 5, 0, false},
    {"SELECT alone", 40, 5, 0, KEY_SELECT, 5, 0, false},
    {"a page key with an arrow", 40, 5, 0, KEY_PAGE_BACK | KEY_LEFT, 5, 0, false},
};

TEST(GridMove, OneKeyWordAtATime) {
    for (const MoveCase &k : kMoves) {
        int sel = k.sel, first = k.first;
        int moved = GridMove(k.key, &sel, &first, k.count);
        EXPECT_EQ(moved != 0, k.moves) << k.what;
        EXPECT_EQ(sel, k.want_sel) << k.what;
        EXPECT_EQ(first, k.want_first) << k.what;
    }
}

// Any run of keys keeps the choice on the grid and in the list.
TEST(GridMove, ChoiceStaysOnTheGrid) {
    const u32 keys[] = {KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN, KEY_PAGE_BACK, KEY_PAGE_FORWARD};
    for (u32 count : {1u, 2u, 7u, 28u, 29u, 60u, 500u}) {
        int sel = 0, first = 0;
        unsigned seed = count;
        for (int i = 0; i < 5000; ++i) {
            seed = seed * 1103515245u + 12345u;
            GridMove(keys[(seed >> 16) % 6], &sel, &first, count);
            ASSERT_GE(first, 0) << count << " entries, step " << i;
            ASSERT_LE(first, sel) << count << " entries, step " << i;
            ASSERT_LE(sel, first + 27) << count << " entries, step " << i;
            ASSERT_LT(sel, static_cast<int>(count)) << count << " entries, step " << i;
        }
    }
}

TEST(GridClamp, BringsTheChoiceIntoARebuiltList) {
    struct Case {
        int sel, first;
        u32 count;
        int want_sel, want_first;
    } cases[] = {
        {5, 0, 40, 5, 0},     // still in the list
        {39, 14, 36, 35, 14},  // the last entry, same page
        {31, 28, 2, 1, 0},     // the page goes back by rows
        {50, 27, 30, 29, 27},
        {10, 7, 0, 0, 0},      // an empty list
    };
    for (const Case &k : cases) {
        int sel = k.sel, first = k.first;
        GridClamp(&sel, &first, k.count);
        EXPECT_EQ(sel, k.want_sel) << k.sel << "/" << k.first << " in " << k.count;
        EXPECT_EQ(first, k.want_first) << k.sel << "/" << k.first << " in " << k.count;
    }
}

// ---- The launcher loop --------------------------------------------------------

class LauncherLoop : public LauncherCard {
protected:
    void SetUp() override { g_flips.clear(); }

    // n FXE programs in gp:\game\ titled T00, T01, ...
    void put_programs(int n, const std::string &dir = "game") {
        for (int i = 0; i < n; ++i) {
            char name[16], title[8];
            std::snprintf(name, sizeof name, "P%03d.FXE", i);
            std::snprintf(title, sizeof title, "T%02d", i);
            put(dir + "\\" + name, fxe_file(title));
        }
    }

    gphost::RunResult launch(const std::string &script) {
        std::string error;
        EXPECT_TRUE(h.set_keys(script, &error)) << error;
        return run([] { Launcher(); });
    }

    // Texts drawn at (x, y) in the panel, in order.
    std::vector<gphost::TextRecord> texts_at(int x, int y) {
        std::vector<gphost::TextRecord> out;
        for (const auto &t : h.journal().texts)
            if (t.x == x && t.y == y) out.push_back(t);
        return out;
    }
    std::string last_title() {
        auto t = texts_at(87, 188);
        return t.empty() ? "" : t.back().text;
    }
    std::size_t cursor_sounds() {
        std::size_t n = 0;
        for (const auto &p : h.journal().plays) n += p.length == SOUND_LAUNCHERCHOICE_BYTES;
        return n;
    }
    // Writes a file on another card folder (name relative to gp:\).
    static void write_on(const testutil::TempDir &dir, const std::string &name, const Bytes &bytes) {
        testutil::put_card_file(dir.path(), name, bytes);
    }
    // n programs of every format over the three directories.
    static void put_mixed(const testutil::TempDir &dir, int n) {
        for (int i = 0; i < n; ++i) {
            char base[16];
            std::snprintf(base, sizeof base, "P%03d", i);
            std::string b = base;
            switch (i % 6) {
                case 0: {
                    progfiles::FxeFile f = fxe("Fxe " + b, "Author " + b);
                    f.frames = {progfiles::pattern(1024, static_cast<std::uint8_t>(i)),
                                progfiles::pattern(1024, static_cast<std::uint8_t>(i + 1))};
                    write_on(dir, "game\\" + b + ".FXE", f.bytes());
                    break;
                }
                case 1: write_on(dir, "gpmm\\" + b + ".GXB", gxb_file()); break;
                case 2: write_on(dir, "gpmm\\" + b + ".AXF", axf_file()); break;
                case 3: {
                    progfiles::GxfFile g = gxf("Gxf " + b);
                    g.width = g.height = 32;
                    g.icon = progfiles::pattern(1024, static_cast<std::uint8_t>(i * 3));
                    write_on(dir, "game\\" + b + ".GXF", g.bytes());
                    break;
                }
                case 4: write_on(dir, b + ".BIN", firmware_file()); break;
                default: write_on(dir, "game\\" + b + ".FXE", fxe_file("Still " + b)); break;
            }
        }
    }
    std::size_t texts_drawn(const char *text) {
        std::size_t n = 0;
        for (const auto &t : h.journal().texts) n += t.text == text;
        return n;
    }
};

// B leaves: the launcher returns with its list and plug-in list freed.
TEST_F(LauncherLoop, BLeavesAndFreesEverything) {
    put_programs(3);
    put_starter();
    put("game\\G.GXE", gxe_program("gxe").bytes());
    std::size_t blocks = 99;
    std::string error;
    ASSERT_TRUE(h.set_keys("wait 1000\npress B\n", &error)) << error;
    gphost::RunResult r = run([&] {
        Launcher();
        blocks = gphost::heap::live_count();
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(exe, nullptr);
    EXPECT_EQ(gxe, nullptr);
    EXPECT_EQ(pPlgList, nullptr);
    EXPECT_EQ(last_title(), "gxe") << "sorted first";
}

// A held key acts on every pass, at least 300 ticks apart, and stops at the
// end of the list without a sound; the animation stays on its first frame.
TEST_F(LauncherLoop, HeldKeysActOnEveryPass) {
    put_programs(5);
    gphost::RunResult r = launch("wait 500\nhold RIGHT 3000\nwait 500\npress B\n");
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(cursor_sounds(), 4u) << "four moves to the last of five entries, then none";
    EXPECT_EQ(last_title(), "T04");
    std::vector<std::uint32_t> moves;
    std::string previous;
    for (const auto &t : texts_at(87, 188))
        if (t.text != previous) {
            moves.push_back(t.tick);
            previous = t.text;
        }
    ASSERT_EQ(moves.size(), 5u);
    for (std::size_t i = 2; i < moves.size(); ++i) EXPECT_GE(moves[i] - moves[i - 1], 300u);
    EXPECT_EQ(frame, 0) << "any key sets the animation back to its first frame";
}

// A tap of RIGHT in the idle launcher moves the choice once and plays the
// cursor sound once, whenever it comes: inside a pass's 300-tick wait, in
// the key poll, or just as a timer ends the poll (the keys are read again
// only after the next pass's wait); so does the tap of B that follows. The
// idle launcher passes every 1,200 ticks (the blink timer), so taps at
// 1,200 ticks in a row meet every phase of a pass.
TEST_F(LauncherLoop, ATapInTheIdleLauncherIsTakenOnceAtEveryPhaseOfAPass) {
    put_programs(5);
    std::vector<std::uint32_t> missed, doubled, not_left;
    for (std::uint32_t at = 1500; at < 1500 + 1200; ++at) {
        h.journal().clear();
        gphost::RunResult r = launch("at " + std::to_string(at) + "\npress RIGHT\npress B\n");
        std::size_t sounds = cursor_sounds();
        if (sounds == 0)
            missed.push_back(at);
        else if (sounds > 1 || last_title() != "T01")
            doubled.push_back(at);
        if (!r.returned) not_left.push_back(at);
    }
    EXPECT_TRUE(missed.empty()) << missed.size() << " taps of RIGHT missed, the first at " << missed.front();
    EXPECT_TRUE(doubled.empty()) << doubled.size() << " taps of RIGHT taken twice, the first at " << doubled.front();
    EXPECT_TRUE(not_left.empty()) << not_left.size() << " taps of B missed, the first after RIGHT at " << not_left.front();
}

// Panel lines: the title when it is not the file name, the author when
// there is one, then the file name and size in KB (rounded down).
TEST_F(LauncherLoop, PanelShowsTitleAuthorNameAndSize) {
    auto kb = [](const Bytes &b) { return std::to_string(b.size() / 1024) + " KB)"; };
    struct Case {
        const char *name;
        Bytes file;
        std::vector<std::string> lines;  // at y = 188, 203, 218
    } cases[] = {
        {"A.FXE", fxe_file("Paint", "Ann"), {"Paint", "Ann", "A.FXE (" + kb(fxe_file("Paint", "Ann"))}},
        {"B.GXB", Bytes(1023, 1), {"B.GXB (0 KB)"}},
        {"C.GXB", Bytes(2048, 1), {"C.GXB (2 KB)"}},
        {"SAME.FXE", fxe_file("SAME.FXE"), {"SAME.FXE (" + kb(fxe_file("SAME.FXE"))}},
        {"D.FXE", fxe_file("No author"), {"No author", "D.FXE (" + kb(fxe_file("No author"))}},
    };
    for (const auto &k : cases) {
        testutil::TempDir fresh;
        h.set_card_dir(fresh.str());
        write_on(fresh, std::string("game\\") + k.name, k.file);
        h.journal().clear();
        launch("wait 800\npress B\n");
        for (int i = 0; i < 3; ++i) {
            auto at = texts_at(87, 188 + 15 * i);
            if (i < static_cast<int>(k.lines.size())) {
                ASSERT_FALSE(at.empty()) << k.name << " line " << i;
                EXPECT_EQ(at.back().text, k.lines[i]) << k.name << " line " << i;
                EXPECT_EQ(at.back().colour, 0);
            } else {
                EXPECT_TRUE(at.empty()) << k.name << " line " << i;
            }
        }
    }
}

// What the bios got when A started the only entry of each type.
TEST_F(LauncherLoop, AStartsEachTypeOfEntry) {
    progfiles::FxeFile f = fxe("Fxe");
    progfiles::GxfFile g = gxf("Gxf");
    Bytes image = gphost::make_program_image("started");
    Bytes firmware = firmware_file();
    struct Case {
        const char *file;
        Bytes bytes;
        std::string app_path;  // "" for a start without a path
        Bytes handed;          // image behind the length word
        bool fxe_clock;
    } cases[] = {
        {"game\\A.FXE", f.bytes(), "gp:\\game\\A", tail(f.block(), 4), true},
        {"gpmm\\B.GXB", image, "gp:\\gpmm\\B", image, false},
        {"C.AXF", axf_file(), "gp:\\C", image, false},
        {"game\\D.GXF", g.bytes(), "gp:\\game\\D", g.program, false},
        {"E.BIN", firmware, "gp:\\E", tail(firmware, progfiles::kKernelAt), false},
        {"game\\F.GXE", gxe_program("Gxe").bytes(), "", image, false},
    };
    for (const auto &k : cases) {
        testutil::TempDir fresh;
        h.set_card_dir(fresh.str());
        write_on(fresh, k.file, k.bytes);
        write_on(fresh, "gpsys\\plugins\\GXEBOOT.PLG", gxe_starter());
        h.journal().clear();
        gphost::RunResult r = launch("wait 800\nhold A 300\nwait 2000\npress B\n");
        EXPECT_EQ(r.reason, gphost::EndReason::Executed) << k.file;
        ASSERT_EQ(h.journal().execs.size(), 1u) << k.file;
        const gphost::ExecRecord &e = h.journal().execs[0];
        EXPECT_TRUE(e.accepted) << k.file;
        EXPECT_EQ(e.program, "started") << k.file;
        EXPECT_EQ(e.image, k.handed) << k.file;
        if (k.app_path.empty()) {
            // The plug-in host wrote the parameter file for the starter and
            // started it without a path.
            EXPECT_TRUE(e.path_null) << k.file;
            Bytes param = testutil::read_file(fresh.path() / "gpsys" / "param.tmp");
            std::string text(param.begin(), param.end());
            EXPECT_EQ(text.substr(0, 3), "GXE") << k.file;
            EXPECT_NE(text.find("gp:\\game\\F.GXE"), std::string::npos) << k.file;
        } else {
            EXPECT_EQ(e.path, k.app_path) << k.file;
            EXPECT_EQ(e.path_set, k.app_path) << k.file;
        }
        bool fxe_clock = false;
        for (const auto &c : h.journal().clock_changes) fxe_clock = fxe_clock || c.hz == 67800000;
        EXPECT_EQ(fxe_clock, k.fxe_clock) << k.file;
        if (k.fxe_clock) {
            EXPECT_EQ(e.clock.hz, 67800000) << k.file;
        }
        EXPECT_EQ(texts_drawn(LangText(1, TXT_LAUNCHING)), 1u) << k.file;
    }
}

// A refused start: "Launch failed !" on the shown page for 1,000 ticks,
// then the launcher goes on; a held A tries again on the next pass.
TEST_F(LauncherLoop, RefusedStartShowsTheFailureForAThousandTicks) {
    put_programs(2);
    h.refuse_starts();
    gphost::RunResult r = launch("wait 800\nhold A 2300\nwait 1000\npress B\n");
    EXPECT_TRUE(r.returned);
    const auto &execs = h.journal().execs;
    ASSERT_EQ(execs.size(), 2u) << "the held A started it again on the next pass";
    EXPECT_GE(execs[1].tick - execs[0].tick, 1300u);
    const char *failed = LangText(1, TXT_LAUNCH_FAILED);
    std::vector<gphost::TextRecord> messages;
    for (const auto &t : h.journal().texts)
        if (t.text == failed) messages.push_back(t);
    ASSERT_EQ(messages.size(), 2u);
    for (const auto &m : messages) {
        // Drawn on the page on show; the next flip comes 1,000 ticks later.
        int shown = -1;
        std::uint32_t next_flip = 0;
        for (const auto &f : g_flips) {
            if (f.tick <= m.tick) shown = f.page;
            if (f.tick > m.tick && !next_flip) next_flip = f.tick;
        }
        EXPECT_EQ(m.page, shown);
        EXPECT_GE(next_flip - m.tick, 1000u);
        EXPECT_LE(next_flip - m.tick, 1010u + kRefresh);
    }
    EXPECT_EQ(h.journal().exits, 0);
}

// Both page keys open the options screen; the list is built again after
// it. Switching the plug-in option off there hides the GXE entries, and
// the choice, which was on one of them, comes back onto the shorter list.
TEST_F(LauncherLoop, OptionsScreenThenTheListRebuilt) {
    put("gpmm\\F0.FXE", fxe_file("F0"));
    put("gpmm\\F1.FXE", fxe_file("F1"));
    for (int i = 0; i < 20; ++i) put("game\\G" + std::to_string(i) + ".GXE", gxe_program("G" + std::to_string(i)).bytes());
    put_starter();
    opts[OPT_SORT] = 0;
    gphost::RunResult r = launch(
        "wait 800\npress R\n"                  // page forward: the last entry, G19
        "hold L+R 200\nwait 600\n"             // the options screen
        "hold UP 200\nwait 600\n"              // its last row: plug-in
        "hold RIGHT 200\nwait 600\n"           // off
        "hold A 200\nwait 2000\n"              // stored; back in the launcher
        "press RIGHT\npress B\n");
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(texts_drawn(LangText(1, TXT_SCANNING)), 2u);
    EXPECT_GE(texts_drawn("Autorun"), 1u) << "the options screen was drawn";
    EXPECT_EQ(options[OPT_PLUGIN], 0);
    auto titles = texts_at(87, 188);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back().text, "F1") << "the choice is on the last entry of the new list";
    EXPECT_EQ(cursor_sounds(), 1u + 2u) << "page forward, the two moves on the options screen; right on the last "
                                           "entry plays nothing";
}

// The timers, seen at every flip: passes at least 300 ticks apart, the
// tile changing colour every 1,200 ticks and the animation frame after 900
// at the earliest, and without a key no pass but when a timer falls due.
TEST_F(LauncherLoop, TimersBlinkAndAnimate) {
    progfiles::FxeFile f = fxe("Animated");
    for (int i = 1; i <= 3; ++i) f.frames.push_back(progfiles::pattern(1024, static_cast<std::uint8_t>(i)));
    put("game\\ANIM.FXE", f.bytes());
    launch("wait 12000\npress B\n");
    ASSERT_GE(g_flips.size(), 10u);
    std::vector<std::uint32_t> blink_changes, frame_changes;
    std::vector<int> frames_seen;
    for (std::size_t i = 0; i < g_flips.size(); ++i) {
        const FlipShot &s = g_flips[i];
        if (s.tick > 12000) break;
        // The icon's top-left pixel is byte 31 of each frame: seed + 217.
        int anim = pixel(s.pixels, 49, 192) - 217;
        int tile = pixel(s.pixels, 19, 21);
        EXPECT_TRUE(tile == 244 || tile == 0) << "flip " << i;
        EXPECT_TRUE(anim >= 1 && anim <= 3) << "flip " << i;
        if (i > 0) {
            EXPECT_GE(s.tick - g_flips[i - 1].tick, 300u) << "flip " << i;
            const Bytes &before = g_flips[i - 1].pixels;
            if (pixel(before, 19, 21) != tile) blink_changes.push_back(s.tick);
            if (pixel(before, 49, 192) - 217 != anim) frame_changes.push_back(s.tick);
            EXPECT_TRUE(pixel(before, 19, 21) != tile || pixel(before, 49, 192) - 217 != anim)
                << "flip " << i << " at " << s.tick << ": a pass without a key comes only with a timer";
        }
        frames_seen.push_back(anim);
    }
    EXPECT_EQ(pixel(g_flips[0].pixels, 19, 21), 244) << "the tile starts in colour 244";
    EXPECT_EQ(frames_seen[0], 2) << "the animation starts on frame 1";
    ASSERT_GE(blink_changes.size(), 8u);
    // The timers are looked at after each pass's 300 ticks, so a frame
    // lasts from 900 to 1,200 ticks, and its flip waits for a refresh.
    ASSERT_GE(frame_changes.size(), 8u);
    for (std::size_t i = 1; i < blink_changes.size(); ++i) {
        EXPECT_GE(blink_changes[i] - blink_changes[i - 1], 1200u);
        EXPECT_LE(blink_changes[i] - blink_changes[i - 1], 1200u + 300u + 10u + kRefresh);
    }
    for (std::size_t i = 1; i < frame_changes.size(); ++i) {
        EXPECT_GE(frame_changes[i] - frame_changes[i - 1], 900u);
        EXPECT_LE(frame_changes[i] - frame_changes[i - 1], 900u + 300u + 10u + kRefresh);
    }
    for (std::size_t i = 1; i < frames_seen.size(); ++i)
        if (frames_seen[i] != frames_seen[i - 1]) {
            EXPECT_EQ(frames_seen[i], frames_seen[i - 1] % 3 + 1);
        }
}

// The version screen's key sequence works in the launcher; the launcher is
// drawn whole again after it.
TEST_F(LauncherLoop, VersionScreenFromTheLauncher) {
    put_programs(20);
    launch("wait 800\npress RIGHT\npress UP\npress RIGHT\npress UP\npress LEFT\nwait 600\npress A\nwait 1500\npress B\n");
    std::size_t version = 0;
    for (const auto &t : h.journal().texts) version += t.text.find("Version:") != std::string::npos;
    EXPECT_GE(version, 1u);
    EXPECT_TRUE(h.journal().execs.empty()) << "the key that closed the version screen does not act";
}

// Screenshots of the launcher on a card of 40 programs, of one, and of
// none (build/test-shots/menu/).
TEST_F(LauncherLoop, ScreenshotsOfThreeCards) {
    struct Case {
        const char *shot;
        int programs;
        const char *keys;
    } cases[] = {
        {"launcher-40", 40, "wait 800\npress DOWN\npress DOWN\npress RIGHT\nwait 300\n"},
        {"launcher-1", 1, "wait 1500\n"},
        {"launcher-empty", 0, "wait 1500\npress RIGHT\n"},
    };
    for (const auto &k : cases) {
        testutil::TempDir fresh;
        h.set_card_dir(fresh.str());
        put_mixed(fresh, k.programs);
        h.journal().clear();
        g_flips.clear();
        std::string script = std::string(k.keys) + "end\n";
        std::string error;
        ASSERT_TRUE(h.set_keys(script, &error)) << error;
        run([] { Launcher(); });
        int shown = static_cast<int>(h.state().lcd.shown_page);
        std::string path = shelltest::save_page_png(shown, k.shot);
        EXPECT_FALSE(path.empty());
        ASSERT_FALSE(g_flips.empty());
        const Bytes &page = g_flips.back().pixels;
        auto cell_drawn = [&](int c) {
            int x = 24 + 40 * (c % 7) + 16, y = 23 + 36 * (c / 7) + 16;
            return pixel(page, x, y) != 255;
        };
        const char *empty_text = LangText(1, TXT_NO_PROGRAMS);
        if (k.programs == 0) {
            EXPECT_GE(texts_drawn(empty_text), 1u);
            EXPECT_TRUE(texts_at(87, 188).empty()) << "no panel for an empty list";
            EXPECT_EQ(cursor_sounds(), 0u);
        } else {
            int cells = k.programs < 28 ? k.programs : 28;
            for (int c = 0; c < 28; ++c) EXPECT_EQ(cell_drawn(c), c < cells) << k.shot << " cell " << c;
            EXPECT_EQ(texts_drawn(empty_text), 0u);
        }
    }
}

// RunFirstExe starts the only program of a card and nothing otherwise.
TEST_F(LauncherLoop, RunFirstExeStartsOnlyASingleProgram) {
    struct Case {
        int programs;
        bool gxe;
        std::size_t starts;
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 0}, {3, false, 0}, {0, true, 1}};
    for (const auto &k : cases) {
        testutil::TempDir fresh;
        h.set_card_dir(fresh.str());
        for (int i = 0; i < k.programs; ++i) write_on(fresh, "P" + std::to_string(i) + ".GXB", gxb_file());
        if (k.gxe) {
            write_on(fresh, "game\\G.GXE", gxe_program("g").bytes());
            write_on(fresh, "gpsys\\plugins\\GXEBOOT.PLG", gxe_starter());
        }
        h.journal().clear();
        gphost::RunResult r = run([] { RunFirstExe(); });
        EXPECT_EQ(h.journal().execs.size(), k.starts) << k.programs << " programs, gxe " << k.gxe;
        EXPECT_EQ(r.returned, k.starts == 0) << k.programs << " programs, gxe " << k.gxe;
        if (k.gxe) {
            EXPECT_TRUE(h.journal().execs[0].path_null);
        }
        if (k.starts && !k.gxe) {
            EXPECT_EQ(h.journal().execs[0].path, "gp:\\P0");
        }
    }
}

}  // namespace
