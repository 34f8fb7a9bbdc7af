// The GXE starter in this process (its own source is part of this test
// program): the .AXE files it deletes, the copy it makes, and the stored
// block it starts; its refusals and its end after a start that failed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LaunchGXE.h"
#include "gphost/card.hpp"
#include "gphost/heap.hpp"
#include "gphost/program_image.hpp"
#include "plugin_card.hpp"
#include "writers.hpp"

using gphost::EndReason;
using plugintest::Bytes;
using plugintest::param;

namespace {

const char kCaller[] = "gp:\\HOST";

// The seed picks the byte pattern, so two files of the same size can be told apart after a copy;
// program is the length of rest alone.
Bytes gxe_file(std::uint8_t seed, std::size_t program = 64) {
    launchtest::GxeFile g;
    g.title = "Space";
    g.rest = launchtest::pattern(program, seed);
    return g.bytes();
}

}  // namespace

class Starter : public plugintest::PluginCard {
protected:
    // Starts the plug-in on path with extension ext, as the menu does.
    gphost::RunResult start(const std::string &path, const std::string &ext = "GXE") {
        // kCaller is the program to go back to. Unless a test puts HOST.GXB on the card, no start
        // can follow from it.
        put_param(param(ext, path, kCaller));
        // A result file from an earlier run would let expect_quit pass for a run that wrote none.
        std::filesystem::remove(card_ / "gpsys" / "exit.tmp");
        h_.journal().clear();
        // The null argument is enough: path and extension reach the plug-in through the parameter
        // file.
        return run([] { GpMain(nullptr); });
    }
    // The start of the stored block: no path, length word 0, the runner.
    void expect_runner_started(const gphost::RunResult &r, const char *what) {
        EXPECT_EQ(r.reason, EndReason::Executed) << what;
        // The assertion keeps execs()[0] from being read out of an empty list. It leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(execs().size(), 1u) << what;
        const gphost::ExecRecord &e = execs()[0];
        EXPECT_EQ(e.program, "axerunner") << what;
        EXPECT_TRUE(e.path_null) << what;
        EXPECT_FALSE(e.path_set_called) << what;
        EXPECT_EQ(e.length_word, 0u) << what;
        EXPECT_TRUE(h_.journal().clock_changes.empty()) << what << ": the clock the host left";
        // The copy's buffer and files must be given back before the start, since a successful
        // start does not return to the plug-in.
        EXPECT_EQ(e.blocks_live, 0u) << what;
        EXPECT_EQ(e.files_open, 0u) << what;
    }
    // The end through the runtime after nothing was started: the result
    // file, no start (there is no caller on the card).
    void expect_quit(const gphost::RunResult &r, const char *what) {
        EXPECT_EQ(r.reason, EndReason::Exit) << what;
        EXPECT_TRUE(execs().empty()) << what;
        // Leaving at once also ends with Exit; only the result file shows that the runtime's own
        // way out was taken.
        EXPECT_TRUE(has("gpsys\\exit.tmp")) << what << ": left through the runtime";
        EXPECT_EQ(gphost::heap::live_count(), 0u) << what;
    }
};

