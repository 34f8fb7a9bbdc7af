// Starting a plug-in: the parameter file, byte for byte; what the bios
// receives for a plug-in image and for a link to an FXE program; and the
// parameter file gone again after every start that did not happen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gphost/card.hpp"
#include "gphost/heap.hpp"
#include "gphost/program_image.hpp"
#include "writers.hpp"
#include "plg_card.hpp"

using gphost::EndReason;
using plgtest::PlgCard;

namespace {

const char kFile[] = "gp:\\game\\DEMO.GXE";
const char kFxeLink[] = "gp:\\gpmm\\VIEW.FXE";

std::vector<std::uint8_t> starter_image() { return gphost::make_program_image("gxeboot"); }

// The block has the full PLG_DATA_SIZE bytes, because PlgLaunch is handed a bare pointer with no
// length beside it.
std::vector<std::uint8_t> data_block() {
    std::vector<std::uint8_t> d(PLG_DATA_SIZE);
    // Steps of 13 make neighbouring bytes differ, and the values repeat only after 256 bytes: 1,
    // 14, 27 and so on, with index 20 giving 261, cut to 5. A block copied from a slightly wrong
    // place does not compare equal.
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 13 + 1);
    return d;
}

// A path of exactly n characters below gp:\.
std::string path_of_length(std::size_t n) {
    // Folders of nine characters are added while they fit. For 255 the loop stops at 4 + 27 * 9 =
    // 247 and 8 X follow; for 256 a 28th folder fits exactly, no X is added and the path ends in a
    // backslash.
    std::string p = "gp:\\";
    while (p.size() + 9 <= n) p += "ABCDEFGH\\";
    // n must be at least 4, the length of the root; below that the unsigned subtraction wraps to a
    // huge count.
    p += std::string(n - p.size(), 'X');
    return p;
}

// Asks the journal and not the card: a file that was created and deleted again has left its entry
// here and nothing on the card. Entries of earlier runs count too, so tests with several cases
// clear the journal before each run.
bool created(const char *path) {
    for (const auto &f : gphost::journal().files)
        if (f.op == "create" && f.path == path) return true;
    return false;
}

// The pointer leads into the journal's own vector, so it must be used before the journal is
// cleared or records another start. Null means that the bios was not asked to start anything.
const gphost::ExecRecord *last_exec() {
    const auto &e = gphost::journal().execs;
    return e.empty() ? nullptr : &e.back();
}

}  // namespace

// A test puts the plug-ins on the card, sets the running path, then lists and launches inside
// run(). What happened is read afterwards from the run's result, the journal and the card. A
// change to fxe_ reaches the card with the next put_plugins.
class PlgStart : public PlgCard {
public:
    // GXEBOOT.PLG carrying the image of `gxeboot`, and VIEW.PLG linking
    // to gp:\gpmm\VIEW.FXE.
    void put_plugins(const std::string &name = "GXE starter") {
        put("GXEBOOT.PLG", plgtest::image_plugin(name, {"gxe"}, starter_image()));
        put("VIEW.PLG", plgtest::link_plugin("Viewer", {"bmp", "gif"}, kFxeLink));
        put_card("gpmm/VIEW.FXE", fxe_.bytes());
    }

    // Starts the plug-in of file name `plg` as the launcher does; inside a
    // run, after PlgInit.
    static void launch(const char *plg, const char *path = kFile, const char *ext = nullptr,
                       const unsigned char *data = nullptr) {
        // The search hands out a copy that the caller has to free. A failed ASSERT here leaves
        // launch() only; the calling test body goes on.
        PlgRecord *rec = PlgSearchByFileName(plg);
        ASSERT_NE(rec, nullptr) << plg;
        // Without an ext the last three characters of the path serve, so DEMO.GXE gives GXE. The
        // path must then have at least three characters and end in its extension.
        if (!ext) ext = path + std::strlen(path) - 3;
        PlgLaunch(rec, path, ext, data);
        // Reached when PlgLaunch comes back, as it does after a refused start; a start that is
        // carried out ends the run inside the call.
        gm_free(rec);
    }

