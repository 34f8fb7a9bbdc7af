// The start dispatcher: its order, each test tried after a failed start,
// and the application path of every start.
#include <gtest/gtest.h>

#include <cstring>

#include "binstart.h"
#include "writers.hpp"
#include "fxestart.h"
#include "gphost/program_image.hpp"
#include "gxbstart.h"
#include "gxfstart.h"
#include "launch.h"
#include "launch_fixture.hpp"

using launchtest::Console;
using Bytes = std::vector<std::uint8_t>;

namespace {

enum Format { Bin, Fxe, Gxb, Gxf };
const char *const kFormatName[] = {"BIN", "FXE", "GXB", "GXF"};

// A file of 524,288 bytes with the kernel's "ED" pairs, beginning with
// `front` (an FXE or GXF file, or anything).
Bytes marked_image(const Bytes &front) {
    Bytes f = launchtest::marked_file(launchtest::kFirmwareSize);
    std::memcpy(f.data(), front.data(), front.size());
    return f;
}

// What each format's start hands over for `file`.
Bytes handed_over(Format format, const Bytes &file, const launchtest::FxeFile *fxe, const launchtest::GxfFile *gxf) {
    switch (format) {
        case Bin: return launchtest::tail(file, launchtest::kKernelAt);
        case Fxe: return launchtest::tail(fxe->block(), 4);
        case Gxb: return file;
        case Gxf: return gxf->program;
    }
    return {};
}

}  // namespace

// Each start that fails hands the file to the next test: a file that
// several formats accept is started by each of them, in the order BIN,
// FXE, GXB/AXF, GXF.
TEST(LaunchFile, TriesEveryFormatThatAcceptsTheFileInOrder) {
    launchtest::FxeFile fxe;
    fxe.code = gphost::make_program_image("started");
    launchtest::GxfFile gxf;
    Bytes firmware = launchtest::make_firmware(gphost::make_program_image("started"));
    struct Case {
        const char *name;
        Bytes file;
        std::vector<Format> starts;
    } cases[] = {
        {"FW.BIN", firmware, {Bin}},
        {"X.GXB", fxe.bytes(), {Fxe, Gxb}},  // a .GXB file that begins "FXE "
        {"X.FXE", fxe.bytes(), {Fxe}},
        {"X.AXF", gxf.bytes(), {Gxb, Gxf}},
        {"X.GXF", gxf.bytes(), {Gxf}},
        {"X.GXB", marked_image(fxe.bytes()), {Bin, Fxe, Gxb}},
        {"X.AXF", marked_image(gxf.bytes()), {Bin, Gxb, Gxf}},
        {"X.DAT", marked_image(fxe.bytes()), {Bin, Fxe}},
        {"X.TXT", Bytes{'h', 'e', 'l', 'l', 'o'}, {}},
        {"X.BIN", fxe.bytes(), {Fxe}},  // too small for a .BIN image
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put(std::string("GPMM\\") + k.name, k.file);
        c.h.refuse_starts();
        auto r = c.run([&] { LaunchFile(path.c_str()); });
        ASSERT_TRUE(r.returned) << k.name;
        std::string order;
        for (Format f : k.starts) order += std::string(kFormatName[f]) + " ";
        ASSERT_EQ(c.execs().size(), k.starts.size()) << k.name << ": expected " << order;
        for (std::size_t i = 0; i < k.starts.size(); ++i) {
            const auto &e = c.execs()[i];
            EXPECT_EQ(e.image, handed_over(k.starts[i], k.file, &fxe, &gxf))
                << k.name << ": start " << i << " should be " << kFormatName[k.starts[i]];
            std::string app = path.substr(0, path.size() - 4);
            EXPECT_EQ(e.path, app);
            EXPECT_EQ(e.path_set, app);
            EXPECT_EQ(e.files_open, 0u) << k.name;
            EXPECT_EQ(e.blocks_live, 1u) << k.name << ": the blocks of refused starts were freed";
        }
        EXPECT_EQ(c.blocks_left, 0u) << k.name;
        EXPECT_EQ(c.files_left, 0u) << k.name;
    }
}

