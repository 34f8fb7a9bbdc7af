// The options: loading the stored record, the options screen driven by key
// scripts (what it draws, what each key changes, what A stores in the
// E2PROM and B drops), the sound option and lock 2 around every access.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gphost/harness.hpp"
#include "langue.h"
#include "options.h"
#include "pictures.h"
#include "shell_test.hpp"

using namespace shelltest;

namespace {

using Bytes = std::array<std::uint8_t, OPTIONS_COUNT>;

constexpr Bytes kDefaults = {1, 1, 1, 0, 1, 1, 1, 0, 66};
constexpr int kRecord = 3500;
constexpr int kMark = 224;
constexpr int kMarkFill = 182;

Bytes current_options() {
    Bytes b;
    std::memcpy(b.data(), options, b.size());
    return b;
}

// The 19 stored bytes in address order.
std::vector<std::uint8_t> stored(gphost::Harness &h) {
    return std::vector<std::uint8_t>(h.state().e2prom + kRecord, h.state().e2prom + kRecord + OPTIONS_RECORD_BYTES);
}

// A record as it lies in the E2PROM: the magic, then the bytes in address
// order (3510 to 3518).
std::vector<std::uint8_t> record(const char *magic, std::initializer_list<std::uint8_t> in_address_order) {
    std::vector<std::uint8_t> r(magic, magic + 10);
    r.insert(r.end(), in_address_order);
    return r;
}

void put_record(gphost::Harness &h, const std::vector<std::uint8_t> &r) {
    std::memcpy(h.state().e2prom + kRecord, r.data(), r.size());
}

// Every access of the E2PROM held lock 2, and lock 2 was taken and released
// once for each.
void expect_accesses_locked(gphost::Harness &h) {
    std::size_t taken = 0, released = 0;
    int depth = 0;
    for (const auto &l : h.journal().locks) {
        if (l.number != GP_LOCK_FILESYSTEM) continue;
        depth += l.lock ? 1 : -1;
        (l.lock ? taken : released)++;
        EXPECT_GE(depth, 0);
        EXPECT_LE(depth, 1);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(taken, h.journal().e2prom.size());
    EXPECT_EQ(released, taken);
    for (const auto &e : h.journal().e2prom) EXPECT_TRUE(e.lock2_held) << "access at " << e.address;
    EXPECT_EQ(gphost::lock_depth(GP_LOCK_FILESYSTEM), 0);
}

// ---- Loading ----------------------------------------------------------------------

struct LoadCase {
    const char *name;
    std::vector<std::uint8_t> e2prom;  // at 3500; empty: nothing stored
    int failed_reads;
    Bytes want;
    int clock_hz;
};

const LoadCase kLoads[] = {
    {"nothing stored", {}, 0, kDefaults, 67500000},
    {"stored, intro before Boot.fxe", record("zorpFW0.73", {3, 0, 0, 2, 0, 1, 0, 1, 100}), 0,
     {3, 0, 0, 2, 1, 0, 0, 1, 100}, 132000000},
    {"wrong magic", record("zorpFW0.72", {3, 0, 0, 2, 0, 1, 0, 1, 40}), 0, kDefaults, 67500000},
    {"magic in other case", record("ZORPFW0.73", {3, 0, 0, 2, 0, 1, 0, 1, 40}), 0, kDefaults, 67500000},
    {"magic read fails", record("zorpFW0.73", {3, 0, 0, 2, 0, 1, 0, 1, 40}), 1, kDefaults, 67500000},
    {"range checks", record("zorpFW0.73", {9, 5, 0, 7, 1, 1, 1, 0, 40}), 0, {0, 5, 0, 0, 1, 1, 1, 0, 40},
     41000000},
    {"speed unknown", record("zorpFW0.73", {5, 1, 1, 4, 1, 1, 1, 0, 50}), 0, {5, 1, 1, 4, 1, 1, 1, 0, 50}, 0},
};

TEST(GetOptions, LoadsTheRecordOrKeepsTheDefaults) {
    for (const LoadCase &c : kLoads) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        if (!c.e2prom.empty()) put_record(h, c.e2prom);
        std::vector<std::uint8_t> before = stored(h);
        h.run([&] {
            gphost::e2prom_fail_reads(c.failed_reads);
            GetOptions();
        });
        EXPECT_EQ(current_options(), c.want);
        const auto &clocks = h.journal().clock_changes;
        if (c.clock_hz) {
            ASSERT_EQ(clocks.size(), 1u);
            EXPECT_EQ(clocks[0].hz, c.clock_hz);
            EXPECT_EQ(h.journal().pcm_inits.size(), 1u);
        } else {
            EXPECT_TRUE(clocks.empty());
        }
        EXPECT_EQ(stored(h), before) << "loading writes nothing";
        expect_accesses_locked(h);
    }
}

TEST(GetOptions, ReadsTheMagicThenEachByteInAddressOrder) {
    gphost::Harness h;
    put_record(h, record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 66}));
    h.run([] { GetOptions(); });
    const auto &e = h.journal().e2prom;
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].address, 3500);
    EXPECT_EQ(e[0].length, 10);
    for (int i = 1; i < 10; ++i) {
        EXPECT_FALSE(e[static_cast<std::size_t>(i)].write);
        EXPECT_EQ(e[static_cast<std::size_t>(i)].address, 3509 + i);
        EXPECT_EQ(e[static_cast<std::size_t>(i)].length, 1);
    }
}

