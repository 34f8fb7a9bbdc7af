// The plug-in runtime in this process: the parameter file read into its
// fields (written by the test, or by the plug-in host itself), the result
// file, and the restart of the caller as an FXE, GXB or AXF program.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gphost/card.hpp"
#include "gphost/heap.hpp"
#include "gphost/program_image.hpp"
#include "plg.h"
#include "plgd.h"
#include "plugin_card.hpp"
#include "writers.hpp"

using gphost::EndReason;
using plugintest::Bytes;
using plugintest::param;

namespace {

const char kFile[] = "gp:\\GPMM\\TEST.FXE";
// It has no extension, because PlgdQuit adds .FXE, .GXB and .AXF to it in turn.
const char kCaller[] = "gp:\\gpmm\\PROG";
// The clock expected at each restart, whichever of the three formats the caller has.
const gphost::ClockSetting kFxeClock{67800000, 0x69032, 3};

// What PlgdInit gave and the texts it handed out.
struct Fields {
    // PlgdInit gives 0 or 1 in these tests, so -1 shows that a run ended before the call.
    int result = -1;
    std::string file, ext, plg_name;
    bool operator==(const Fields &) const = default;
};
// Lets a failed comparison print the four values in readable form.
std::ostream &operator<<(std::ostream &o, const Fields &f) {
    return o << f.result << " \"" << f.file << "\" \"" << f.ext << "\" \"" << f.plg_name << '"';
}

// The texts are copied into strings, because the getters hand out the same places each time and
// the next PlgdInit overwrites what stands there.
Fields init() {
    Fields f;
    f.result = PlgdInit();
    f.file = PlgdGetFileName();
    f.ext = PlgdGetFileExt();
    f.plg_name = PlgdGetPlgName();
    return f;
}

std::string chars(std::size_t n, char c = 'a') { return std::string(n, c); }
// A card path of exactly n characters.
std::string path_of(std::size_t n) { return "gp:\\" + chars(n - 4); }

// Makes a file that ends early, by keeping the first n bytes.
Bytes cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

bool same_clock(const gphost::ClockSetting &a, const gphost::ClockSetting &b) {
    return a.hz == b.hz && a.pll == b.pll && a.divider == b.divider;
}

// A caller with a valid key of three bytes. Tests change single fields of the result to build
// files that must be refused.
launchtest::FxeFile caller_fxe(std::size_t size = 300) {
    launchtest::FxeFile f;
    f.code = gphost::make_program_image("fxecaller", size);
    f.key = {0x10, 0x20, 0x30};
    return f;
}

}  // namespace

class Runtime : public plugintest::PluginCard {};

TEST_F(Runtime, InitReadsTheParameterFileIntoItsFieldsAndDeletesIt) {
    const std::string name32 = chars(32, 'N');
    // The layout that the cuts below count on: 3 bytes of extension, 32 of plug-in name, the file
    // path with its NUL, 4096 bytes of data, the flag byte and the caller path.
    const Bytes good = param("FXE", kFile, kCaller, {}, "fxeinfo");
    // The offset of the data block in `good`.
    const std::size_t data_at = 35 + sizeof kFile;
    struct Case {
        const char *name;
        Bytes file;
        // The result tells whether there was a file, not whether it was whole: even an empty file
        // gives 0.
        Fields want;
    } cases[] = {
        {"a start by the menu", good, {0, kFile, "FXE", "fxeinfo"}},
        {"a plug-in name of 32 characters", param("BMP", kFile, kCaller, {}, name32), {0, kFile, "BMP", name32}},
        {"an extension in lower case", param("fxe", kFile), {0, kFile, "fxe", "plug-in"}},
        {"a file path of 255 characters", param("FXE", path_of(255)), {0, path_of(255), "FXE", "plug-in"}},
        {"an empty file path", param("FXE", ""), {0, "", "FXE", "plug-in"}},
        {"the flag 0 and no caller path", plugintest::param_without_caller("MOD", kFile), {0, kFile, "MOD", "plug-in"}},
        // Cut, a longer path would name another file: it is left out.
        {"a file path of 256 characters", param("FXE", path_of(256)), {0, "", "FXE", "plug-in"}},
        // Files that end early: each field as far as the file holds it.
        {"a file path without its NUL", cut(good, data_at - 1), {0, kFile, "FXE", "fxeinfo"}},
        {"cut in the data block", cut(good, data_at + 100), {0, kFile, "FXE", "fxeinfo"}},
        {"no flag byte", cut(good, data_at + 4096), {0, kFile, "FXE", "fxeinfo"}},
        {"cut in the plug-in name", cut(good, 6), {0, "", "FXE", "fxe"}},
        {"cut in the extension", cut(good, 2), {0, "", "FX", ""}},
        {"empty", {}, {0, "", "", ""}},
    };
    for (const auto &c : cases) {
        put_param(c.file);
        Fields got;
        auto r = run([&] { got = init(); });
        // PlgdInit has to come back to its caller for a damaged file too, and not end the program.
        EXPECT_TRUE(r.returned) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_FALSE(has("gpsys\\param.tmp")) << c.name << ": read once, then deleted";
    }
}