// The 67.8 MHz clock of a refused FXE start stays for the starts after it.
TEST(LaunchFile, ClockOfARefusedFxeStartStays) {
    launchtest::FxeFile fxe;
    Console c;
    std::string path = c.put("X.GXB", marked_image(fxe.bytes()));
    c.h.refuse_starts();
    c.run([&] { LaunchFile(path.c_str()); });
    ASSERT_EQ(c.execs().size(), 3u);
    EXPECT_EQ(c.execs()[0].clock.hz, 0) << "BIN: not changed";
    EXPECT_EQ(c.execs()[1].clock.hz, 67800000);
    EXPECT_EQ(c.execs()[2].clock.hz, 67800000) << "GXB after the FXE start";
    EXPECT_EQ(c.h.journal().clock_changes.size(), 1u);
}

// The first start that succeeds ends the dispatcher.
TEST(LaunchFile, StopsAtTheFirstStartThatSucceeds) {
    launchtest::FxeFile fxe;
    fxe.code = gphost::make_program_image("started");
    for (std::uint32_t refused : {0u, 1u, 2u}) {
        Console c;
        std::string path = c.put("X.GXB", marked_image(fxe.bytes()));
        c.h.refuse_starts(refused);
        auto r = c.run([&] { LaunchFile(path.c_str()); });
        EXPECT_FALSE(r.returned);
        ASSERT_EQ(c.execs().size(), refused + 1) << refused;
        EXPECT_TRUE(c.execs().back().accepted);
        EXPECT_STREQ(c.h.state().bios.running_path, "gp:\\X");
    }
}

// A firmware image that the bios refuses is still tested as FXE, GXB/AXF and
// GXF: after the BIN test and start, the FXE and GXF tests open it too.
TEST(LaunchFile, RefusedFirmwareImageIsTestedByTheOtherFormats) {
    Console c;
    std::string path = c.put("FW.BIN", launchtest::make_firmware(gphost::make_program_image("started")));
    c.h.refuse_starts();
    c.run([&] { LaunchFile(path.c_str()); });
    ASSERT_EQ(c.execs().size(), 1u);
    EXPECT_EQ(c.opens(), 4u) << "CheckBin, LaunchBin, CheckFxe, CheckGxf";
}

TEST(LaunchFile, NullOrEmptyPathTouchesNothing) {
    for (const char *path : {static_cast<const char *>(nullptr), ""}) {
        Console c;
        c.run([&] { LaunchFile(path); });
        EXPECT_EQ(c.opens(), 0u);
        EXPECT_TRUE(c.h.journal().files.empty());
        EXPECT_TRUE(c.execs().empty());
    }
}

// Application paths: the card path less its last four characters; paths
// shorter than four characters, or whose application path would not fit
// 255 characters, are not started and their files not opened.
TEST(ApplicationPath, OfEveryStart) {
    // gp:\ and 27 folders of 8 characters: 247 characters.
    std::string dirs;
    for (int i = 0; i < 27; ++i) dirs += "D" + std::to_string(1000000 + i) + "\\";
    std::string longest = dirs + "ABCDEFGH.GXB";  // card path of 259 characters
    ASSERT_EQ(longest.size() + 4, 259u);
    Console c;
    std::string path = c.put(longest, gphost::make_program_image("started"));
    c.h.refuse_starts();
    c.run([&] { LaunchGxb(path.c_str()); });
    ASSERT_EQ(c.execs().size(), 1u);
    EXPECT_EQ(c.execs()[0].path, path.substr(0, 255));
    ASSERT_EQ(c.h.journal().path_sets.size(), 1u);
    EXPECT_EQ(c.h.journal().path_sets[0].length, 255);

    std::string too_long = "gp:\\" + std::string(252, 'A') + ".GXB";  // 260 characters
    for (auto start : {LaunchBin, LaunchFxe, LaunchGxb, LaunchGxf}) {
        for (const std::string &bad : {std::string("GXB"), std::string(""), too_long}) {
            Console d;
            d.run([&] { start(bad.c_str()); });
            EXPECT_EQ(d.opens(), 0u) << bad.size() << " characters";
            EXPECT_TRUE(d.execs().empty());
            EXPECT_TRUE(d.h.journal().path_sets.empty());
        }
    }
}
