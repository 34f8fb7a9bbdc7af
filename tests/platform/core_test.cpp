// The console layer's core: heap, texts, sort, time, keys, bios, flash,
// E2PROM and locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "gphost/keyscript.hpp"
#include "gphost/program_image.hpp"
#include "gphost/session.hpp"
#include "gphost/sha256.hpp"
#include "testutil.hpp"
#include "trace_capture.hpp"

using gphost::EndReason;
using gphost::Harness;

namespace {

// A program block holding the image of host program `name`.
void *block_for(const char *name, std::uint32_t length_word = 0) {
    // The block is a 4-byte length word followed by the image, so its size is the image's plus 4.
    // The caller owns it: the refused-start test below frees it with gm_free, while after an
    // accepted start control does not come back to free it.
    auto img = gphost::make_program_image(name);
    auto *b = static_cast<u8 *>(gm_malloc(static_cast<u32>(img.size() + 4)));
    std::memcpy(b, &length_word, 4);
    std::memcpy(b + 4, img.data(), img.size());
    return b;
}

}  // namespace

TEST(Heap, AllocationRules) {
    Harness h;
    h.run([&] {
        EXPECT_EQ(gm_malloc(0), nullptr);
        EXPECT_EQ(gm_zi_malloc(0), nullptr);
        auto *a = static_cast<u8 *>(gm_malloc(16));
        auto *z = static_cast<u8 *>(gm_zi_malloc(16));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(z, nullptr);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(a[i], gphost::heap::kFillPattern) << i;
            EXPECT_EQ(z[i], 0) << i;
        }
        // Only the sizes asked for count against the arena: two blocks of 16 bytes take exactly
        // 32, with no charge for bookkeeping.
        EXPECT_EQ(gm_availablesize(), gphost::heap::kDefaultArena - 32);
        gm_free(a);
        gm_free(z);
        // A null free is accepted and changes nothing, so the arena is back to its full size just
        // after it.
        gm_free(nullptr);
        EXPECT_EQ(gm_availablesize(), gphost::heap::kDefaultArena);
    });
}

TEST(Heap, ArenaBoundFailureInjectionAndLeaks) {
    Harness h;
    // The arena size has to be set before the run, because each run starts its program with a
    // fresh heap.
    h.state().bios.heap_bytes = 1000;
    h.run([&] {
        EXPECT_EQ(gm_malloc(1001), nullptr);
        void *a = gm_malloc(600);
        ASSERT_NE(a, nullptr);
        // 600 bytes are live, so 400 are left of the 1000: asking for 401 fails although it would
        // fit in an empty arena.
        EXPECT_EQ(gm_malloc(401), nullptr) << "the arena is bounded";
        // The count starts here, not at the start of the run: the next allocation succeeds, the
        // one after it fails, and the setting is then used up, so a third one succeeds again.
        gphost::heap::fail_allocation(2);
        EXPECT_NE(gm_malloc(10), nullptr);
        EXPECT_EQ(gm_malloc(10), nullptr) << "the second allocation from the setting fails";
        EXPECT_NE(gm_malloc(10), nullptr);
        int local = 0;
        // Two kinds of bad pointer: one that the heap did not hand out, and one that points inside
        // a live block. Both are counted and otherwise ignored, so the 600-byte block stays
        // allocated.
        gm_free(&local);
        gm_free(static_cast<u8 *>(a) + 1);
        EXPECT_EQ(gphost::heap::bad_frees(), 2u);
    });
    // The three are the 600-byte block and the two 10-byte blocks that succeeded. The refused
    // requests leave no entry behind.
    EXPECT_EQ(gphost::heap::live_count(), 3u) << "blocks left allocated are seen after the run";
    gphost::heap::Block b{};
    auto live = gphost::heap::live_blocks();
    // An address inside a block finds the whole block, so base + 5 gives back base. The end is
    // exclusive: base + size is outside, and for that lookup the result pointer may be null.
    EXPECT_TRUE(gphost::heap::find_block(live[0].base + 5, &b));
    EXPECT_EQ(b.base, live[0].base);
    EXPECT_FALSE(gphost::heap::find_block(live.back().base + live.back().size, nullptr));
}

struct FormatCase {
    const char *format;
    // At most three, because the loop below copies them into an array of three.
    std::vector<unsigned> args;  // 32-bit values; texts go through the string case
    const char *expected;
};