// What the rest of a file that ends early gives: the data block as far as
// it goes (then zero bytes), no caller path without the flag, and the
// fields behind a file path too long to keep read where they stand.
TEST_F(Runtime, AFileThatEndsEarlyIsReadAsFarAsItGoes) {
    const Bytes data = plugintest::data_block(5);
    const Bytes good = param("FXE", kFile, kCaller, data, "fxeinfo");
    const std::size_t data_at = 35 + sizeof kFile;
    // The expected block for a file cut 100 bytes into its data: those 100 bytes, then zeros up to
    // the full 4096.
    Bytes some = Bytes(data.begin(), data.begin() + 100);
    some.resize(4096, 0);
    const std::string caller = kCaller;
    // No caller is on the card in this test, so each candidate leaves a failed open, and the list
    // shows both the path as it was read and the order of the attempts.
    const std::vector<std::string> callers = {caller + ".FXE", caller + ".GXB", caller + ".AXF"};
    struct Case {
        const char *name;
        Bytes file;
        Bytes result;                     // the result file: the data block as read
        std::vector<std::string> tried;   // restart candidates looked for
    } cases[] = {
        {"cut in the data block", cut(good, data_at + 100), some, {}},
        {"no flag byte", cut(good, data_at + 4096), data, {}},
        {"the flag and a caller path without its NUL", cut(good, good.size() - 1), data, callers},
        {"behind a file path of 256 characters", param("FXE", path_of(256), kCaller, data), data, callers},
    };
    for (const auto &c : cases) {
        put_param(c.file);
        h_.journal().clear();
        int result = -1;
        auto r = run([&] {
            // The result is kept outside the lambda, because PlgdQuit ends the run and nothing
            // after it is reached.
            result = PlgdInit();
            PlgdQuit();
        });
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        EXPECT_EQ(get("gpsys\\exit.tmp"), c.result) << c.name;
        EXPECT_EQ(failed_opens(), c.tried) << c.name;
    }
}

TEST_F(Runtime, WithoutAParameterFileTheTextsStayEmptyAtTheSamePlaces) {
    // Taken before the first PlgdInit: a plug-in may ask for these pointers early and keep them.
    const char *before[] = {PlgdGetFileName(), PlgdGetFileExt(), PlgdGetPlgName()};
    Fields first, second;
    put_param(param("FXE", kFile, kCaller));
    run([&] {
        first = init();
        // The first call deleted the file, so this one finds none. It gives 1 and must also clear
        // the texts of the first.
        second = init();  // the file is gone now
    });
    EXPECT_EQ(first, (Fields{0, kFile, "FXE", "plug-in"}));
    EXPECT_EQ(second, (Fields{1, "", "", ""}));
    const char *after[] = {PlgdGetFileName(), PlgdGetFileExt(), PlgdGetPlgName()};
    // These are pointers, so the comparison is of addresses and not of texts.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(before[i], after[i]) << "getter " << i;
}

