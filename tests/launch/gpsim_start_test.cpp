// Starts from the card in gpsim: the test program cardstart hands
// gp:\GPMM\START to the dispatcher, and the program it names runs.
#include <gtest/gtest.h>

#include <cstring>

#include "writers.hpp"
#include "gphost/program_image.hpp"
#include "testutil.hpp"

using testutil::TempDir;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string kGpsim = testutil::build_path("bin/gpsim");
const std::string kCardStart = testutil::build_path("images/cardstart.gxb");
// The two notes lie 100 bytes apart and note() reads at most 64, so reading at 1000 ends before
// 1064 and cannot run into the one at 1100.
constexpr int kNoteCardStart = 1000;
constexpr int kNoteStarted = 1100;

// Takes a first byte of 0xFF as "no note" and otherwise reads up to the first NUL, or 64 bytes if
// there is none. A note that begins with NUL also gives "", so the two cases look alike to the
// tests. The offset must lie inside the image, as it is not checked here.
std::string note(const Bytes &e2prom, int at) {
    const char *p = reinterpret_cast<const char *>(&e2prom[at]);
    return e2prom[at] == 0xFF ? "" : std::string(p, strnlen(p, 64));
}

// The length word of the first start in gpsim's trace (its execute line
// names it "length=0x..."); -1 when there is none.
long long traced_length_word(const std::string &out) {
    std::size_t line = out.find("execute path=");
    if (line == std::string::npos) return -1;
    std::size_t at = out.find("length=0x", line);
    if (at == std::string::npos || at > out.find('\n', line)) return -1;
    return std::stoll(out.substr(at + 9, 8), nullptr, 16);
}

}  // namespace

// Each start hands the bios a length word: the kernel length word of a
// firmware image, code length + key length of an FXE program, and the image
// length for the others.
TEST(GpsimStart, ProgramsOnTheCardStartTheProgramTheyName) {
    launchtest::FxeFile fxe;
    fxe.code = gphost::make_program_image("started", 400);
    fxe.key = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const Bytes image = gphost::make_program_image("started", 300);
    const Bytes firmware = launchtest::make_firmware(gphost::make_program_image("started", 700));
    launchtest::GxfFile gxf;
    gxf.program = image;
    struct Case {
        const char *file;
        Bytes bytes;
        const char *clock;
        std::uint32_t length_word;
    } cases[] = {
        // A firmware image file: its kernel (the program its marker names).
        {"START.BIN", firmware, "clock 0 Hz", 700},
        // A GXB made from one of our program images.
        {"START.GXB", image, "clock 0 Hz", 300},
        {"START.FXE", fxe.bytes(), "clock 67800000 Hz", 405},
        {"START.AXF", launchtest::make_axf(image), "clock 0 Hz", 300},
        {"START.GXF", gxf.bytes(), "clock 0 Hz", 300},
    };
    for (auto &k : cases) {
        TempDir t;
        std::filesystem::create_directories(t / "card" / "GPMM");
        testutil::write_file(t / "card" / "GPMM" / k.file, k.bytes);
        std::string e2 = (t / "e2prom").string();
        auto r = testutil::run(kGpsim, {"--program", kCardStart, "--card", (t / "card").string(), "--e2prom", e2,
                                        "--shots", (t / "shots").string(), "--trace"});
        ASSERT_EQ(r.status, 0) << k.file << "\n" << r.out << r.err;
        EXPECT_EQ(traced_length_word(r.out), k.length_word) << k.file << "\n" << r.out;
        EXPECT_NE(r.out.find("cardstart handed over to started (path \"gp:\\GPMM\\START\")"), std::string::npos)
            << k.file << "\n" << r.out;
        EXPECT_NE(r.out.find(k.clock), std::string::npos) << k.file << "\n" << r.out;
        Bytes e = testutil::read_file(e2);
        EXPECT_EQ(note(e, kNoteStarted), "gp:\\GPMM\\START") << "the path the bios kept for it";
        EXPECT_EQ(note(e, kNoteCardStart), "");
    }
}

TEST(GpsimStart, NothingStartsFromAnEmptyCardOrWhenStartsFail) {
    TempDir t;
    std::filesystem::create_directories(t / "card" / "GPMM");
    testutil::write_file(t / "card" / "GPMM" / "START.GXB", gphost::make_program_image("started"));
    std::string e2 = (t / "e2prom").string();
    auto r = testutil::run(kGpsim, {"--program", kCardStart, "--card", (t / "card").string(), "--e2prom", e2,
                                    "--fail-starts", "--trace", "--shots", (t / "shots").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("execute refused"), std::string::npos) << r.out;
    EXPECT_EQ(note(testutil::read_file(e2), kNoteCardStart), "nothing started");
    // This looks for the bare word in the whole output, so any new gpsim message containing "left"
    // would fail the test.
    EXPECT_EQ(r.out.find("left"), std::string::npos) << "no block or file left: " << r.out;

    std::filesystem::remove(t / "card" / "GPMM" / "START.GXB");
    // The first run left the same "nothing started" note in this file. Without removing it, the
    // second run could pass on the old text.
    std::filesystem::remove(e2);
    r = testutil::run(kGpsim, {"--program", kCardStart, "--card", (t / "card").string(), "--e2prom", e2,
                               "--shots", (t / "shots").string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(note(testutil::read_file(e2), kNoteCardStart), "nothing started");
    EXPECT_EQ(note(testutil::read_file(e2), kNoteStarted), "");
}
