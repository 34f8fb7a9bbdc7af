// Two consoles running radiolink in one gpsim run, joined by the RF link,
// in one console time: each one's right panel ends up showing the other's
// card, drawn as the other draws it in its own left panel; the same run
// gives the same traces and screenshots every time; a console whose first
// key comes late still meets its peer; one that leaves before the other
// opens its link leaves nothing behind; and records that are no listing, or
// never come, leave the right panel as it was without a wait in real time.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "../modules/forge.hpp"
#include "gphost/screenshot.hpp"
#include "rltest.hpp"
#include "testutil.hpp"

using testutil::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kRadiolink = testutil::build_path("images/radiolink.gxb");
const std::string kProbe = testutil::build_path("images/linkprobe.gxb");

void make_card(const fs::path &dir, const std::vector<std::string> &files, const std::vector<std::string> &dirs) {
    fs::create_directories(dir);
    for (const auto &f : files) testutil::write_text(dir / f, "file " + f);
    for (const auto &d : dirs) fs::create_directories(dir / d);
}

const std::set<std::string> kRowsA = {"<PHOTOS>", "HELLO.GXB", "NOTES.TXT"};
const std::set<std::string> kRowsB = {"<MUSIC>", "<TOOLS>", "README.TXT", "SONG.MOD"};

// Cards a and b in the folder.
void make_cards(const TempDir &t) {
    make_card(t / "card-a", {"HELLO.GXB", "NOTES.TXT"}, {"PHOTOS"});
    make_card(t / "card-b", {"README.TXT", "SONG.MOD"}, {"MUSIC", "TOOLS"});
}

// One console of a run: what it starts and what it is given. Files are
// named relative to the run's folder.
struct Console {
    std::string program = kRadiolink;  // or empty with flash
    std::string flash;
    std::string card, keys, e2prom, shots;
};

std::vector<std::string> console_args(const Console &c, bool peer) {
    std::string p = peer ? "--peer-" : "--";
    std::vector<std::string> a;
    auto add = [&](const char *name, const std::string &value) {
        if (!value.empty()) a.insert(a.end(), {p + name, value});
    };
    add("program", c.program);
    add("flash", c.flash);
    add("card", c.card);
    add("keys", c.keys);
    add("e2prom", c.e2prom);
    add("shots", c.shots);
    return a;
}

testutil::Output run_two(const TempDir &t, const Console &main, const Console &peer,
                         const std::vector<std::string> &extra = {}) {
    std::vector<std::string> args = console_args(main, false);
    for (const auto &a : console_args(peer, true)) args.push_back(a);
    args.insert(args.end(), {"--trace", "--timeout", "60"});
    args.insert(args.end(), extra.begin(), extra.end());
    return testutil::run(kGpsim, args, t.str());
}

// The lines of one console (those of the peer begin with "[peer] ").
std::vector<std::string> lines_of(const std::string &out, bool peer) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string s; std::getline(in, s);) {
        bool mine = s.rfind("[peer] ", 0) == 0;
        if (mine == peer) lines.push_back(peer ? s.substr(7) : s);
    }
    return lines;
}