TEST(Text, SprintfTakesConsoleWidths) {
    Harness h;
    char buf[128];
    // The cases cover 32-bit limits (4294967295 unsigned, 0x80000000 as the lowest signed value),
    // %p with its 0x prefix and no padding, and width against precision: 0xA under %6.3x becomes
    // 00a, then gets three spaces in front.
    const FormatCase cases[] = {
        {"Kernel size: %lu B", {4294967295u}, "Kernel size: 4294967295 B"},
        {"* Module %02d @ %p : %lu B", {3, 0x8124, 5}, "* Module 03 @ 0x8124 : 5 B"},
        {"%p", {0}, "0x0"},
        {"%d Mhz", {static_cast<unsigned>(-66)}, "-66 Mhz"},
        {"mod%02d", {7}, "mod07"},
        {"[%5d|%-5d|%05u]", {42, 42, 42}, "[   42|42   |00042]"},
        {"%x %X %c%%", {0xBEEF, 0xBEEF, 'Z'}, "beef BEEF Z%"},
        {"%d|%+d|% d", {0x80000000u, 5, 5}, "-2147483648|+5| 5"},
        {"[%.4d|%6.3x|%-4d]", {7, 0xA, 9}, "[0007|   00a|9   ]"},
    };
    for (const auto &c : cases) {
        // All three values are passed whatever the format uses. Those without a conversion are
        // zero and are ignored, which lets one call serve every case.
        unsigned a[3] = {};
        for (std::size_t i = 0; i < c.args.size(); ++i) a[i] = c.args[i];
        gm_sprintf(buf, c.format, a[0], a[1], a[2]);
        EXPECT_STREQ(buf, c.expected) << c.format;
    }
    // Texts and a number in one call, to show that each conversion takes its own argument: %-10s
    // pads "Name" with six spaces on the right, and %.3s keeps three characters of "abcdef".
    gm_sprintf(buf, "%-10s: %s|%s (%d KB)|%.3s", "Name", "x", "t", 12, "abcdef");
    EXPECT_STREQ(buf, "Name      : x|t (12 KB)|abc");
    const char field[3] = {'a', 'b', 'c'};  // no NUL: the precision bounds the read
    gm_sprintf(buf, "<%.3s>", field);
    EXPECT_STREQ(buf, "<abc>");
}

TEST(Text, CompareAndLowercase) {
    Harness h;
    EXPECT_EQ(gm_compare("ABC", "ABC"), 0);
    // The NUL that ends "AB" is compared with 'C', and 0 is the smaller byte.
    EXPECT_LT(gm_compare("AB", "ABC"), 0) << "a prefix goes first";
    // 0xF1 is 241 and 'z' is 122. Read as signed char, 0xF1 would be -15 and the order would turn
    // round.
    EXPECT_GT(gm_compare("\xF1", "z"), 0) << "bytes compare unsigned";
    // The result is the difference of the first bytes that differ, here -1, and not just a sign.
    EXPECT_EQ(gm_compare("a", "b"), 'a' - 'b');
    // The array has 14 bytes: ten characters, a NUL at index 10, X and Y at 11 and 12, and the
    // closing NUL. The size passed covers all of them, so only the NUL at 10 can keep the X from
    // being lowered.
    char t[] = "ReadMe.TXT\0XY";
    gm_lowercase(t, sizeof t);
    EXPECT_STREQ(t, "readme.txt");
    EXPECT_EQ(t[11], 'X') << "stops at the NUL";
}

TEST(Sort, SortsAndStaysInRangeWithAnyComparator) {
    Harness h;
    std::vector<int> v = {5, 3, 9, 1, 1, 8, 2, 7};
    // Subtracting is a valid comparison here because the values are small; with values far apart
    // it could overflow.
    qsort(v.data(), v.size(), sizeof(int), [](const void *a, const void *b) {
        return *static_cast<const int *>(a) - *static_cast<const int *>(b);
    });
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));

    // A comparator that answers at random: every element stays, none is
    // touched outside the array (the sanitizers watch the bounds).
    static std::mt19937 rng(7);
    // The 257 values are all different, so a lost or doubled element shows up when the result is
    // sorted again and compared with this list.
    std::vector<int> w(257);
    for (int i = 0; i < 257; ++i) w[i] = i;
    auto *heap_copy = static_cast<int *>(gm_malloc(257 * sizeof(int)));
    std::memcpy(heap_copy, w.data(), 257 * sizeof(int));
    // The remainder is made an int before 1 is taken off, giving -1, 0 or 1; in unsigned
    // arithmetic 0 - 1 would wrap. The generator is static so that the lambda needs no capture and
    // still converts to the plain function pointer that qsort takes.
    qsort(heap_copy, 257, sizeof(int), [](const void *, const void *) { return static_cast<int>(rng() % 3) - 1; });
    std::vector<int> back(heap_copy, heap_copy + 257);
    // A random comparator leaves no order to check, so std::sort restores one and only the set of
    // elements is compared.
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, w);
    gm_free(heap_copy);
}

TEST(Time, EveryCallAdvancesOneTickAndTheCounterWraps) {
    Harness h;
    // Two ticks before the 32-bit counter wraps. The calls below fall on 0xFFFFFFFE, 0xFFFFFFFF
    // (the key read), 0 and 1: a call returns the tick it falls on and then advances it.
    h.state().time.tick = 0xFFFFFFFEu;
    h.run([&] {
        EXPECT_EQ(GpTickCountGet(), 0xFFFFFFFEu);
        u32 k;
        GpKeyGetEx(&k);
        EXPECT_EQ(GpTickCountGet(), 0u);
        EXPECT_EQ(GpTickCountGet(), 1u);
    });
    // Elapsed time is kept apart from the tick counter: it starts at 0 whatever the tick was set
    // to, and does not wrap with it.
    EXPECT_EQ(h.state().time.elapsed, 4u);
}