TEST_F(Runtime, QuitWritesTheDataBlockAsTheResultFile) {
    struct Case {
        const char *name;
        bool param_file;
        Bytes data;
        Bytes want;
    } cases[] = {
        {"the host's data block", true, plugintest::data_block(7), plugintest::data_block(7)},
        {"no data block from the host", true, {}, Bytes(4096, 0)},
        {"no parameter file", false, {}, Bytes(4096, 0)},
    };
    for (const auto &c : cases) {
        // At 10000 bytes the old file is longer than the 4096 of a data block, so a write over its
        // start without cutting it would leave a tail and fail the comparison.
        put("gpsys\\exit.tmp", Bytes(10000, 0xEE));  // an older one is replaced
        // The case without a file comes last and finds none, because PlgdInit deleted those of the
        // cases before it.
        if (c.param_file) put_param(param("FXE", kFile, "", c.data));
        h_.journal().clear();
        auto r = run([] {
            PlgdInit();
            PlgdQuit();
        });
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        EXPECT_EQ(get("gpsys\\exit.tmp"), c.want) << c.name;
        EXPECT_TRUE(execs().empty()) << c.name << ": no caller path, no start";
        std::vector<std::string> looked_for;
        // The one failed open allowed here is that of PlgdInit looking for its parameter file.
        if (!c.param_file) looked_for.push_back(PLG_PARAM_FILE);
        EXPECT_EQ(failed_opens(), looked_for) << c.name << ": no caller looked for";
    }
}

TEST_F(Runtime, TheCallerIsStartedAgainWhenTheResultFileCannotBeCreated) {
    put("gpmm\\PROG.GXB", gphost::make_program_image("gxbcaller"));
    put_param(param("FXE", kFile, kCaller));
    auto r = run([] {
        PlgdInit();
        // Set after PlgdInit, so that the next file creation, which is the one for the result
        // file, is the one that fails.
        gphost::card::fail_nth(gphost::kCardCreate, 1);
        PlgdQuit();
    });
    EXPECT_FALSE(has("gpsys\\exit.tmp"));
    // Losing the result must not strand the user in the plug-in: the caller is started all the
    // same.
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(execs().size(), 1u);
    EXPECT_EQ(execs()[0].program, "gxbcaller");
}