    // The key is three bytes long, which makes the code and the key easy to tell apart in the
    // block that the link test compares.
    launchtest::FxeFile fxe_ = [] {
        launchtest::FxeFile f;
        f.code = gphost::make_program_image("viewer");
        f.key = {0x5A, 0x01, 0xFF};
        return f;
    }();
};

TEST_F(PlgStart, ParameterFileByteForByte) {
    struct Case {
        const char *what;
        std::string plg_name;
        std::string file_path;
        std::string ext_text;  // ext points at its start
        bool with_data;
        std::string caller;
        std::string expected_ext;
    };
    const std::string long_caller = path_of_length(PLG_PATH_MAX);
    const std::vector<Case> cases = {
        {"no data block", "GXE starter", kFile, "GXE", false, "gp:\\gpmm\\MENU", "GXE"},
        {"a data block", "GXE starter", kFile, "GXE", true, "gp:\\gpmm\\MENU", "GXE"},
        {"empty caller path", "GXE starter", kFile, "GXE", false, "", "GXE"},
        {"255-character file path", "GXE starter", path_of_length(PLG_PATH_MAX), "BMP", false, "gp:\\M", "BMP"},
        {"255-character caller path", "GXE starter", kFile, "GXE", true, long_caller, "GXE"},
        {"ext in a longer text", "GXE starter", kFile, "BMPX.TXT", false, "gp:\\M", "BMP"},
        {"32-character plug-in name", "N234567890123456789012345678901X", kFile, "GXE", false, "gp:\\M", "GXE"},
        // The field is the record's 32 bytes: what the file holds after the
        // name's NUL goes with it.
        {"bytes after the name's NUL", std::string("GXE\0starter\0\x7f junk", 17), kFile, "GXE", false, "gp:\\M",
         "GXE"},
    };
    const auto data = data_block();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(param_path());
        put_plugins(c.plg_name);
        h_.set_running_path(c.caller);
        auto r = run([&] {
            ASSERT_EQ(PlgInit(), 2);
            launch("GXEBOOT.PLG", c.file_path.c_str(), c.ext_text.c_str(), c.with_data ? data.data() : nullptr);
        });
        ASSERT_EQ(r.reason, EndReason::Executed) << r.message;
        auto expected = plgtest::param_file(c.expected_ext, c.plg_name, c.file_path,
                                            c.with_data ? data : std::vector<std::uint8_t>{}, c.caller);
        auto written = testutil::read_file(param_path());
        EXPECT_EQ(written.size(), 4134 + c.file_path.size() + c.caller.size());
        EXPECT_EQ(written, expected);
        ASSERT_GE(written.size(), 4134u);
        EXPECT_EQ(written[4132 + c.file_path.size()], 1) << "the caller-path flag";
        EXPECT_EQ(written.back(), 0);
    }
}

TEST_F(PlgStart, PlugInImageGoesToTheBiosWithoutPathOrClock) {
    put_plugins();
    h_.set_running_path("gp:\\gpmm\\MENU");
    auto r = run([&] {
        ASSERT_EQ(PlgInit(), 2);
        GpClockSpeedChange(132000000, 0x24001, 3);
        gphost::journal().clock_changes.clear();
        launch("GXEBOOT.PLG");
    });
    ASSERT_EQ(r.reason, EndReason::Executed) << r.message;
    const auto *e = last_exec();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->program, "gxeboot");
    EXPECT_TRUE(e->path_null);
    EXPECT_FALSE(e->path_set_called);
    EXPECT_TRUE(gphost::journal().clock_changes.empty());
    EXPECT_EQ(e->clock.hz, 132000000) << "the host's clock";
    EXPECT_EQ(e->image, starter_image());
    EXPECT_EQ(e->length_word, starter_image().size()) << "the image length";
    EXPECT_EQ(e->files_open, 0u);
    EXPECT_TRUE(param_exists()) << "the plug-in reads and deletes it";
}