// The texts a console drew in a panel (text column x), from its trace.
std::set<std::string> panel_texts(const std::string &out, bool peer, int x) {
    std::set<std::string> found;
    std::regex line(R"re(^\[ *\d+\] text "([^"]*)" at (\d+),(\d+) )re");
    for (const std::string &s : lines_of(out, peer)) {
        std::smatch m;
        if (std::regex_search(s, m, line) && std::stoi(m[2]) == x) found.insert(m[1]);
    }
    return found;
}

bool has_line(const std::string &out, bool peer, const std::string &part) {
    for (const std::string &s : lines_of(out, peer))
        if (s.find(part) != std::string::npos) return true;
    return false;
}

gphost::shot::Image shot(const fs::path &png) {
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

// The panes of the panels begin at x 14 and 170, 136 wide; their rows below y 22.
constexpr int kLeftPane = 14, kRightPane = 170, kPaneTop = 22, kPaneWidth = 136, kPaneRows = 70;

// Both consoles open their links together and exchange their listings:
// each answers the other's RF_GETLIST at once (its listing takes 10.6 s
// of console time to send), and the first key after that takes the
// other's RF_PUTLIST and listing.
const char *kExchangeKeys = "wait 15000\npress A\nwait 1000\nshot exchanged\npress B\n";

Console console_a() { return {kRadiolink, "", "card-a", "a.keys", "", "shots-a"}; }
Console console_b() { return {kRadiolink, "", "card-b", "b.keys", "", "shots-b"}; }

// Every file of a folder, by name.
std::map<std::string, std::vector<std::uint8_t>> files_of(const fs::path &dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto &e : fs::directory_iterator(dir)) files[e.path().filename().string()] = testutil::read_file(e.path());
    return files;
}

}  // namespace

TEST(TwoConsoles, EachRightPanelShowsTheOtherConsolesCard) {
    TempDir t;
    make_cards(t);
    testutil::write_text(t / "a.keys", kExchangeKeys);
    testutil::write_text(t / "b.keys", kExchangeKeys);
    testutil::Output r = run_two(t, console_a(), console_b());
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(panel_texts(r.out, false, 16), kRowsA);
    EXPECT_EQ(panel_texts(r.out, false, 172), kRowsB);
    EXPECT_EQ(panel_texts(r.out, true, 16), kRowsB);
    EXPECT_EQ(panel_texts(r.out, true, 172), kRowsA);
    EXPECT_TRUE(has_line(r.out, true, "gpsim: radiolink: the program ended (GpAppExit)"));

    // The last frame of each console: its right panel is, pixel for pixel,
    // the other's left panel (the rows and their bar).
    for (const char *name : {"final.png", "exchanged.png"}) {
        auto a = shot(t / "shots-a" / name);
        auto b = shot(t / "shots-b" / name);
        ASSERT_EQ(a.width, 320) << name;
        ASSERT_EQ(b.width, 320) << name;
        EXPECT_EQ(differing(a, kRightPane, b, kLeftPane, kPaneTop, kPaneWidth, kPaneRows), 0) << name << ": a's right";
        EXPECT_EQ(differing(b, kRightPane, a, kLeftPane, kPaneTop, kPaneWidth, kPaneRows), 0) << name << ": b's right";
        EXPECT_GT(differing(a, kLeftPane, b, kLeftPane, kPaneTop, kPaneWidth, kPaneRows), 0) << name << ": cards differ";
    }
}

TEST(TwoConsoles, TheSameRunGivesTheSameTracesAndScreenshotsEveryTime) {
    std::vector<std::string> traces[2];
    std::map<std::string, std::vector<std::uint8_t>> shots[2];
    for (int run = 0; run < 5; ++run) {
        TempDir t;
        make_cards(t);
        testutil::write_text(t / "a.keys", kExchangeKeys);
        testutil::write_text(t / "b.keys", "wait 15500\npress A\npress A\nwait 2500\nshot b\npress B\n");
        testutil::Output r = run_two(t, console_a(), console_b());
        ASSERT_EQ(r.status, 0) << r.err;
        for (int peer = 0; peer < 2; ++peer) {
            // The card is mounted from the run's own folder.
            std::vector<std::string> lines = lines_of(r.out, peer == 1);
            for (std::string &l : lines)
                if (auto at = l.find(t.str()); at != std::string::npos) l.replace(at, t.str().size(), "RUN");
            std::map<std::string, std::vector<std::uint8_t>> files = files_of(t / (peer ? "shots-b" : "shots-a"));
            if (run == 0) {
                ASSERT_TRUE(has_line(r.out, peer == 1, "serial: received a record of 20272 bytes")) << r.out;
                traces[peer] = lines;
                shots[peer] = files;
                continue;
            }
            EXPECT_EQ(lines, traces[peer]) << "run " << run << ", console " << (peer ? "b" : "a");
            EXPECT_EQ(files, shots[peer]) << "run " << run << ", console " << (peer ? "b" : "a");
        }
    }
}

TEST(TwoConsoles, AConsoleWhoseFirstKeyComesTwentySecondsInStillMeetsItsPeer) {
    // The early console boots a firmware image; its link opens after the
    // start-up sequence. The late one presses nothing for 20,000 ticks.
    for (bool main_is_late : {true, false}) {
        TempDir t;
        make_cards(t);
        modtest::Bytes fw = modtest::Forge(testutil::read_file(kRadiolink),
                                           {modtest::Resource(modtest::Pattern(1000, 3), "rStart sound")});
        testutil::write_file(t / "fw.bin", fw);
        testutil::write_text(t / "late.keys", "wait 20000\npress A\nwait 1000\nshot exchanged\npress B\n");
        testutil::write_text(t / "early.keys", "wait 17000\npress A\nwait 1000\nshot exchanged\nwait 5000\npress B\n");
        Console late = console_a(), early = console_b();
        late.keys = "late.keys";
        early.keys = "early.keys";
        early.program.clear();
        early.flash = "fw.bin";
        testutil::Output r = main_is_late ? run_two(t, late, early) : run_two(t, early, late);
        std::string name = main_is_late ? "the main console is late" : "the peer console is late";
        ASSERT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(panel_texts(r.out, !main_is_late, 172), kRowsB) << name << ": the late console's right panel";
        EXPECT_EQ(panel_texts(r.out, main_is_late, 172), kRowsA) << name << ": the early console's right panel";
    }
}

TEST(TwoConsoles, AConsoleThatLeavesBeforeTheOtherOpensItsLinkLeavesItWaiting) {
    // Console a (no intro) sends its two handshake bytes, is cancelled with
    // B and ends; console b (with the intro) opens its link after that.
    TempDir t;
    make_cards(t);
    testutil::write_file(t / "no-intro.e2p", rltest::options_e2prom(0));
    testutil::write_text(t / "a.keys", "wait 1500\nhold B 300\n");
    testutil::write_text(t / "b.keys", "wait 8000\nshot waiting\n");
    Console a = console_a(), b = console_b();
    a.e2prom = "no-intro.e2p";
    testutil::Output r = run_two(t, a, b);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(r.out, false, "serial: sent byte 0x01")) << r.out;
    EXPECT_TRUE(has_line(r.out, false, "gpsim: radiolink: the program ended (GpAppExit)")) << r.out;
    EXPECT_TRUE(has_line(r.out, true, "text \"Attente connexion RF\\n[B] : Annuler\"")) << r.out;
    EXPECT_FALSE(has_line(r.out, true, "serial: received byte")) << r.out;
    EXPECT_FALSE(has_line(r.out, true, "Connexion RF reussie")) << r.out;
    EXPECT_TRUE(has_line(r.out, true, "gpsim: radiolink: the key script ran out")) << r.out;
    auto waiting = shot(t / "shots-b" / "waiting.png");
    auto final = shot(t / "shots-b" / "final.png");
    EXPECT_EQ(differing(waiting, 0, final, 0, 0, 320, 240), 0) << "the waiting message stays to the end";
}