// The caller is looked for as P.FXE, P.GXB, P.AXF; the first that starts
// ends the run.
TEST_F(Runtime, QuitStartsTheCallerAsAnFxeElseAGxbElseAnAxfProgram) {
    const launchtest::FxeFile fxe = caller_fxe();
    const Bytes gxb = gphost::make_program_image("gxbcaller");
    const Bytes axf_image = gphost::make_program_image("axfcaller");
    const Bytes axf = launchtest::make_axf(axf_image);
    // With the heap of 1,000,000 bytes set in its case, the block for this file cannot be
    // allocated, and the search must go on to the GXB.
    launchtest::FxeFile big = caller_fxe(1200000);
    launchtest::FxeFile no_key = caller_fxe();
    no_key.key_length = 0;
    launchtest::FxeFile wraps = caller_fxe();
    // In 32 bits 0xFFFFFFF8 + 0x10 wraps round to 8, so a check of the sum alone would take this
    // for a tiny program.
    wraps.code_length = 0xFFFFFFF8u;
    wraps.key_length = 0x10;
    // An ELF header has 52 bytes; with 40 there is no image behind it to start.
    const Bytes short_elf = cut(launchtest::elf_header(), 40);

    // One attempt to start a program, in the order in which the attempts are expected. A candidate
    // that cannot be loaded does not appear, while one that was loaded and then refused does.
    struct Start {
        std::string program;
        bool accepted;
    };
    struct Case {
        const char *name;
        std::map<std::string, Bytes> files;  // in gp:\gpmm\ .
        // How many starts are refused, counted from the first; 0 accepts them all.
        std::uint32_t refuse;
        // The size of the heap in bytes, or 0 for the default.
        std::size_t heap;
        std::vector<Start> starts;
    } cases[] = {
        {"an FXE caller", {{"PROG.FXE", fxe.bytes()}, {"PROG.GXB", gxb}}, 0, 0, {{"fxecaller", true}}},
        {"a GXB caller", {{"PROG.GXB", gxb}, {"PROG.AXF", axf}}, 0, 0, {{"gxbcaller", true}}},
        {"only an AXF caller", {{"PROG.AXF", axf}}, 0, 0, {{"axfcaller", true}}},
        {"an FXE too large for the heap, and a GXB", {{"PROG.FXE", big.bytes()}, {"PROG.GXB", gxb}}, 0, 1000000,
         {{"gxbcaller", true}}},
        {"an FXE with a key of 0 bytes, and a GXB", {{"PROG.FXE", no_key.bytes()}, {"PROG.GXB", gxb}}, 0, 0,
         {{"gxbcaller", true}}},
        {"an FXE whose lengths wrap, and a GXB", {{"PROG.FXE", wraps.bytes()}, {"PROG.GXB", gxb}}, 0, 0,
         {{"gxbcaller", true}}},
        {"an AXF shorter than its ELF header", {{"PROG.AXF", short_elf}}, 0, 0, {}},
        {"the FXE start refused, a GXB", {{"PROG.FXE", fxe.bytes()}, {"PROG.GXB", gxb}}, 1, 0,
         {{"fxecaller", false}, {"gxbcaller", true}}},
        {"every start refused",
         {{"PROG.FXE", fxe.bytes()}, {"PROG.GXB", gxb}, {"PROG.AXF", axf}},
         UINT32_MAX,
         0,
         {{"fxecaller", false}, {"gxbcaller", false}, {"axfcaller", false}}},
        {"no caller on the card", {}, 0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Callers left from the case before would be found as candidates in this one.
        std::filesystem::remove_all(card_ / "gpmm");
        for (const auto &[name, bytes] : c.files) put("gpmm\\" + name, bytes);
        put_param(param("FXE", kFile, kCaller));
        h_.journal().clear();
        // Cleared so that the clock seen at a start was set in this run and is not left from an
        // earlier one.
        h_.state().bios.clock = {};
        h_.state().bios.heap_bytes = c.heap ? c.heap : gphost::heap::kDefaultArena;
        if (c.refuse) h_.refuse_starts(c.refuse);
        else h_.accept_starts();
        auto r = run([] {
            PlgdInit();
            PlgdQuit();
        });
        h_.state().bios.heap_bytes = gphost::heap::kDefaultArena;
        ASSERT_EQ(execs().size(), c.starts.size());
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            const gphost::ExecRecord &e = execs()[i];
            EXPECT_EQ(e.program, c.starts[i].program) << i;
            EXPECT_EQ(e.accepted, c.starts[i].accepted) << i;
            // The program is told the caller path as it stood in the parameter file, without the
            // extension that was added to find it.
            EXPECT_EQ(e.path, kCaller) << i;
            EXPECT_EQ(e.path_set, kCaller) << i;
            EXPECT_TRUE(same_clock(e.clock, kFxeClock)) << i << ": every restart at the FXE clock";
            // The one live block is the image being started. After a refused FXE start, a block
            // that was not freed would make this 2 at the GXB start.
            EXPECT_EQ(e.blocks_live, 1u) << i << ": a refused start's block is freed";
            EXPECT_EQ(e.files_open, 0u) << i;
        }
        // An accepted start ends the run, so it can only be the last in the list. The check for an
        // empty list must come first, as back() needs an element.
        bool started = !c.starts.empty() && c.starts.back().accepted;
        EXPECT_EQ(r.reason, started ? EndReason::Executed : EndReason::Exit);
        EXPECT_EQ(h_.journal().exits, started ? 0 : 1);
        EXPECT_EQ(get("gpsys\\exit.tmp"), Bytes(4096, 0));
        // Checked just for runs that end by Exit, since a started program's image still occupies
        // its block.
        if (!started) {
            EXPECT_EQ(gphost::heap::live_count(), 0u);
        }
    }
}

TEST_F(Runtime, TheRestartedProgramGetsItsWholeImage) {
    const launchtest::FxeFile fxe = caller_fxe(500);
    const Bytes axf_image = gphost::make_program_image("axfcaller", 777);
    for (bool as_fxe : {true, false}) {
        // The FXE is tried first, so one left from the first pass would be started instead of the
        // AXF.
        std::filesystem::remove_all(card_ / "gpmm");
        if (as_fxe) put("gpmm\\PROG.FXE", fxe.bytes());
        else put("gpmm\\PROG.AXF", launchtest::make_axf(axf_image));
        put_param(param("FXE", kFile, kCaller));
        h_.journal().clear();
        run([] {
            PlgdInit();
            PlgdQuit();
        });
        ASSERT_EQ(execs().size(), 1u);
        const gphost::ExecRecord &e = execs()[0];
        if (as_fxe) {
            // The block begins with a length word of 4 bytes, and the image to compare follows it.
            Bytes block = fxe.block();
            // The length counts the 3 key bytes as well as the program's code.
            EXPECT_EQ(e.length_word, fxe.code.size() + fxe.key.size()) << "code and key";
            EXPECT_EQ(e.image, Bytes(block.begin() + 4, block.end())) << "restored from the block's first byte";
        } else {
            // The 52 bytes skipped are the ELF header; neither the image nor its length may
            // include them.
            EXPECT_EQ(e.image, axf_image) << "from 52 bytes into the file";
            EXPECT_EQ(e.length_word, axf_image.size()) << "the image length";
        }
    }
}