TEST(Keys, ScriptHoldsKeysOverTickRanges) {
    Harness h;
    // The wait covers ticks 0 to 9, A is held over 10 to 12, L+R over 13 and 14, tick 15 has no
    // key, and the raw key word 0x300 is held at 16. Text after '#' is a comment.
    ASSERT_TRUE(h.set_keys("wait 10\nhold A 3\nhold L+R 2 # both page keys\nwait 1\nhold 0x300 1\n"));
    std::vector<u32> seen;
    h.run([&] {
        // Each read costs one tick, so read i happens at tick i and the index into the results is
        // also the time.
        for (int i = 0; i < 18; ++i) {
            // The start value is no expected key word, so a read that did not write its result
            // would show even where no key is held.
            u32 k = 0xDEAD;
            GpKeyGetEx(&k);
            seen.push_back(k);
        }
    });
    std::vector<u32> expected(18, 0);
    // A is 0x040, and the keys joined by '+' are combined into one word, 0x090 for L+R.
    expected[10] = expected[11] = expected[12] = 0x040;
    expected[13] = expected[14] = 0x090;
    expected[16] = 0x300;
    EXPECT_EQ(seen, expected);
}

// A press lasts until the program has read its keys at least once and for
// at least 300 ticks, then 300 ticks with no key; the commands after it
// follow from there, and an 'at' already passed is over at once.
TEST(Keys, APressIsHeldUntilTheProgramHasReadIt) {
    struct Read {
        std::uint64_t at;  // run time of the read
        u32 keys;          // what it sees
    };
    // In the third case the press starts at 100 but is first read at 2000, long after its 300
    // ticks. It ends at once, 2001 to 2300 have no key, and B is held over 2301 to 2310. In the
    // fourth, the press read at 400 ends at 401 and its gap runs to 700, so 'at 700' is already
    // past and B starts at 701.
    struct Case {
        const char *script;
        std::vector<Read> reads;
    } cases[] = {
        {"press A\n", {{0, 0x040}, {299, 0x040}, {300, 0}, {599, 0}, {600, 0}}},
        {"press A\n", {{1000, 0x040}, {1001, 0}, {1300, 0}}},
        {"wait 100\npress A\nhold B 10\n",
         {{50, 0}, {2000, 0x040}, {2001, 0}, {2300, 0}, {2301, 0x020}, {2310, 0x020}, {2311, 0}}},
        {"press A\nat 700\nhold B 5\n", {{400, 0x040}, {401, 0}, {700, 0}, {701, 0x020}, {705, 0x020}, {706, 0}}},
        {"press L+R\npress L+R\n", {{10, 0x090}, {299, 0x090}, {300, 0}, {599, 0}, {1500, 0x090}, {1501, 0}}},
    };
    for (const auto &c : cases) {
        Harness h;
        // Zero switches the idle limit off; otherwise a run could end before the later reads, some
        // of which come after the script's last command.
        h.state().keys.idle_limit = 0;
        ASSERT_TRUE(h.set_keys(c.script)) << c.script;
        std::vector<u32> seen;
        h.run([&] {
            // Time is moved on with tick calls, which do not count as reading the keys, until the
            // read's own time. The read then costs a tick itself, so the times in a case must rise
            // by at least one.
            for (const Read &r : c.reads) {
                while (h.state().time.elapsed < r.at) GpTickCountGet();
                u32 k = 0xDEAD;
                GpKeyGetEx(&k);
                seen.push_back(k);
            }
        });
        // A run that stopped early would leave fewer results, and the loop below would index past
        // them.
        ASSERT_EQ(seen.size(), c.reads.size()) << c.script;
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], c.reads[i].keys) << c.script << "read at " << c.reads[i].at;
    }
}

// The run ends at an 'end', or once the script's cursor has passed its last
// command and the program has gone on for the idle limit; a press that a
// program never reads ends it after its 300 ticks and the idle limit. The
// message tells which.
TEST(Keys, RunEndsWhenTheScriptIsOverAndThePollingGoesOn) {
    // The end times add up from the script: 'press A' read at once takes 300 ticks held and 300
    // without a key, so with an idle limit of 100 the run ends at 700. A 'shot' takes no time, so
    // 'hold B 50' followed by it reaches 'end' at 50. The unread press starts at 5 and ends the
    // run at 405, and its message counts the 400 ticks from the press.
    struct Case {
        const char *script;  // null: no script given
        std::uint64_t idle;
        bool reads_keys;
        std::uint64_t ends_at;
        const char *says;
    } cases[] = {
        {"press A\n", 100, true, 600 + 100, "the key script ran out at tick 600, and the program went on for 100 more"},
        {"hold B 50\nshot mid\nend\n", 100, true, 50, "the key script's 'end' (line 3) ended the run"},
        {"wait 20\nat 500\nend\n", 0, false, 500, "'end' (line 3)"},
        {"wait 1000\n", 100, false, 1100, "ran out at tick 1000"},
        {"# nothing\n", 100, false, 100, "ran out at tick 0"},
        {nullptr, 250, false, 250, "no key script was given, and the program went on for 250 ticks"},
        {"wait 5\npress A\n", 100, false, 5 + 300 + 100,
         "the program did not read the keys of 'press A' (line 2) in 400 ticks"},
    };
    for (const auto &c : cases) {
        Harness h;
        h.state().keys.idle_limit = c.idle;
        if (c.script) {
            ASSERT_TRUE(h.set_keys(c.script)) << c.script;
        }
        const char *what = c.script ? c.script : "(no script)";
        bool reads = c.reads_keys;
        // The loop has no way out of its own, so the run returns only when the harness stops it.
        // Both calls advance time by one tick, but only GpKeyGetEx counts as reading a press.
        auto r = h.run([reads] {
            for (;;) {
                u32 k;
                if (reads)
                    GpKeyGetEx(&k);
                else
                    GpTickCountGet();
            }
        });
        EXPECT_EQ(r.reason, EndReason::ScriptOver) << what;
        EXPECT_EQ(h.state().time.elapsed, c.ends_at) << what;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << what << ": " << r.message;
    }
}