TEST_F(Starter, ClearsTheAxeFilesCopiesTheGxeAndStartsTheRunner) {
    const Bytes game = gxe_file(1);
    const Bytes root = gxe_file(2);
    struct Case {
        const char *name;
        std::function<void()> card;
        std::string path;
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"the menu's start on gp:\\game\\SPACE.GXE",
         [&] {
             put("game\\OLD.AXE", Bytes(5, 1));
             put("game\\SPACE.AXE", Bytes(7, 2));
             put("game\\README", Bytes(3, 3));
             put("game\\x.axe", Bytes(3, 4));
             put("game\\SPACE.AX", Bytes(3, 5));
             put("game\\SPACE.GXE", game);
         },
         "gp:\\game\\SPACE.GXE",
         {"gp:\\game\\OLD.AXE", "gp:\\game\\SPACE.AXE"},
         {"game\\README", "game\\x.axe", "game\\SPACE.AX"}},
        {"a folder named SAVES.AXE: no copy, kept with what it holds",
         [&] {
             put("game\\SAVES.AXE\\SLOT1.DAT", Bytes(4, 6));
             put("game\\SPACE.GXE", game);
         },
         "gp:\\game\\SPACE.GXE",
         {},
         {"game\\SAVES.AXE\\SLOT1.DAT"}},
        {"a GXE program listed from the root",
         [&] {
             put("SPACE.GXE", root);
             put("game\\SPACE.GXE", game);
         },
         "gp:\\SPACE.GXE",
         {},
         {"SPACE.GXE"}},
        {"a path without a backslash", [&] { put("game\\SPACE.GXE", game); }, "SPACE.GXE", {}, {}},
        {"more .AXE files than one listing holds",
         [&] {
             for (int i = 0; i < 70; ++i) put("game\\B" + std::to_string(100 + i) + ".DAT", Bytes(1, 0));
             for (int i = 0; i < 5; ++i) put("game\\Z" + std::to_string(i) + ".AXE", Bytes(1, 0));
             put("game\\SPACE.GXE", game);
         },
         "gp:\\game\\SPACE.GXE",
         {"gp:\\game\\Z0.AXE", "gp:\\game\\Z1.AXE", "gp:\\game\\Z2.AXE", "gp:\\game\\Z3.AXE", "gp:\\game\\Z4.AXE"},
         {"game\\B100.DAT", "game\\B169.DAT"}},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(card_ / "game");
        std::filesystem::remove(card_ / "SPACE.GXE");
        c.card();
        auto r = start(c.path);
        expect_runner_started(r, c.name);
        EXPECT_EQ(get("game\\SPACE.AXE"), game) << c.name << ": a byte copy of gp:\\game\\SPACE.GXE";
        for (const auto &g : c.gone) EXPECT_TRUE(removed(g)) << c.name << ": " << g;
        for (const auto &k : c.kept) EXPECT_TRUE(has(k)) << c.name << ": " << k;
        EXPECT_FALSE(removed("gp:\\game\\.")) << c.name;
        EXPECT_FALSE(has("gpsys\\exit.tmp")) << c.name << ": the runner has the run";
    }
}

// A source of zero bytes is not a failed copy: the target must still be created and the runner
// started.
TEST_F(Starter, AnEmptyGxeGivesAnEmptyAxe) {
    put("game\\EMPTY.GXE", {});
    auto r = start("gp:\\game\\EMPTY.GXE");
    expect_runner_started(r, "empty");
    EXPECT_TRUE(has("game\\EMPTY.AXE"));
    EXPECT_TRUE(get("game\\EMPTY.AXE").empty());
}

// The name is checked before the first deletion, so a refused path leaves even OLD.AXE alone. A
// good name without its GXE is different: there the deletions have already happened.
TEST_F(Starter, NamesThatCannotFormBothPathsChangeNothing) {
    struct Case {
        const char *name;
        std::string path;
    } cases[] = {
        {"a name without a dot", "gp:\\game\\SPACE"},
        {"a name ending in its dot", "gp:\\game\\SPACE."},
        // The copy would delete its own source.
        {"a name that is already an .AXE name", "gp:\\game\\SPACE.AXE"},
        {"a name of 55 characters", "gp:\\game\\" + std::string(51, 'N') + ".GXE"},
        {"an empty path", ""},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(card_ / "game");
        std::filesystem::remove(card_ / "gpsys" / "exit.tmp");
        put("game\\OLD.AXE", Bytes(5, 1));
        // Reading these bytes back shows that the file was neither deleted nor written over.
        put("game\\SPACE.AXE", Bytes(5, 2));
        auto r = start(c.path);
        expect_quit(r, c.name);
        EXPECT_TRUE(has("game\\OLD.AXE")) << c.name << ": nothing deleted";
        EXPECT_EQ(get("game\\SPACE.AXE"), Bytes(5, 2)) << c.name;
    }
}

TEST_F(Starter, WithoutTheGxeInTheGameFolderNothingStarts) {
    // The file named by the path does exist here, but the root is not where the starter looks, and
    // it must not create the missing folder either.
    put("SPACE.GXE", gxe_file(1));
    auto r = start("gp:\\SPACE.GXE");
    expect_quit(r, "no gp:\\game\\");
    EXPECT_FALSE(has("game"));

    // Now the folder exists and only the GXE in it is missing, so the run gets as far as the
    // deletions before it quits.
    put("game\\OLD.AXE", Bytes(5, 1));
    r = start("gp:\\SPACE.GXE");
    expect_quit(r, "no SPACE.GXE in gp:\\game\\");
    EXPECT_FALSE(has("game\\OLD.AXE")) << "the .AXE files go first";
    EXPECT_FALSE(has("game\\SPACE.AXE")) << "no copy of nothing";
}