// The limit is 255 characters before the extension is added, so the longest names tried have 259.
// One character more and no candidate is looked for at all.
TEST_F(Runtime, CallerPathsAreTriedWholeOrNotAtAll) {
    struct Case {
        const char *name;
        Bytes file;
        std::vector<std::string> tried;
    } cases[] = {
        {"a caller path of 255 characters", param("FXE", kFile, path_of(255)),
         {path_of(255) + ".FXE", path_of(255) + ".GXB", path_of(255) + ".AXF"}},
        // Cut to its field, it would name another program.
        {"a caller path of 256 characters", param("FXE", kFile, path_of(256)), {}},
        {"an empty caller path", param("FXE", kFile, ""), {}},
        {"the flag 0", plugintest::param_without_caller("FXE", kFile), {}},
    };
    for (const auto &c : cases) {
        put_param(c.file);
        h_.journal().clear();
        auto r = run([] {
            PlgdInit();
            PlgdQuit();
        });
        EXPECT_EQ(r.reason, EndReason::Exit) << c.name;
        EXPECT_EQ(failed_opens(), c.tried) << c.name;
        // The result file does not depend on the caller: it is written even when there is nobody
        // to go back to.
        EXPECT_TRUE(has("gpsys\\exit.tmp")) << c.name;
    }
}

TEST_F(Runtime, AppExecuteIsQuit) {
    put("gpmm\\PROG.GXB", gphost::make_program_image("gxbcaller"));
    put_param(param("FXE", kFile, kCaller, plugintest::data_block(3)));
    auto r = run([] {
        PlgdInit();
        // It must do both parts of PlgdQuit: write the result file and start the caller.
        AppExecute();
    });
    EXPECT_EQ(r.reason, EndReason::Executed);
    ASSERT_EQ(execs().size(), 1u);
    EXPECT_EQ(execs()[0].program, "gxbcaller");
    EXPECT_EQ(get("gpsys\\exit.tmp"), plugintest::data_block(3));
}

// The host's PlgLaunch writes the file that PlgdInit reads: a start through
// the real host, then the plug-in's run.
TEST_F(Runtime, ReadsWhatThePlugInHostWrote) {
    put("gpsys\\plugins\\VIEW.PLG",
        plgformat::encode(plgtest::image_plugin("viewer", {"FXE"}, gphost::make_program_image("viewer"))));
    // The restart at the end of the test needs a caller to find under the host's path.
    put("gpmm\\PROG.GXB", gphost::make_program_image("gxbcaller"));
    const Bytes data = plugintest::data_block(9);
    // PlgLaunch is not given a caller path; it takes the path of the running program, and this is
    // what the plug-in later returns to.
    h_.set_running_path(kCaller);
    auto host = run([&] {
        GpFatInit();
        PlgInit();
        PlgRecord *rec = PlgSearchByFileName("VIEW.PLG");
        // A failed ASSERT leaves just this lambda. The run then ends without a start, and the
        // check of host.reason below stops the test.
        ASSERT_NE(rec, nullptr);
        PlgLaunch(rec, kFile, "FXE", data.data());
    });
    ASSERT_EQ(host.reason, EndReason::Executed);
    ASSERT_EQ(execs().back().program, "viewer");

    Fields got;
    // Drops the host's start of the viewer, so that the single start counted below is the way
    // back.
    h_.journal().clear();
    auto plugin = run([&] {
        got = init();
        PlgdQuit();
    });
    // The last field is the plug-in's own name, not that of its file VIEW.PLG.
    EXPECT_EQ(got, (Fields{0, kFile, "FXE", "viewer"}));
    // The block handed to PlgLaunch has gone through the parameter file and comes back unchanged
    // as the result.
    EXPECT_EQ(get("gpsys\\exit.tmp"), data);
    EXPECT_EQ(plugin.reason, EndReason::Executed);
    ASSERT_EQ(execs().size(), 1u);
    EXPECT_EQ(execs()[0].path, kCaller) << "back to the program that started the plug-in";
}