// A script with a fault is refused with its line and what is wrong.
TEST(Keys, BadScriptsAreRefusedSayingWhatIsWrong) {
    struct Case {
        const char *script;
        const char *says;
    } cases[] = {
        {"press RIGTH\n", "line 1: unknown key name 'RIGTH'"},
        {"hold X 5\n", "unknown key name 'X'"},
        {"press L+\n", "line 1: 'L+' has an empty key name"},
        {"press +A\n", "empty key name"},
        {"press 0\n", "line 1: the key word '0' holds no key"},
        {"hold 0x0 5\n", "holds no key"},
        {"press 0x100000000\n", "does not fit in 32 bits"},
        {"wait 10\nhold A\n", "line 2: 'hold' is written 'hold KEYS N'"},
        {"hold A B\n", "'B' is not a number of ticks"},
        {"wait -3\n", "'-3' is not a number of ticks"},
        {"wait 99999999999999999999\n", "larger than the largest tick"},
        {"at 10\nat 5\n", "line 2: 'at 5' would move back in time (the script is at 10)"},
        {"end\nwait 1\n", "line 2: nothing may follow 'end'"},
        {"shot ../x\n", "a shot name is a plain file name"},
        {"shot a\\b\n", "a shot name is a plain file name"},
        {"shot .png\n", "a shot name is a plain file name"},
        {"jump 3\n", "line 1: unknown command 'jump'"},
        {"press\n", "'press' is written 'press KEYS'"},
        {"end now\n", "'end' is written 'end'"},
        // Run time does not wrap: a step that would take the cursor past the
        // largest tick is refused, so no hold ends before it starts and 'at'
        // cannot be made to move back.
        {"wait 18446744073709551615\nhold A 5\n", "line 2: the time goes past the largest tick"},
        {"wait 18446744073709551615\nwait 1\n", "line 2: the time goes past the largest tick"},
        {"wait 18446744073709551000\nhold A 1000\nat 5\n", "line 2: the time goes past the largest tick"},
        {"at 18446744073709551615\npress A\n", "line 2: the time goes past the largest tick"},
        {"hold B 18446744073709551615\nhold A 1\n", "line 2: the time goes past the largest tick"},
    };
    for (const auto &c : cases) {
        // Each script gets a state of its own, so nothing a previous case left can affect the
        // result.
        gphost::KeyScriptState k{};
        std::string err;
        EXPECT_FALSE(gphost::parse_key_script(c.script, &k, &err)) << c.script;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.script << ": " << err;
        // Searching backwards from position 0 can match only at the start: every message must open
        // with its line, also where the expected part leaves the line out.
        EXPECT_EQ(err.rfind("line ", 0), 0u) << c.script << ": " << err;
    }
    // Up to the largest tick itself is a time like any other.
    gphost::KeyScriptState k{};
    std::string err;
    // 18446744073709551000 + 615 is 18446744073709551615, the largest 64-bit value, and is
    // accepted. The refused case above that holds for 1000 from the same time goes past it.
    EXPECT_TRUE(gphost::parse_key_script("wait 18446744073709551000\nhold A 615\n", &k, &err)) << err;
}

// A script replaces the one before it, wherever that one's cursor stood:
// the new one starts at its first command, with its own shot names; a
// refused script changes nothing.
TEST(Keys, AScriptReplacesTheOneBefore) {
    auto k = std::make_unique<gphost::KeyScriptState>();
    std::string err;
    ASSERT_TRUE(gphost::parse_key_script("shot one\npress A\nshot two\nwait 9\nend\n", k.get(), &err)) << err;
    // These values put the old script in the middle of its run, so that the checks below can tell
    // a real reset from fields that were zero anyway.
    k->step = 3;
    k->step_start = 700;
    k->press_read = 1;
    k->press_release = 900;
    k->idle_limit = 55;
    ASSERT_TRUE(gphost::parse_key_script("wait 5\nshot three\n", k.get(), &err)) << err;
    // A shot is a step as well as an entry in the name table. The step holds an index into that
    // table, and the index starts again at 0 for the new script.
    EXPECT_EQ(k->step_count, 2u);
    EXPECT_EQ(k->shot_count, 1u);
    EXPECT_EQ(k->steps[1].kind, gphost::KeyStepKind::Shot);
    EXPECT_EQ(k->steps[1].shot, 0u);
    EXPECT_STREQ(k->shot_names[0], "three");
    EXPECT_EQ(k->step, 0u);
    EXPECT_EQ(k->step_start, 0u);
    EXPECT_EQ(k->press_read, 0u);
    EXPECT_EQ(k->press_release, 0u);
    EXPECT_EQ(k->idle_limit, 55u) << "the idle limit is kept";
    // The first line is valid and the fault is on the second, so the check shows that steps parsed
    // before a fault do not reach the state.
    EXPECT_FALSE(gphost::parse_key_script("wait 1\nshot ../x\n", k.get(), &err));
    EXPECT_EQ(k->step_count, 2u);
    EXPECT_STREQ(k->shot_names[0], "three");
}