// ---- The options screen ------------------------------------------------------------

// A key script: a pause for the screen's first pass, then each key word
// pressed for 300 ticks with 300 ticks between.
std::string keys(std::initializer_list<const char *> words) {
    std::string s = "wait 400\n";
    for (const char *w : words) s += std::string("press ") + w + "\n";
    return s;
}

struct ScreenRun {
    gphost::RunResult result;
    std::uint32_t key_after = 0xFFFF;
    std::uint32_t ended_at = 0;
};

// Loads the options (from the record put there, if any), then runs the
// options screen with the script. The journal covers the screen only.
ScreenRun run_screen(gphost::Harness &h, const std::string &script, const std::function<void()> &before = {}) {
    EXPECT_TRUE(h.set_keys(script));
    ScreenRun r;
    r.result = h.run([&] {
        open_screens();
        GetOptions();
        h.journal().clear();
        if (before) before();
        OptionsMenu();
        r.key_after = key;
        r.ended_at = GpTickCountGet();
    });
    EXPECT_TRUE(r.result.returned) << "the options screen did not return";
    return r;
}

// The texts of pass i of the screen (everything drawn up to its flip).
std::vector<gphost::TextRecord> pass_texts(gphost::Harness &h, std::size_t i) {
    const auto &flips = h.journal().flips;
    std::vector<gphost::TextRecord> out;
    if (i >= flips.size()) return out;
    std::uint32_t from = i == 0 ? 0 : flips[i - 1].tick + 1;
    for (const auto &t : h.journal().texts)
        if (t.tick >= from && t.tick <= flips[i].tick) out.push_back(t);
    return out;
}

struct RowText {
    std::string label, value;
};

// The nine rows' label and value texts of a pass, found by their places.
std::vector<RowText> rows_of(const std::vector<gphost::TextRecord> &texts) {
    std::vector<RowText> rows(9);
    for (const auto &t : texts) {
        int r = (t.y - 25) / 15;
        if ((t.y - 25) % 15 || r < 0 || r > 8) continue;
        EXPECT_EQ(t.colour, 0) << t.text;
        if (t.x == 30) rows[static_cast<std::size_t>(r)].label = t.text;
        else if (t.x == 160) rows[static_cast<std::size_t>(r)].value = t.text;
    }
    return rows;
}

TEST(OptionsScreen, FirstPassShowsTheNineRowsInTheAppliedLanguage) {
    gphost::Harness h;
    ScreenRun r = run_screen(h, keys({"B"}));
    std::vector<RowText> rows = rows_of(pass_texts(h, 0));
    const std::vector<RowText> want = {
        {"Language", "English"}, {"Speed", "66 Mhz"},     {"Sound", "Active"},
        {"Sort", "Active"},      {"Autorun", "None"},     {"Autolink", "Inactive"},
        {"Boot.fxe", "Active"},  {"Intro", "Active"},     {"Plug-in", "Active"},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rows[i].label, want[i].label) << "row " << i;
        EXPECT_EQ(rows[i].value, want[i].value) << "row " << i;
    }
    ASSERT_FALSE(h.journal().flips.empty());
    EXPECT_EQ(h.journal().flips[0].page, 1) << "drawn on the page not shown";
}