// For a link the bios gets the block restored from the FXE, the linked program's path without its
// extension, and a fixed clock. Code that happens to be an ELF file is passed on byte for byte
// like any other.
TEST_F(PlgStart, LinkGoesToTheBiosAsAnFxeProgramWithoutTheElfStep) {
    struct Case {
        const char *what;
        std::vector<std::uint8_t> code;
    };
    // Only the four magic bytes are those of an ELF file; the rest is filler, so any attempt to
    // load it as one would change or lose the bytes compared below.
    std::vector<std::uint8_t> elf(64, 0x33);
    elf[0] = 0x7F;
    elf[1] = 'E';
    elf[2] = 'L';
    elf[3] = 'F';
    const std::vector<Case> cases = {
        {"a program image", gphost::make_program_image("viewer")},
        {"restored code that is an ELF file", elf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before put_plugins, which writes fxe_ to the card.
        fxe_.code = c.code;
        put_plugins();
        h_.set_running_path("gp:\\gpmm\\MENU");
        // The count of path_sets below is meant for one start, and the journal would otherwise
        // still hold the first case's entry.
        gphost::journal().clear();
        auto r = run([&] {
            ASSERT_EQ(PlgInit(), 2);
            launch("VIEW.PLG", "gp:\\pics\\CAT.BMP");
        });
        // Any end but None will do, because the ELF case hands over bytes that are not a program
        // image and need not end like the other.
        ASSERT_NE(r.reason, EndReason::None) << "the start happened";
        const auto *e = last_exec();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->accepted);
        EXPECT_FALSE(e->path_null);
        EXPECT_EQ(e->path, "gp:\\gpmm\\VIEW");
        EXPECT_EQ(e->path_set, "gp:\\gpmm\\VIEW");
        ASSERT_EQ(gphost::journal().path_sets.size(), 1u);
        // The 13 characters of gp:\gpmm\VIEW, without the NUL.
        EXPECT_EQ(gphost::journal().path_sets[0].length, 13);
        EXPECT_EQ(e->clock.hz, 67800000);
        EXPECT_EQ(e->clock.pll, 0x69032);
        EXPECT_EQ(e->clock.divider, 3);
        auto block = fxe_.block();
        // The length word counts code and key together: 64 + 3 = 67 for the ELF case. It is
        // checked here by itself, and the first four bytes of block() are therefore skipped in the
        // image comparison.
        EXPECT_EQ(e->length_word, c.code.size() + fxe_.key.size());
        EXPECT_EQ(e->image, std::vector<std::uint8_t>(block.begin() + 4, block.end()))
            << "the block from its first byte: restored code, then the restored key";
        EXPECT_EQ(e->files_open, 0u);
        // The caller path is still the launcher's MENU, although the bios path has been set to
        // VIEW for the start.
        EXPECT_EQ(testutil::read_file(param_path()),
                  plgtest::param_file("BMP", "Viewer", "gp:\\pics\\CAT.BMP", {}, "gp:\\gpmm\\MENU"));
    }
}