// A shot's name is the file's name without ".png": "shot x.png" writes
// x.png.
TEST(Keys, AShotNameMayEndInItsFileEnding) {
    testutil::TempDir dir;
    Harness h;
    std::strncpy(h.state().output.shots_dir, dir.str().c_str(), sizeof h.state().output.shots_dir - 1);
    ASSERT_TRUE(h.set_keys("wait 2\nshot x.png\nshot Y.PNG\nshot z\nwait 2\nend\n"));
    // The program only lets time pass; the screenshots are taken by the script as its cursor
    // reaches each 'shot'.
    h.run([] {
        for (;;) GpTickCountGet();
    });
    // The ending is recognised in either case and is written in lower case, so Y.PNG gives Y.png.
    for (const char *name : {"x.png", "Y.png", "z.png"}) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Y.PNG.png"));
}

// Names that a NUL would cut (down to nothing, or to another name) are
// refused with the script.
TEST(Keys, ShotNamesThatNoScreenshotTakesAreRefused) {
    // The lengths are given because a std::string made from the text alone would stop at the NUL.
    // Cut there, the names would be an empty one and "sec".
    const std::string bad[] = {std::string("shot \0options\n", 14), std::string("wait 5\nshot sec\0ond\n", 20)};
    for (const std::string &s : bad) {
        gphost::KeyScriptState k{};
        std::string err;
        EXPECT_FALSE(gphost::parse_key_script(s, &k, &err)) << s;
        EXPECT_NE(err.find("shot name"), std::string::npos) << err;
    }
}

TEST(Bios, AcceptedStartKeepsPathAndClockAndEndsTheProgram) {
    Harness h;
    auto r = h.run([] {
        GpClockSpeedChange(67800000, 0x69032, 3);
        // The first 13 characters are "gp:\gpmm\PROG", so the length drops the ".FXE".
        GpAppPathSet("gp:\\gpmm\\PROG.FXE", 13);
        GpAppExecute(block_for("menu", 0x1234), "gp:\\gpmm\\PROG");
        ADD_FAILURE() << "an accepted start does not return";
    });
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(h.journal().execs.size(), 1u);
    const auto &e = h.journal().execs[0];
    EXPECT_TRUE(e.accepted);
    EXPECT_EQ(e.program, "menu");
    // The length word is reported as stored: 0x1234 is not the size of this image, and the start
    // is accepted all the same.
    EXPECT_EQ(e.length_word, 0x1234u);
    EXPECT_EQ(e.path, "gp:\\gpmm\\PROG");
    EXPECT_EQ(e.image, gphost::make_program_image("menu"));
    EXPECT_EQ(e.clock.hz, 67800000);
    EXPECT_STREQ(GpRunningPath(), "gp:\\gpmm\\PROG") << "the path set before the start, cut to its length";
    EXPECT_EQ(h.state().bios.clock.pll, 0x69032) << "the clock lasts";
    // The digest covers the image alone, without the length word in front of it.
    EXPECT_EQ(std::string(h.state().bios.last_start.sha256),
              gphost::sha256_hex(e.image.data(), e.image.size()));
}