TEST(TwoConsoles, RecordsThatAreNoListingOrNeverComeLeaveTheRightPanelAsItWas) {
    // The peer plays radiolink's part: a listing, then, 5,000 ticks after
    // its transfer, RF_PUTLIST again and a second record (or none).
    rltest::Bytes listing = rltest::bytes_of(*rltest::make_list(
        {{"FROMPEER", FILE_KIND_DIR}, {"PEER.FXE", FILE_KIND_PROGRAM}, {"Z.TXT", FILE_KIND_OTHER}}));
    rltest::Bytes wrong_count = listing;
    rltest::put_word(wrong_count, 256, 5000);
    struct Case {
        const char *name;
        rltest::Bytes second;  // empty: RF_PUTLIST and nothing after it
        const char *trace;     // in the main console's trace
        const char *err;       // on standard error
    };
    for (const Case &k : {
             Case{"a short record", rltest::Bytes(listing.begin(), listing.begin() + 400),
                  "serial: a record of 400 bytes refused: 20272 asked for; nothing written", ""},
             Case{"a record with a wrong count", wrong_count, "serial: received a record of 20272 bytes", ""},
             Case{"RF_PUTLIST and nothing after it", {}, "text \"RF_PUTLIST\"",
                  "radiolink: the program did not read the keys of 'press B' (line 7) in 2300 ticks while the "
                  "main console's record receive waited for a record from the peer console"},
         }) {
        TempDir t;
        make_cards(t);
        fs::create_directories(t / "peer-card");
        testutil::write_file(t / "peer-card" / "R1.BIN", listing);
        if (!k.second.empty()) testutil::write_file(t / "peer-card" / "R2.BIN", k.second);
        std::vector<std::uint8_t> e(4096, 0xFF);
        e[0] = 'P';
        e[3] = 0;
        e[4] = 5;
        testutil::write_file(t / "peer.e2p", e);
        // The listing is in the right panel from the first pass (about tick
        // 13,600); the second record comes at the latest at 29,200.
        testutil::write_text(t / "a.keys", "at 15000\nshot listed\nat 30000\npress A\nwait 1500\nshot after\npress B\n");
        testutil::write_text(t / "peer.keys", "at 36000\nshot late\n");  // the peer outlives the main console
        Console peer{kProbe, "", "peer-card", "peer.keys", "peer.e2p", "shots-peer"};
        testutil::Output r = run_two(t, console_a(), peer, {"--idle-end", "2000"});
        ASSERT_EQ(r.status, 0) << k.name << "\n" << r.err;
        EXPECT_TRUE(has_line(r.out, false, k.trace)) << k.name << "\n" << r.out;
        EXPECT_NE(r.err.find(k.err), std::string::npos) << k.name << "\n" << r.err;
        EXPECT_EQ(r.err.find("wall-clock limit"), std::string::npos) << k.name << ": no wait in real time";
        EXPECT_EQ(panel_texts(r.out, false, 172), (std::set<std::string>{"<FROMPEER>", "PEER.FXE", "Z.TXT"}))
            << k.name << ": only the listing was ever drawn there";
        // Rows that came through their receive drew a pass after it: its
        // right panel is the one of the listing.
        if (!k.second.empty()) {
            auto listed = shot(t / "shots-a" / "listed.png");
            auto after = shot(t / "shots-a" / "after.png");
            EXPECT_EQ(differing(listed, kRightPane, after, kRightPane, kPaneTop, kPaneWidth, kPaneRows), 0) << k.name;
        }
    }
}