// In each case the plug-in is listed and found while intact, then something is spoiled before
// PlgLaunch. The parameter file has been written by the time the start fails, so PlgLaunch must
// delete it, release its memory and files, and return.
TEST_F(PlgStart, NoParameterFileLeftAfterAFailedStart) {
    struct Case {
        const char *what;
        const char *plg;
        std::function<void(PlgStart *)> after_listing;  // changes the card or the console once listed
        // Tells failures in preparing the block, which must not reach the bios, from a start that
        // the bios itself refused.
        bool bios_called;
    };
    // Rewrites the size word in front of the image and leaves the image as it is. The argument 1
    // of body_offset is the number of extensions, which moves the body.
    auto image_size_word = [](PlgStart *t, std::uint32_t size) {
        auto v = plgformat::encode(plgtest::image_plugin("GXE starter", {"gxe"}, starter_image()));
        launchtest::put32(v, plgformat::body_offset(1), size);
        t->put("GXEBOOT.PLG", v);
    };
    // Bends a copy, so fxe_ stays intact and the next case's put_plugins writes a good FXE again.
    auto fxe = [](PlgStart *t, auto bend) {
        launchtest::FxeFile f = t->fxe_;
        bend(f);
        t->put_card("gpmm/VIEW.FXE", f.bytes());
    };
    // The wrapping size is 0xFFFFFFFE: with the four bytes of the length word added, 32 bits hold
    // just 2, so a check made on the sum would let it pass. Allocation numbers count from after
    // the search: for a link, 1 is the path and 2 the FXE block.
    const std::vector<Case> cases = {
        {"image start refused", "GXEBOOT.PLG", [](PlgStart *t) { t->h_.refuse_starts(); }, true},
        {"image size beyond the file", "GXEBOOT.PLG",
         [&](PlgStart *t) { image_size_word(t, static_cast<std::uint32_t>(starter_image().size() + 1)); }, false},
        {"image size that wraps with the length word", "GXEBOOT.PLG",
         [&](PlgStart *t) { image_size_word(t, 0xFFFFFFFEu); }, false},
        {"image cut short", "GXEBOOT.PLG",
         [](PlgStart *t) {
             auto v = plgformat::encode(plgtest::image_plugin("GXE starter", {"gxe"}, starter_image()));
             // Leaves two of the four bytes of the size word and none of the image.
             v.resize(plgformat::body_offset(1) + 2);
             t->put("GXEBOOT.PLG", v);
         },
         false},
        {"no memory for the image block", "GXEBOOT.PLG", [](PlgStart *) { gphost::heap::fail_allocation(1); },
         false},
        {"link start refused", "VIEW.PLG", [](PlgStart *t) { t->h_.refuse_starts(); }, true},
        {"linked FXE deleted after listing", "VIEW.PLG",
         [](PlgStart *t) { std::filesystem::remove(t->card_ / "gpmm" / "VIEW.FXE"); }, false},
        {"no memory for the link path", "VIEW.PLG", [](PlgStart *) { gphost::heap::fail_allocation(1); }, false},
        {"no memory for the FXE block", "VIEW.PLG", [](PlgStart *) { gphost::heap::fail_allocation(2); }, false},
        {"FXE key length 0", "VIEW.PLG",
         [&](PlgStart *t) { fxe(t, [](launchtest::FxeFile &f) { f.key_length = 0; }); }, false},
        {"FXE code part longer than the file", "VIEW.PLG",
         [&](PlgStart *t) { fxe(t, [](launchtest::FxeFile &f) { f.code_length = 0xFFFFFFF0u; }); }, false},
        {"link path lost its NUL", "VIEW.PLG",
         [](PlgStart *t) {
             auto v = plgformat::encode(plgtest::link_plugin("Viewer", {"bmp", "gif"}, kFxeLink));
             // Every zero from the path field to the end of the file is replaced, so no NUL
             // further on can end the path either.
             for (std::size_t i = plgformat::body_offset(2); i < v.size(); ++i)
                 if (v[i] == 0) v[i] = 'A';
             t->put("VIEW.PLG", v);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_plugins();
        // Undoes refuse_starts of an earlier case; h_ is shared by the whole loop.
        h_.accept_starts();
        gphost::journal().clear();
        h_.set_running_path("gp:\\gpmm\\MENU");
        auto r = run([&] {
            ASSERT_EQ(PlgInit(), 2);
            PlgRecord *rec = PlgSearchByFileName(c.plg);
            ASSERT_NE(rec, nullptr);
            // Taken after the search, so the list and rec are part of the count and only what
            // PlgLaunch itself leaves behind makes a difference.
            std::size_t blocks = gphost::heap::live_count();
            c.after_listing(this);
            // The files were changed from the host's side in the middle of a run, so the card is
            // told before PlgLaunch reads them.
            gphost::card::host_changed();
            PlgLaunch(rec, kFile, "GXE", nullptr);
            EXPECT_EQ(gphost::heap::live_count(), blocks) << "nothing stays allocated";
            EXPECT_TRUE(gphost::card::open_file_list().empty()) << "nothing stays open";
            gm_free(rec);
        });
        EXPECT_TRUE(r.returned) << "PlgLaunch came back";
        // Without this check the next one would also pass if the file had never been written.
        EXPECT_TRUE(created("gp:\\gpsys\\param.tmp")) << "written first";
        EXPECT_FALSE(param_exists()) << "and gone again";
        EXPECT_EQ(!gphost::journal().execs.empty(), c.bios_called);
        EXPECT_EQ(gphost::heap::bad_frees(), 0u);
    }
}

// The clock for the linked program is set before the bios is asked, and a refusal does not bring
// the earlier clock back.
TEST_F(PlgStart, FailedLinkStartKeepsTheFxeClock) {
    put_plugins();
    h_.refuse_starts();
    run([&] {
        ASSERT_EQ(PlgInit(), 2);
        launch("VIEW.PLG");
    });
    EXPECT_EQ(h_.state().bios.clock.hz, 67800000);
}

// These faults are found before the parameter file is created, unlike those of
// NoParameterFileLeftAfterAFailedStart, so the journal must show no create at all.
TEST_F(PlgStart, NothingWrittenWhenThePlugInCannotStart) {
    struct Case {
        const char *what;
        std::function<void(PlgStart *)> setup;
        std::string file_path;
    };
    // Both path cases are one character over PLG_PATH_MAX. For the caller path the bios field is
    // filled to its end, which leaves no NUL inside it.
    const std::vector<Case> cases = {
        {".PLG file removed", [](PlgStart *t) { std::filesystem::remove(t->plugins_ / "GXEBOOT.PLG"); }, kFile},
        {"fourth byte no longer 0",
         [](PlgStart *t) {
             auto v = plgformat::encode(plgtest::image_plugin("GXE starter", {"gxe"}, starter_image()));
             v[3] = 1;
             t->put("GXEBOOT.PLG", v);
         },
         kFile},
        {"file path of 256 characters", [](PlgStart *) {}, path_of_length(PLG_PATH_MAX + 1)},
        {"caller path of 256 characters",
         [](PlgStart *t) { std::memset(t->h_.state().bios.running_path, 'A', gphost::kPathText); }, kFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        put_plugins();
        gphost::journal().clear();
        h_.set_running_path("gp:\\gpmm\\MENU");
        auto r = run([&] {
            ASSERT_EQ(PlgInit(), 2);
            // Runs after PlgInit, because a plug-in spoiled earlier would not be listed and
            // launch() would stop at its search.
            c.setup(this);
            gphost::card::host_changed();
            // The ext is given outright: the 256-character path ends in a backslash, so its last
            // three characters are no extension.
            launch("GXEBOOT.PLG", c.file_path.c_str(), "GXE");
            EXPECT_TRUE(gphost::card::open_file_list().empty());
        });
        EXPECT_TRUE(r.returned);
        EXPECT_FALSE(created("gp:\\gpsys\\param.tmp"));
        EXPECT_FALSE(param_exists());
        EXPECT_TRUE(gphost::journal().execs.empty());
    }
}

// A failed create does not stop the start, but the file of an earlier start must be gone, or the
// plug-in would open the wrong picture or program.
TEST_F(PlgStart, ParameterFileThatCannotBeCreatedLeavesNoOlderOne) {
    put_plugins();
    put_card("gpsys/param.tmp", plgtest::param_file("BMP", "Old", "gp:\\OLD.BMP", {}, "gp:\\OLD"));
    h_.set_running_path("gp:\\gpmm\\MENU");
    auto r = run([&] {
        ASSERT_EQ(PlgInit(), 2);
        // Armed after PlgInit, so the first create from here on is the one for param.tmp.
        gphost::card::fail_nth(gphost::kCardCreate, 1);
        launch("GXEBOOT.PLG");
    });
    EXPECT_EQ(r.reason, EndReason::Executed) << "the start goes on";
    EXPECT_FALSE(param_exists()) << "the plug-in must not take another start's parameters";
}