TEST(Bios, RefusedStartReturnsAndTheNextOneWithoutPathSetKeepsNoPath) {
    Harness h;
    // A path from an earlier start, there to show that the successful start below replaces it.
    h.set_running_path("gp:\\OLD");
    h.refuse_starts(1);
    bool returned = false;
    auto r = h.run([&] {
        GpAppPathSet("gp:\\A", 4);
        void *b = block_for("pong");
        GpAppExecute(b, "gp:\\A");
        // Reached only if the refused start returns to its caller.
        returned = true;
        // A refused start leaves the block with the caller, who still has to free it.
        gm_free(b);
        // The path set stays pending for the next start only until one
        // succeeds; this one succeeds with it.
        GpAppExecute(block_for("pong"), nullptr);
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(h.journal().execs.size(), 2u);
    EXPECT_FALSE(h.journal().execs[0].accepted);
    EXPECT_TRUE(h.journal().execs[1].path_null);
    // The first four characters of "gp:\A" are "gp:\". The path survived the refusal and was taken
    // by the second start, although that one passed a null path itself.
    EXPECT_STREQ(GpRunningPath(), "gp:\\");

    // A further start with no path set in between leaves the kept path empty.
    r = h.run([] { GpAppExecute(block_for("ping"), nullptr); });
    EXPECT_EQ(r.reason, EndReason::Executed);
    // The successful start before used up the pending path, and the kept path is not carried over
    // from one start to the next.
    EXPECT_STREQ(GpRunningPath(), "");
}

// A program's own static array, like a stored program block.
u8 g_stored_block[300];

// The image size is known wherever the block's extent is: a heap block's,
// and a static array's (from the program's symbol table); a block on the
// stack has none. The trace gives it in one format.
TEST(Bios, StartOfARealConsoleProgramIsReported) {
    Harness h;
    TraceCapture capture(h);
    // Every byte is 0x11, so the length word reads 0x11111111 and the other 296 of the 300 bytes
    // are the image.
    std::memset(g_stored_block, 0x11, sizeof g_stored_block);
    auto r = h.run([] { GpAppExecute(g_stored_block, nullptr); });
    // The image names no host program, so the start is reported as External instead of Executed.
    EXPECT_EQ(r.reason, EndReason::External);
    ASSERT_TRUE(h.journal().execs[0].image_size_known) << "a static array's extent is known";
    EXPECT_EQ(h.journal().execs[0].image, std::vector<u8>(296, 0x11));
    EXPECT_EQ(std::string(h.state().bios.last_start.sha256), gphost::sha256_hex(g_stored_block + 4, 296));
    r = h.run([] {
        // The block is left as allocated, so its length word is the heap's fill pattern,
        // 0xa5a5a5a5 in the trace. Its image is 104 - 4 = 100 bytes.
        auto *b = static_cast<u8 *>(gm_malloc(104));
        GpAppExecute(b, "gp:\\X");
    });
    EXPECT_EQ(r.reason, EndReason::External);
    EXPECT_EQ(h.journal().execs[1].image.size(), 100u);
    EXPECT_EQ(h.state().bios.last_start.image_size, 100u);
    r = h.run([] {
        // Only the extent is unknown here: the length word is still read, and the trace shows it
        // as zero.
        u8 on_stack[64] = {};
        GpAppExecute(on_stack, nullptr);
    });
    EXPECT_EQ(r.reason, EndReason::External);
    EXPECT_FALSE(h.journal().execs[2].image_size_known) << "a block on the stack has no known extent";
    EXPECT_FALSE(h.state().bios.last_start.image_size_known);
    std::string trace = capture.text();
    EXPECT_NE(trace.find("execute path=null length=0x11111111 image=296 bytes program=-\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("execute path=\"gp:\\X\" length=0xa5a5a5a5 image=100 bytes program=-\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("execute path=null length=0x00000000 image=unknown program=-\n"), std::string::npos) << trace;
}

TEST(Bios, ExitEndsTheProgram) {
    Harness h;
    auto r = h.run([] {
        GpAppExit();
        ADD_FAILURE() << "GpAppExit does not return";
    });
    EXPECT_EQ(r.reason, EndReason::Exit);
    EXPECT_EQ(h.journal().exits, 1);
}

// A reset in place gives what a console just switched on has, but for the
// LCD pages' pixels and the key script's step and shot-name tables, which stay.
TEST(LastingState, ResetInPlaceIsPowerOnButForThePixelsAndTheKeyTables) {
    auto fresh = std::make_unique<gphost::LastingState>();
    gphost::init_lasting_state(fresh.get());
    auto used = std::make_unique<gphost::LastingState>();
    // No byte of a state at power-on can be taken for granted after this, so a field that the
    // reset forgets keeps 0x5A and fails the comparison below.
    std::memset(used.get(), 0x5A, sizeof *used);
    gphost::reset_lasting_state(used.get());
    const auto *events = reinterpret_cast<const std::uint8_t *>(used->keys.steps);
    const auto *shots = reinterpret_cast<const std::uint8_t *>(used->keys.shot_names);
    // The first and last bytes of the kept areas are sampled, to show that the reset leaves them
    // alone from end to end.
    EXPECT_EQ(used->lcd.pages[0][0], 0x5A);
    EXPECT_EQ(used->lcd.pages[1][gphost::kLcdPageBytes - 1], 0x5A);
    EXPECT_EQ(events[0], 0x5A);
    EXPECT_EQ(events[sizeof used->keys.steps - 1], 0x5A);
    EXPECT_EQ(shots[sizeof used->keys.shot_names - 1], 0x5A);
    // The three kept areas are made equal by hand so that one memcmp can check everything else. A
    // field added later is covered without a change here, unless the reset is meant to keep it;
    // padding bytes are compared too.
    std::memcpy(used->lcd.pages, fresh->lcd.pages, sizeof fresh->lcd.pages);
    std::memcpy(used->keys.steps, fresh->keys.steps, sizeof fresh->keys.steps);
    std::memcpy(used->keys.shot_names, fresh->keys.shot_names, sizeof fresh->keys.shot_names);
    EXPECT_EQ(std::memcmp(used.get(), fresh.get(), sizeof *used), 0) << "the rest is as at power-on";
}

TEST(Flash, ReadsPastTheImageSeeErasedFlash) {
    Harness h;
    std::vector<u8> img(GP_FLASH_IMAGE_SIZE, 0x00);
    img[0x7FFFC] = 0x12;
    h.set_flash(img);
    EXPECT_EQ(GpFlashWord(0x7FFFC), 0x00000012u);
    // Bytes 0x7FFFE and 0x7FFFF are the image's last two zeros and the next two are erased 0xFF.
    // Read with the low byte first, that gives 0xFFFF0000.
    EXPECT_EQ(GpFlashWord(0x7FFFE), 0xFFFF0000u) << "half in the image, half erased";
    EXPECT_EQ(GpFlashWord(GP_FLASH_MAPPED_SIZE - 4), 0xFFFFFFFFu) << "the last mapped word";
    // Adding the size of a word to this offset would wrap in 32 bits and look like a small one, so
    // the bound has to hold without such a sum.
    EXPECT_EQ(GpFlashAddress(0xFFFFFFFFu), nullptr) << "no wrap-around";
    auto *p = static_cast<const u8 *>(GpFlashAddress(GP_FLASH_IMAGE_SIZE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0xFF);
    // The mapped range excludes its end: the last word starts 4 bytes before it.
    EXPECT_EQ(GpFlashAddress(GP_FLASH_MAPPED_SIZE), nullptr);
}

// The image named in the lasting state, as a program sees it: its bytes (at
// most an image's size), then erased flash.
TEST(Flash, ImageFileAsTheProgramSeesIt) {
    testutil::TempDir t;
    struct Case {
        const char *what;
        std::size_t size;
    } cases[] = {
        {"a whole image", GP_FLASH_IMAGE_SIZE},
        {"shorter than a page", 100},
        {"not a whole number of pages", 5000},
        {"longer than an image", GP_FLASH_IMAGE_SIZE + 70000},
        {"empty", 0},
    };
    std::mt19937 rng(5);
    for (const Case &c : cases) {
        std::vector<u8> file(c.size);
        for (u8 &b : file) b = static_cast<u8>(rng());
        std::string path = (t / (std::string(c.what) + ".bin")).string();
        testutil::write_file(path, file);
        Harness h;
        // The path is set before the run because the image is picked up when a program starts.
        std::strcpy(h.state().flash_path, path.c_str());
        std::vector<u8> seen;
        h.run([&] {
            auto *p = static_cast<const u8 *>(GpFlashAddress(0));
            // The copy is made inside the run, over the whole mapped range, so it takes in the
            // file's bytes, the rest of its last page and the erased part alike.
            seen.assign(p, p + GP_FLASH_MAPPED_SIZE);
        });
        std::vector<u8> want(GP_FLASH_MAPPED_SIZE, 0xFF);
        // A file longer than an image counts only up to the image size: its other 70000 bytes must
        // not show up in the erased area.
        std::copy_n(file.begin(), std::min<std::size_t>(c.size, GP_FLASH_IMAGE_SIZE), want.begin());
        // Comparing to a bool keeps a failure short; EXPECT_EQ would try to print the vectors.
        EXPECT_TRUE(seen == want) << c.what;
    }

    // Flash set by a test replaces a mapped image; the next start on the
    // image sees the file again, a start on no image keeps what is there.
    std::string path = (t / "a whole image.bin").string();
    // Each call is one program start, which is what makes a change of path or flash contents take
    // effect.
    auto first_word = [](Harness &h) {
        u32 w = 0;
        h.run([&] { w = GpFlashWord(0); });
        return w;
    };
    std::vector<u8> file = testutil::read_file(path);
    Harness h;
    std::strcpy(h.state().flash_path, path.c_str());
    u32 from_file = first_word(h);
    EXPECT_EQ(from_file, static_cast<u32>(file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24));
    h.set_flash({0x78, 0x56, 0x34, 0x12});
    // With an empty path the next start maps no file, so the four bytes set above are what the
    // program reads: 0x78 lowest, giving 0x12345678.
    h.state().flash_path[0] = '\0';
    EXPECT_EQ(first_word(h), 0x12345678u);
    std::strcpy(h.state().flash_path, path.c_str());
    EXPECT_EQ(first_word(h), from_file);
    EXPECT_EQ(testutil::read_file(path), file) << "the file itself is never written";

    // An image that cannot be read is traced and leaves flash as it was.
    h.set_flash({1, 2, 3, 4});
    std::strcpy(h.state().flash_path, (t / "missing.bin").string().c_str());
    h.state().output.trace = 1;
    std::FILE *trace = std::tmpfile();
    gphost::set_trace_stream(trace);
    EXPECT_EQ(first_word(h), 0x04030201u);
    // The trace is detached before the file is closed, so that no later output goes to a closed
    // stream.
    gphost::set_trace_stream(nullptr);
    // Going from writing to reading on one stream needs a reposition in between, and the text
    // starts at the front.
    std::rewind(trace);
    char line[512] = {};
    std::string traced;
    while (std::fgets(line, sizeof line, trace)) traced += line;
    std::fclose(trace);
    EXPECT_NE(traced.find("flash: cannot read " + (t / "missing.bin").string()), std::string::npos) << traced;
}

// The session a run makes is one piece of memory for every program that
// opens it by the name it was given; a state of another kind is refused.
TEST(Session, ProgramsMapTheStateTheRunMade) {
    std::string path, error;
    gphost::LastingState *run = gphost::create_session(&path, &error);
    ASSERT_NE(run, nullptr) << error;
    EXPECT_EQ(run->bios.programs_run, 0u) << "zero-filled";
    EXPECT_EQ(gphost::map_session(path, false, &error), nullptr) << "no magic yet: refused";
    gphost::init_lasting_state(run);
    // A second mapping in the same process stands in for a program that opens the session: a write
    // through one pointer is seen through the other.
    gphost::LastingState *program = gphost::map_session(path, false, &error);
    ASSERT_NE(program, nullptr) << error;
    program->time.tick = 4321;
    EXPECT_EQ(run->time.tick, 4321u);
    gphost::unmap_session(program);
    // Once the creator's mapping is released as well, the name no longer opens anything.
    gphost::unmap_session(run);
    EXPECT_EQ(gphost::map_session(path, false, &error), nullptr) << "gone with the run";
}

TEST(E2prom, ReadWriteBoundsFaultsAndLockLog) {
    Harness h;
    h.run([&] {
        u8 buf[4] = {1, 2, 3, 4};
        // The last four bytes of 4096: 4092 + 4 just fits, and 4093 + 4 is one too many.
        EXPECT_EQ(_gp_e2prom_write(4092, 4, buf), 0);
        EXPECT_NE(_gp_e2prom_write(4093, 4, buf), 0) << "past the end";
        EXPECT_NE(_gp_e2prom_read(-1, 1, buf), 0);
        u8 got[4] = {9, 9, 9, 9};
        // Resource 2 is held for this read only, so that the journal has one entry with the lock
        // and others without it. The depth must be back at 0 by the end of the run.
        _gp_os_res_lock(2);
        EXPECT_EQ(_gp_e2prom_read(4092, 4, got), 0);
        _gp_os_res_unlock(2);
        EXPECT_EQ(std::memcmp(got, buf, 4), 0);
        // One failure is set up, so the first read below fails and the second goes through.
        gphost::e2prom_fail_reads(1);
        u8 kept[2] = {7, 7};
        EXPECT_NE(_gp_e2prom_read(0, 2, kept), 0);
        EXPECT_EQ(kept[0], 7) << "a failed read leaves the buffer";
        EXPECT_EQ(_gp_e2prom_read(0, 2, kept), 0);
        EXPECT_EQ(kept[0], 0xFF) << "a new E2PROM reads 0xFF";
        gphost::e2prom_fail_writes(1);
        EXPECT_NE(_gp_e2prom_write(0, 2, buf), 0);
        EXPECT_EQ(h.state().e2prom[0], 0xFF) << "a failed write writes nothing";
        EXPECT_EQ(gphost::lock_depth(2), 0);
    });
    const auto &log = h.journal().e2prom;
    // Refused calls are logged too: entries 0 and 1 are the two writes, 2 is the read at -1, and 3
    // is the read under the lock. The size is asserted first because the index 3 is used below.
    ASSERT_GE(log.size(), 4u);
    EXPECT_FALSE(log[0].lock2_held);
    EXPECT_TRUE(log[3].lock2_held);
}

TEST(ProgramImage, HeaderHasTrueValuesAndTheMarker) {
    auto img = gphost::make_program_image("menu", 1001);
    // The size asked for is rounded up to a multiple of 4, from 1001 to 1004.
    ASSERT_EQ(img.size(), 1004u);
    auto word = [&](std::size_t at) {
        std::uint32_t w;
        // Copying the bytes avoids reading a word through a pointer that may not be aligned for
        // it.
        std::memcpy(&w, &img[at], 4);
        return w;
    };
    EXPECT_EQ(word(0), 0xEA000015u);
    EXPECT_EQ(word(4), 0x0C000000u);
    // This word is the one at 4 plus the image's size after rounding, so it changes with the size.
    EXPECT_EQ(word(8), 0x0C000000u + 1004);
    EXPECT_EQ(img[0x1E], 'E');
    EXPECT_EQ(img[0x1F], 'D');
    EXPECT_EQ(img[0x22], 'E');
    EXPECT_EQ(img[0x23], 'D');
    EXPECT_EQ(word(0x24), 0x01234567u);
    EXPECT_EQ(word(0x58), 0x56789012u);
    EXPECT_EQ(gphost::program_in_image(img.data(), img.size()), "menu");
    EXPECT_EQ(gphost::program_in_image(img.data(), 100), "") << "cut short";
    // One changed bit in the marker is enough for the image to name no program; the result is then
    // empty, not an error.
    img[0x5C] ^= 1;
    EXPECT_EQ(gphost::program_in_image(img.data(), img.size()), "");
    EXPECT_FALSE(gphost::valid_program_name("../x"));
    EXPECT_EQ(gphost::sha256_hex(reinterpret_cast<const u8 *>("abc"), 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Heap, EachProgramStartsWithAFreshHeapAndLeftBlocksAreReported) {
    Harness h;
    h.run([] {
        gm_malloc(100);
        gm_malloc(28);
    });
    // The blocks can still be counted after the run; they are dropped when the next program
    // starts, as the last run here shows.
    EXPECT_EQ(gphost::heap::live_count(), 2u);
    char *text = nullptr;
    std::size_t len = 0;
    std::FILE *f = open_memstream(&text, &len);
    EXPECT_EQ(gphost::heap::report_leaks(f, "menu"), 2u);
    // The text and its length are only sure to be up to date once the stream is flushed or closed,
    // so the close comes before the comparison.
    std::fclose(f);
    EXPECT_STREQ(text, "gpsim: menu left 2 heap block(s) allocated (128 bytes)\n");
    // The buffer comes from the C library and not from the console heap, so std::free releases it
    // and gm_free would not fit.
    std::free(text);
    h.run([] { EXPECT_EQ(gm_availablesize(), gphost::heap::kDefaultArena) << "the next program's heap is empty"; });
}
