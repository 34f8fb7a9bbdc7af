// The AXE runner in this process (its own source is part of this test
// program): the program it starts from the .AXE copy in gp:\game\, and what
// it shows when it cannot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "axerunner.h"
#include "gphost/program_image.hpp"
#include "plugin_card.hpp"
#include "writers.hpp"

using gphost::EndReason;
using plugintest::Bytes;

namespace {

const Bytes kGame = gphost::make_program_image("game", 300);

// Puts the program behind the GXE header and icon; an empty program gives a GXE file that ends
// where the program would begin.
Bytes gxe_carrying(const Bytes &program) {
    launchtest::GxeFile g;
    g.rest = program;
    return g.bytes();
}

std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto &r : gphost::journal().texts) t.push_back(r.text);
    return t;
}

}  // namespace

// Calls the runner's GpMain directly in a simulated run, then judges it by the journal: the starts
// it asked for, the texts it drew and the screen flips.
class Runner : public plugintest::PluginCard {
protected:
    // Runs the runner over gp:\game\ holding these files and these folders.
    gphost::RunResult start(const std::map<std::string, Bytes> &game_dir, const std::vector<std::string> &folders = {}) {
        // Files left from the case before would change how many .AXE files the runner finds, so
        // the folder is rebuilt for each start.
        std::filesystem::remove_all(card_ / "game");
        make_dir("game");
        for (const auto &[name, bytes] : game_dir) put("game\\" + name, bytes);
        for (const auto &name : folders) make_dir("game\\" + name);
        // The tests expect exactly one start or one flip, so records of earlier cases must not be
        // left in the journal.
        h_.journal().clear();
        h_.state().time.elapsed = 0;  // each start a run of its own
        return run([] { GpMain(nullptr); });
    }
};

TEST_F(Runner, StartsTheProgramThatTheGxeCopyCarries) {
    struct Case {
        const char *name;
        std::map<std::string, Bytes> files;
        std::vector<std::string> folders;
    } cases[] = {
        {"a program image behind the icon", {{"SPACE.AXE", gxe_carrying(kGame)}, {"SPACE.GXE", {1}}}, {}},
        {"an ELF file behind the icon", {{"SPACE.AXE", gxe_carrying(launchtest::make_axf(kGame))}}, {}},
        {"other files beside the copy", {{"SPACE.AXE", gxe_carrying(kGame)}, {"x.axe", {1}}, {"README", {2}}}, {}},
        {"folders named .AXE beside the copy, before and after it", {{"SPACE.AXE", gxe_carrying(kGame)}},
         {"SAVES.AXE", "A.AXE"}},
    };
    for (const auto &c : cases) {
        auto r = start(c.files, c.folders);
        EXPECT_EQ(r.reason, EndReason::Executed) << c.name;
        ASSERT_EQ(execs().size(), 1u) << c.name;
        const gphost::ExecRecord &e = execs()[0];
        EXPECT_EQ(e.program, "game") << c.name;
        EXPECT_EQ(e.image, kGame) << c.name;
        // For the ELF case too this is the size of the image itself, not of the file around it.
        EXPECT_EQ(e.length_word, kGame.size()) << c.name << ": the image length";
        // The program receives the path of the copy without its .AXE extension.
        EXPECT_EQ(e.path, "gp:\\game\\SPACE") << c.name;
        EXPECT_EQ(e.path_set, "gp:\\game\\SPACE") << c.name;
        EXPECT_TRUE(h_.journal().clock_changes.empty()) << c.name << ": the clock stays";
        EXPECT_EQ(e.files_open, 0u) << c.name;
        EXPECT_TRUE(texts().empty()) << c.name;
    }
}