// Where the current row's mark is on the shown page: the outline in 224
// through (25, 24 + 15r) and (295, 41 + 15r), filled in 182 inside. The
// rows' texts are drawn over it, so its edges are looked at left of the
// labels and right of the values only.
std::string mark_mismatch(int page, int row) {
    int top = 24 + 15 * row, bottom = 41 + 15 * row;
    std::string m;
    for (int y : {top, bottom}) {
        m += row_mismatch(page, y, 24, runs({{kAny, 1}, {kMark, 5}}));
        m += row_mismatch(page, y, 275, runs({{kMark, 21}, {kAny, 1}}));
    }
    m += column_mismatch(page, 25, top, runs({{kMark, 18}}));
    m += column_mismatch(page, 295, top, runs({{kMark, 18}}));
    m += column_mismatch(page, 290, top + 1, runs({{kMarkFill, 16}}));
    return m;
}

TEST(OptionsScreen, UpAndDownMoveTheMarkAndWrap) {
    struct Case {
        std::vector<const char *> moves;
        int row;
    };
    const Case cases[] = {
        {{}, 0}, {{"DOWN"}, 1}, {{"DOWN", "DOWN", "DOWN"}, 3}, {{"UP"}, 8}, {{"UP", "UP"}, 7},
        {{"UP", "DOWN"}, 0}, {{"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.moves.size() << " moves, row " << c.row);
        gphost::Harness h;
        std::string script = "wait 400\n";
        for (const char *m : c.moves) script += std::string("press ") + m + "\n";
        script += "press B\n";
        run_screen(h, script);
        // The last pass shows the row the moves reached.
        const auto &flips = h.journal().flips;
        ASSERT_EQ(flips.size(), c.moves.size() + 1);
        EXPECT_EQ(mark_mismatch(flips.back().page, c.row), "");
        for (int other = 0; other < 9; ++other) {
            if (other == c.row) continue;
            EXPECT_EQ(page_pixel(flips.back().page, 290, 30 + 15 * other), COLOUR_WHITE) << "row " << other;
        }
    }
}

// Each row with left or right, then A: the one stored byte that changes,
// at its address.
struct EditCase {
    int row;
    const char *key;
    int address;
    std::uint8_t value;
    const char *shown;
};

const EditCase kEdits[] = {
    {0, "RIGHT", 3510, 2, "Espanol"},  {0, "LEFT", 3510, 0, "Deutsch"},
    {1, "RIGHT", 3518, 100, "100 Mhz"}, {1, "LEFT", 3518, 40, "40 Mhz"},
    {2, "RIGHT", 3511, 0, "Inactive"}, {2, "LEFT", 3511, 0, "Inactive"},
    {3, "RIGHT", 3512, 0, "Inactive"}, {4, "RIGHT", 3513, 1, "Launcher"},
    {4, "LEFT", 3513, 4, "rf-link"},   {5, "RIGHT", 3517, 1, "Active"},
    {6, "LEFT", 3515, 0, "Inactive"},  {7, "RIGHT", 3514, 0, "Inactive"},
    {8, "RIGHT", 3516, 0, "Inactive"},
};

TEST(OptionsScreen, EachRowChangesItsOwnByteAndAStoresTheRecord) {
    for (const EditCase &c : kEdits) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.key);
        gphost::Harness h;
        std::string script = "wait 400\n";
        for (int i = 0; i < c.row; ++i) script += "press DOWN\n";
        script += std::string("press ") + c.key + "\npress A\n";
        run_screen(h, script);

        std::vector<std::uint8_t> want = record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 66});
        want[static_cast<std::size_t>(c.address - kRecord)] = c.value;
        EXPECT_EQ(stored(h), want);
        // The last pass before A shows the new value on the row.
        std::vector<RowText> rows = rows_of(pass_texts(h, h.journal().flips.size() - 1));
        EXPECT_EQ(rows[static_cast<std::size_t>(c.row)].value, c.shown);
        EXPECT_EQ(rows[0].label, "Language") << "labels stay in the applied language";
        // Written as the magic, then one byte at a time in address order.
        const auto &e = h.journal().e2prom;
        ASSERT_EQ(e.size(), 10u);
        EXPECT_TRUE(e[0].write && e[0].address == 3500 && e[0].length == 10);
        for (std::size_t i = 1; i < 10; ++i)
            EXPECT_TRUE(e[i].write && e[i].address == 3509 + static_cast<int>(i) && e[i].length == 1);
        expect_accesses_locked(h);
    }
}