TEST_F(Starter, LeavesAtOnceWithoutItsParameterFileOrForAnotherExtension) {
    struct Case {
        const char *name;
        bool param_file;
        std::string ext;
    } cases[] = {
        {"no parameter file", false, "GXE"},
        {"the extension in lower case", true, "gxe"},
        {"another extension", true, "FXE"},
    };
    for (const auto &c : cases) {
        put("game\\OLD.AXE", Bytes(5, 1));
        put("game\\SPACE.GXE", gxe_file(1));
        // start is not used here because it would write a parameter file every time; the one from
        // the previous case has to go first.
        std::filesystem::remove(card_ / "gpsys" / "param.tmp");
        if (c.param_file) put_param(param(c.ext, "gp:\\game\\SPACE.GXE", kCaller));
        h_.journal().clear();
        auto r = run([] { GpMain(nullptr); });
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        EXPECT_TRUE(execs().empty()) << c.name;
        EXPECT_TRUE(has("game\\OLD.AXE")) << c.name;
        EXPECT_FALSE(has("game\\SPACE.AXE")) << c.name;
        EXPECT_FALSE(has("gpsys\\exit.tmp")) << c.name << ": no result file, no restart";
    }
}

TEST_F(Starter, AStartThatFailsLeavesThroughTheRuntime) {
    put("game\\SPACE.GXE", gxe_file(1));
    put("HOST.GXB", gphost::make_program_image("host"));
    // Only the first start is refused. The runner takes that refusal, and the second start, of the
    // caller, succeeds.
    h_.refuse_starts(1);
    auto r = start("gp:\\game\\SPACE.GXE");
    // The run still ends as Executed because the caller's start was accepted; the journal keeps
    // the refused attempt as well.
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(execs().size(), 2u);
    EXPECT_EQ(execs()[0].program, "axerunner");
    EXPECT_FALSE(execs()[0].accepted);
    EXPECT_EQ(execs()[1].program, "host") << "the caller started again";
    EXPECT_EQ(execs()[1].path, kCaller);
    EXPECT_TRUE(has("gpsys\\exit.tmp"));
    EXPECT_TRUE(has("game\\SPACE.AXE")) << "the copy stays";
}

// The copy keeps 1 MB of the heap free: in one piece when the heap allows,
// in pieces when it is smaller, not at all when it has no more than 1 MB.
TEST_F(Starter, CopiesWithTheHeapThatLeavesOneMegabyteFree) {
    // The piece size is the free heap less the reserve. With 600,000 bytes over, this file needs
    // at least three pieces; one byte over still works, but nothing over means no copy.
    const Bytes big = gxe_file(5, 1500000);
    struct Case {
        const char *name;
        std::size_t heap;
        // A temporary given in the table's braces lives as long as the table, because Case is an
        // aggregate. A constructor taking the reference would end that and leave it dangling.
        const Bytes &file;
        bool copied;
    } cases[] = {
        {"room for the whole file", gphost::heap::kDefaultArena, big, true},
        {"room for 600,000 bytes at a time", GXE_COPY_RESERVE + 600000, big, true},
        {"room for one byte at a time", GXE_COPY_RESERVE + 1, gxe_file(6, 3000), true},
        {"exactly 1 MB free", GXE_COPY_RESERVE, big, false},
        {"less than 1 MB free", GXE_COPY_RESERVE - 4096, big, false},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(card_ / "game");
        put("game\\SPACE.GXE", c.file);
        h_.state().bios.heap_bytes = c.heap;
        auto r = start("gp:\\game\\SPACE.GXE");
        // The default comes back before the checks, so the small heap holds for this one run only.
        h_.state().bios.heap_bytes = gphost::heap::kDefaultArena;
        if (c.copied) {
            expect_runner_started(r, c.name);
            EXPECT_EQ(get("game\\SPACE.AXE"), c.file) << c.name;
        } else {
            expect_quit(r, c.name);
            EXPECT_FALSE(has("game\\SPACE.AXE")) << c.name << ": no copy, and no cut one";
        }
    }
}

TEST_F(Starter, ACopyThatCannotBeWrittenIsRemovedAndNotStarted) {
    put("game\\SPACE.GXE", gxe_file(1, 5000));
    // Only the first write fails, so the result file that expect_quit looks for can still be
    // written.
    gphost::card::fail_nth(gphost::kCardWrite, 1);
    auto r = start("gp:\\game\\SPACE.GXE");
    // The fault is set by a free function and not through the fixture, so it is cleared here
    // rather than left for a later test.
    gphost::card::clear_faults();
    expect_quit(r, "the copy's write failed");
    EXPECT_FALSE(has("game\\SPACE.AXE"));
}