TEST_F(Runner, ShowsWhyNothingStartedAndEnds) {
    launchtest::GxeFile wrong_word;
    // Only the format word is wrong; the program behind it is valid, so the refusal must come from
    // the word.
    wrong_word.format = 109;
    wrong_word.rest = kGame;
    launchtest::GxeFile icon_too_long;
    icon_too_long.rest = kGame;
    // Close to 2^32: adding 256 or more to it in 32 bits wraps round to a small offset that would
    // seem to lie inside the file.
    icon_too_long.icon_length = 0xFFFFFF00u;
    Bytes short_elf = launchtest::elf_header();
    // Cuts the file inside its ELF header, which takes 52 bytes in the 32-bit format.
    short_elf.resize(30);
    // Five different defects share this message, which names the file; the messages about finding
    // no file or several name only the folder.
    const std::vector<std::string> not_gxe = {"Not a GXE program:", "gp:\\game\\SPACE.AXE"};
    struct Case {
        const char *name;
        std::map<std::string, Bytes> files;
        std::vector<std::string> shown;
        std::vector<std::string> folders = {};
    } cases[] = {
        {"no .AXE file", {{"SPACE.GXE", gxe_carrying(kGame)}, {"x.axe", gxe_carrying(kGame)}},
         {"No .AXE file in gp:\\game\\"}},
        {"a folder named .AXE only", {{"SPACE.GXE", gxe_carrying(kGame)}}, {"No .AXE file in gp:\\game\\"},
         {"SPACE.AXE"}},
        {"two .AXE files", {{"ONE.AXE", gxe_carrying(kGame)}, {"TWO.AXE", gxe_carrying(kGame)}},
         {"More than one .AXE file in gp:\\game\\"}},
        {"not a GXE file", {{"SPACE.AXE", wrong_word.bytes()}}, not_gxe},
        {"a GXE file without a program", {{"SPACE.AXE", gxe_carrying({})}}, not_gxe},
        {"icon data beyond the file", {{"SPACE.AXE", icon_too_long.bytes()}}, not_gxe},
        {"an ELF file too short for its header", {{"SPACE.AXE", gxe_carrying(short_elf)}}, not_gxe},
        {"a file shorter than the GXE header", {{"SPACE.AXE", Bytes(100, 0x6C)}}, not_gxe},
    };
    for (const auto &c : cases) {
        auto r = start(c.files, c.folders);
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        EXPECT_TRUE(execs().empty()) << c.name;
        EXPECT_EQ(texts(), c.shown) << c.name;
        // The right margin must be at least as wide as the left one: a text at x = 8 may be up to
        // 304 pixels wide on the 320-pixel screen.
        for (const auto &t : gphost::journal().texts)
            EXPECT_LE(t.x + GpTextWidthGet(t.text.c_str()), 320 - t.x) << c.name << ": \"" << t.text
                                                                      << "\" fits the screen, margins alike";
        ASSERT_EQ(h_.journal().flips.size(), 1u) << c.name;
        // The time from the single flip to the end of the run, so the runner has to wait after
        // showing the message, not before.
        EXPECT_GE(h_.state().time.tick - h_.journal().flips[0].tick, static_cast<std::uint32_t>(AXE_REPORT_TICKS))
            << c.name << ": shown for a while";
        // Holds for every refusal, including those found only after the file has been opened and
        // examined.
        EXPECT_EQ(gphost::heap::live_count(), 0u) << c.name;
    }
}

TEST_F(Runner, AStartThatFailsIsShown) {
    // Makes the one start below fail although the file is valid, which reaches the path after the
    // runner has handed over its image.
    h_.refuse_starts(1);
    auto r = start({{"SPACE.AXE", gxe_carrying(kGame)}});
    EXPECT_EQ(r.reason, EndReason::Exit);
    // A refused start is still journaled, with accepted false, so the attempt itself can be
    // checked.
    ASSERT_EQ(execs().size(), 1u);
    EXPECT_FALSE(execs()[0].accepted);
    EXPECT_EQ(texts(), (std::vector<std::string>{"The program did not start:", "gp:\\game\\SPACE.AXE"}));
    EXPECT_EQ(gphost::heap::live_count(), 0u) << "the block is freed";
}