TEST(OptionsScreen, AAppliesTheSpeedAndTheStoreReadsBackTheSame) {
    gphost::Harness h;
    // Row 1: 66 -> 100 -> 132 -> 40; row 7 intro off; row 6 Boot.fxe stays.
    run_screen(h, keys({"DOWN", "RIGHT", "RIGHT", "RIGHT", "UP", "UP", "UP", "LEFT", "A"}));
    const Bytes want = {1, 1, 1, 0, 1, 0, 1, 0, 40};
    EXPECT_EQ(current_options(), want);
    ASSERT_EQ(h.journal().clock_changes.size(), 1u);
    EXPECT_EQ(h.journal().clock_changes[0].hz, 41000000);
    EXPECT_EQ(stored(h), record("zorpFW0.73", {1, 1, 1, 0, 0, 1, 1, 0, 40}));

    std::memset(options, 0, OPTIONS_COUNT);
    h.run([] { GetOptions(); });
    EXPECT_EQ(current_options(), want);
}

TEST(OptionsScreen, BDropsTheEditsAndStoresNothing) {
    gphost::Harness h;
    put_record(h, record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 132}));
    std::vector<std::uint8_t> before = stored(h);
    ScreenRun r = run_screen(h, keys({"RIGHT", "DOWN", "RIGHT", "B"}));
    EXPECT_EQ(current_options(), (Bytes{1, 1, 1, 0, 1, 1, 1, 0, 132}));
    EXPECT_EQ(stored(h), before);
    EXPECT_TRUE(h.journal().e2prom.empty());
    EXPECT_TRUE(h.journal().clock_changes.empty());
    EXPECT_EQ(r.key_after, 0u);
}

TEST(OptionsScreen, KeysPressedTogetherAllActInOrder) {
    struct Case {
        const char *name;
        const char *chord;
        bool stores;
        std::uint8_t language;  // options[0] afterwards
        std::uint8_t speed;     // options[8] afterwards
    };
    const Case cases[] = {
        {"right with A changes and stores", "RIGHT+A", true, 2, 66},
        {"A with B stores", "A+B", true, 1, 66},
        {"down with right changes the next row", "DOWN+RIGHT+A", true, 1, 100},
        {"up and down come back before left acts", "UP+LEFT+DOWN+A", true, 0, 66},
        {"left and right together", "LEFT+RIGHT+A", true, 1, 66},
        {"right with B drops", "RIGHT+B", false, 1, 66},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        run_screen(h, keys({c.chord}));
        EXPECT_EQ(options[OPT_LANGUAGE], c.language);
        EXPECT_EQ(options[OPT_SPEED], c.speed);
        EXPECT_EQ(h.journal().e2prom.size(), c.stores ? 10u : 0u);
    }
}

TEST(OptionsScreen, LeavesOnlyOnceAAndBAreReleased) {
    struct Case {
        const char *name;
        std::string script;
        std::uint32_t released;
    };
    const Case cases[] = {
        {"A held", "wait 400\nhold A 3000\nwait 100\n", 3400},
        {"B held", "wait 400\nhold B 2000\nwait 100\n", 2400},
        {"A, then B held after it", "wait 400\nhold A 1000\nhold B 1000\nwait 100\n", 2400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        ScreenRun r = run_screen(h, c.script);
        EXPECT_GE(r.ended_at, c.released);
        EXPECT_LT(r.ended_at, c.released + 20);
        EXPECT_EQ(r.key_after, 0u);
    }
}

TEST(OptionsScreen, HeldKeyActsOncePer300Ticks) {
    gphost::Harness h;
    // RIGHT held for 1,000 ticks on the language row: the passes see it at
    // about 400, 700, 1,000 and 1,300; it is released at 1,400.
    run_screen(h, "wait 400\nhold RIGHT 1000\nwait 400\npress A\n");
    EXPECT_EQ(options[OPT_LANGUAGE], 5) << "English + 4";
}

TEST(OptionsScreen, LanguageWrapsBothWaysAndNamesItselfOnly) {
    struct Case {
        std::uint8_t stored;
        const char *key;
        std::uint8_t want;
        const char *shown;
    };
    for (const Case c : {Case{5, "RIGHT", 0, "Deutsch"}, Case{0, "LEFT", 5, "Svenska"}}) {
        SCOPED_TRACE(c.shown);
        gphost::Harness h;
        put_record(h, record("zorpFW0.73", {c.stored, 1, 1, 0, 1, 1, 1, 0, 66}));
        run_screen(h, keys({c.key, "A"}));
        EXPECT_EQ(options[OPT_LANGUAGE], c.want);
        std::vector<RowText> before = rows_of(pass_texts(h, 0));
        std::vector<RowText> after = rows_of(pass_texts(h, 1));
        EXPECT_EQ(after[0].value, c.shown);
        for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(after[i].label, before[i].label) << "row " << i;
        EXPECT_EQ(after[2].value, before[2].value) << "Active/Inactive stay in the applied language";
        EXPECT_EQ(std::string(after[2].value), LangText(c.stored, TXT_ACTIVE));
    }
}

TEST(OptionsScreen, OddStoredBytes) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> record;
        std::vector<const char *> keys;
        int row;
        const char *shown;  // value shown on the row on the first pass
        std::vector<std::uint8_t> stored_after;
    };
    const Case cases[] = {
        // A sound byte of 5 counts as on and becomes 0 at the first toggle.
        {"sound 5", record("zorpFW0.73", {1, 5, 1, 0, 1, 1, 1, 0, 66}), {"DOWN", "DOWN", "RIGHT", "A"}, 2,
         "Active", record("zorpFW0.73", {1, 0, 1, 0, 1, 1, 1, 0, 66})},
        // 80 runs at the 132 MHz setting: the row opens on 100, its first
        // entry of that setting.
        {"speed 80", record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 80}), {"A"}, 1, "100 Mhz",
         record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 100})},
        // 30 has no entry of its setting: the row opens on the default 66.
        {"speed 30", record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 30}), {"DOWN", "RIGHT", "A"}, 1, "66 Mhz",
         record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 100})},
        {"speed 255", record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 255}), {"DOWN", "LEFT", "A"}, 1, "66 Mhz",
         record("zorpFW0.73", {1, 1, 1, 0, 1, 1, 1, 0, 40})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        put_record(h, c.record);
        std::string script = "wait 400\n";
        for (const char *k : c.keys) script += std::string("press ") + k + "\n";
        run_screen(h, script);
        EXPECT_EQ(rows_of(pass_texts(h, 0))[static_cast<std::size_t>(c.row)].value, c.shown);
        EXPECT_EQ(stored(h), c.stored_after);
    }
}

TEST(OptionsScreen, FailedWritesLeaveTheRecordButTheSettingsApply) {
    struct Case {
        const char *name;
        int failed;
        bool magic_written;
        Bytes loaded_later;  // what GetOptions finds afterwards
    };
    const Bytes edited = {2, 1, 1, 0, 1, 1, 1, 0, 66};
    const Case cases[] = {
        {"every write fails", 10, false, kDefaults},
        {"the magic's write fails", 1, false, kDefaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        std::vector<std::uint8_t> before = stored(h);
        run_screen(h, keys({"RIGHT", "A"}), [&] {
            gphost::e2prom_fail_writes(c.failed);
        });
        EXPECT_EQ(current_options(), edited) << "the settings in RAM change all the same";
        std::vector<std::uint8_t> after = stored(h);
        EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + 10),
                  c.magic_written ? record("zorpFW0.73", {}) : std::vector<std::uint8_t>(before.begin(), before.begin() + 10));
        if (c.failed == 1) {
            EXPECT_EQ(after[10], 2) << "the bytes after the failed magic are written";
        } else {
            EXPECT_EQ(after, before);
        }
        expect_accesses_locked(h);
        h.run([] { GetOptions(); });
        EXPECT_EQ(current_options(), c.loaded_later);
    }
}

// ---- Sounds ----------------------------------------------------------------------

TEST(OptionsScreen, SoundsFollowTheAppliedSoundOption) {
    struct Case {
        const char *name;
        std::uint8_t sound;
        std::vector<const char *> keys;
        std::vector<int> lengths;  // clips played, in order (505 each)
        std::vector<bool> alert;   // which of them is the alert clip
    };
    const Case cases[] = {
        {"on: alert, then a clip a move", 1, {"DOWN", "RIGHT", "LEFT", "UP", "B"}, {505, 505, 505}, {true, false, false}},
        // Switching sound off on its row does not silence moves until A.
        {"switched off, not stored", 1, {"DOWN", "DOWN", "RIGHT", "DOWN", "B"}, {505, 505, 505, 505},
         {true, false, false, false}},
        {"off: no clip at all", 0, {"DOWN", "UP", "UP", "RIGHT", "B"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gphost::Harness h;
        put_record(h, record("zorpFW0.73", {1, c.sound, 1, 0, 1, 1, 1, 0, 66}));
        std::string script = "wait 400\n";
        for (const char *k : c.keys) script += std::string("press ") + k + "\n";
        run_screen(h, script);
        const auto &plays = h.journal().plays;
        ASSERT_EQ(plays.size(), c.lengths.size());
        for (std::size_t i = 0; i < plays.size(); ++i) {
            EXPECT_EQ(plays[i].length, c.lengths[i]);
            EXPECT_EQ(plays[i].repeat, 0);
            const std::uint8_t *clip = c.alert[i] ? sound_alert : sound_launcherchoice;
            EXPECT_EQ(plays[i].samples, std::vector<std::uint8_t>(clip, clip + 505)) << "clip " << i;
        }
    }
}

TEST(OptionsScreen, SoundStoredOffSilencesTheNextOpening) {
    gphost::Harness h;
    // Sound switched off and stored; then the screen opened again.
    ASSERT_TRUE(h.set_keys(keys({"DOWN", "DOWN", "RIGHT", "A", "DOWN", "UP", "B"})));
    std::size_t first_screen_plays = 0;
    gphost::RunResult r = h.run([&] {
        open_screens();
        GetOptions();
        GpPcmInit(0, 0);
        OptionsMenu();
        first_screen_plays = h.journal().plays.size();
        OptionsMenu();
    });
    EXPECT_TRUE(r.returned);
    EXPECT_EQ(options[OPT_SOUND], 0);
    EXPECT_EQ(first_screen_plays, 3u) << "the alert and two moves";
    EXPECT_EQ(h.journal().plays.size(), first_screen_plays) << "nothing after the store";
}

// ---- The version screen ------------------------------------------------------------

TEST(OptionsScreen, VersionSequenceShowsTheVersionScreenAndItsLastKeyDoesNotAct) {
    gphost::Harness h;
    // SELECT acts on nothing here and starts the key sequence afresh. Right
    // (language 2), up (row 8), right (plug-in off), up (row 7), left: the
    // version screen instead of switching the intro; B closes it, B leaves.
    run_screen(h, keys({"SELECT", "RIGHT", "UP", "RIGHT", "UP", "LEFT", "B", "B"}));
    EXPECT_EQ(options[OPT_INTRO], 1);
    EXPECT_EQ(options[OPT_PLUGIN], 1) << "B dropped the edits";

    const auto &flips = h.journal().flips;
    ASSERT_EQ(flips.size(), 8u) << "six passes, the version screen, the pass after it";
    bool version_shown = false;
    for (const auto &t : pass_texts(h, 6))
        if (t.text.rfind("    Version:", 0) == 0) version_shown = true;
    EXPECT_TRUE(version_shown);
    // The pass after it draws the whole window again: no trace of the
    // version screen, the mark on row 7, the intro still on.
    std::vector<RowText> rows = rows_of(pass_texts(h, 7));
    EXPECT_EQ(rows[7].value, "Active");
    EXPECT_EQ(rows[8].value, "Inactive");
    EXPECT_EQ(rows[0].value, "Espanol");
    EXPECT_EQ(mark_mismatch(flips[7].page, 7), "");
    EXPECT_EQ(page_pixel(flips[7].page, 5, 5), COLOUR_WHITE);
}

// ---- A look at the screen ------------------------------------------------------------

TEST(OptionsScreen, Screenshot) {
    gphost::Harness h;
    put_record(h, record("zorpFW0.73", {1, 1, 0, 2, 1, 0, 1, 1, 100}));
    run_screen(h, keys({"DOWN", "DOWN", "B"}));
    std::string path = save_page_png(h.journal().flips.back().page, "options_row2");
    EXPECT_FALSE(path.empty());
    std::printf("options screen: %s\n", path.c_str());
}

}  // namespace
