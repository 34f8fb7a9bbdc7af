// BIN programs: the firmware image test, the title and the start of the
// kernel; and the file-name title that GXB and AXF files share.
#include <gtest/gtest.h>

#include <cstring>

#include "binstart.h"
#include "writers.hpp"
#include "gphost/program_image.hpp"
#include "gxbstart.h"
#include "launch_fixture.hpp"

using launchtest::Console;
using Bytes = std::vector<std::uint8_t>;

// Reads four bytes as a little-endian word, whatever the host's byte order. The last byte is
// widened before the shift, because an int cannot hold a byte of 0x80 or more moved up by 24 bits.
// There is no bounds check: at + 3 must lie inside b.
static std::uint32_t word_at(const Bytes &b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(ProgramHeader, LayoutIsThe92ByteHeader) {
    EXPECT_EQ(sizeof(ProgramHeader), static_cast<std::size_t>(PROGRAM_HEADER_SIZE));
    EXPECT_EQ(offsetof(ProgramHeader, Marks), 0x1Cu);
    EXPECT_EQ(offsetof(ProgramHeader, Pattern), 0x24u);
    Bytes image = gphost::make_program_image("started");
    ProgramHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    EXPECT_EQ(h.Branch, PROGRAM_HEADER_BRANCH);
    EXPECT_EQ(h.LoadAddress, PROGRAM_LOAD_ADDRESS);
    EXPECT_EQ(h.Marks[0], PROGRAM_HEADER_MARK);
    EXPECT_EQ(h.Marks[1], PROGRAM_HEADER_MARK);
    // Marks[0] fills 0x1C to 0x1F, so these two letters are its last two bytes as they stand in
    // the file, checked apart from the constant.
    EXPECT_EQ(std::memcmp(&image[0x1E], "ED", 2), 0);
}

// The smallest size that passes follows from the layout: the kernel's length word is at 0x8000,
// its header at 0x8004 and the header's two marks at 0x8020 to 0x8027, so a file needs 0x8028 =
// 32808 bytes. 32807 cuts the last byte, 32804 the whole second mark. The exact size is asked for
// only under the name FW.BIN in capitals; fw.bin passes with 40000 bytes.
TEST(CheckBin, NameSizeAndMarks) {
    using launchtest::marked_file;
    const std::size_t full = launchtest::kFirmwareSize;
    struct Case {
        const char *name;
        Bytes file;
        int expected;
    } cases[] = {
        {"FW.BIN", launchtest::make_firmware(gphost::make_program_image("started")), 0},
        {"FW.BIN", marked_file(full), 0},
        {"FW.BIN", marked_file(full - 1), 1},
        {"FW.BIN", marked_file(full + 1), 1},
        {"FW.BIN", marked_file(full, true, false), 1},
        {"FW.BIN", marked_file(full, false, true), 1},
        {"FW.BIN", Bytes(full, 0), 1},
        // Other names are judged by the marks alone, whatever their size.
        {"fw.bin", marked_file(40000), 0},
        {"X.DAT", marked_file(32808), 0},
        {"X.GXB", marked_file(full + 100), 0},
        {"X.DAT", marked_file(32807), 1},  // the second pair is cut
        {"X.DAT", marked_file(32804), 1},
        {"X.DAT", marked_file(32808, true, false), 1},
        {"X.DAT", marked_file(100), 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put(k.name, k.file);
        // Neither of the expected results, so a call that never set it cannot pass for one.
        int got = -1;
        c.run([&] { got = CheckBin(path.c_str()); });
        EXPECT_EQ(got, k.expected) << k.name << " of " << k.file.size() << " bytes";
        EXPECT_EQ(c.files_left, 0u);
    }
    // One name under the size rule and one outside it: a missing file gives 1 either way.
    for (const char *missing : {"gp:\\FW.BIN", "gp:\\X.DAT"}) {
        Console c;
        int got = -1;
        c.run([&] { got = CheckBin(missing); });
        EXPECT_EQ(got, 1) << missing;
    }
}

// GetBinInfo and GetGxbInfo give the same title: the file name.
TEST(FileNameTitle, GetBinInfoAndGetGxbInfo) {
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"gp:\\game\\ABCDEFGH.GXB", "ABCDEFGH.GXB"},
        {"gp:\\FW.BIN", "FW.BIN"},
        {"gp:\\a\\b\\LONGERTHANTWELVE.BIN", "LONGERTHANTW"},
        {"NOBACKSLASH", "NOBACKSLASH"},
        {"gp:\\dir\\", ""},
    };
    for (auto info : {GetBinInfo, GetGxbInfo}) {
        for (auto &k : cases) {
            Console c;
            c.run([&] {
                // Twelve characters and the NUL, so LONGERTHANTWELVE.BIN has to be cut to
                // LONGERTHANTW. The fill with 'x' shows any byte the call leaves unwritten; the
                // loop below wants zeros from the end of the name to the end of the buffer.
                char mine[13];
                std::memset(mine, 'x', sizeof mine);
                EXPECT_EQ(info(k.path, mine), mine);
                EXPECT_STREQ(mine, k.name) << k.path;
                for (std::size_t i = std::strlen(mine); i < sizeof mine; ++i) EXPECT_EQ(mine[i], 0) << "cleared";
                // Without a buffer the title comes in a new block, which the caller has to free.
                char *made = info(k.path, nullptr);
                ASSERT_NE(made, nullptr);
                EXPECT_STREQ(made, k.name);
                gm_free(made);
                // Armed only now, after the block above is freed, so that the failure hits the
                // allocation of the next title.
                gphost::heap::fail_allocation(1);
                EXPECT_EQ(info(k.path, nullptr), nullptr);
            });
            EXPECT_EQ(c.blocks_left, 0u);
        }
    }
}

TEST(LaunchBin, HandsOverTheImageFromItsKernelLengthWord) {
    Bytes fw = launchtest::make_firmware(gphost::make_program_image("started", 5000));
    Console c;
    std::string path = c.put("X.BIN", fw);
    // A refused start comes back to LaunchBin, so the run can go on to show that the block is
    // freed and the file closed.
    c.h.refuse_starts();
    c.run([&] { LaunchBin(path.c_str()); });
    ASSERT_EQ(c.execs().size(), 1u);
    const auto &e = c.execs()[0];
    EXPECT_EQ(e.path, "gp:\\X");
    EXPECT_EQ(e.path_set, "gp:\\X");
    // The length word is the program's length, not the size of the block: it says 5000 while the
    // image runs on to the end of the file.
    EXPECT_EQ(e.length_word, 5000u) << "the kernel length word";
    EXPECT_EQ(e.image, launchtest::tail(fw, launchtest::kKernelAt)) << "everything behind the word, to the end";
    EXPECT_EQ(e.program, "started");
    EXPECT_EQ(e.clock.hz, 0) << "the clock is not changed";
    EXPECT_TRUE(c.h.journal().clock_changes.empty());
    // At the moment of the start the file is already closed, and the one live block is the image
    // itself.
    EXPECT_EQ(e.files_open, 0u);
    EXPECT_EQ(e.blocks_live, 1u);
    EXPECT_EQ(c.blocks_left, 0u);
    EXPECT_EQ(c.files_left, 0u);
}

// A file that passes the test under another name but is shorter than an
// image is started with what it holds, and erased flash (0xFF) for the
// rest of the block.
TEST(LaunchBin, FileShorterThanAnImageStartsWithErasedFlashBehindIt) {
    Bytes fw = launchtest::make_firmware(gphost::make_program_image("started", 3000));
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"a firmware image cut to 40,000 bytes", Bytes(fw.begin(), fw.begin() + 40000)},
        {"one byte short of an image", Bytes(fw.begin(), fw.end() - 1)},
        {"just the two marks", launchtest::marked_file(32808)},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("fw.bin", k.file);
        c.h.refuse_starts();
        c.run([&] { LaunchBin(path.c_str()); });
        ASSERT_EQ(c.execs().size(), 1u) << k.what;
        const auto &e = c.execs()[0];
        Bytes want = launchtest::tail(k.file, launchtest::kKernelAt);
        // The block spans the 0x78000 bytes from the length word to the end of an image, less the
        // word's own 4: 491516 bytes. The file of 40,000 bytes fills 40000 - 32772 = 7228 of them
        // and 0xFF the other 484288; the file with just the marks fills 36.
        want.resize(0x78000 - 4, 0xFF);
        EXPECT_EQ(e.image, want) << k.what;
        EXPECT_EQ(e.length_word, word_at(k.file, 0x8000)) << k.what << ": the file's kernel length word";
        EXPECT_EQ(e.path, "gp:\\fw") << k.what;
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        EXPECT_EQ(c.files_left, 0u) << k.what;
    }
    // Checks the fixture itself: the word compared above is the program's length, so the
    // comparison is not one of two blank fields.
    EXPECT_EQ(word_at(fw, 0x8000), 3000u);
}

// A file too short for the kernel's marks, and reads that fail, start
// nothing.
TEST(LaunchBin, NotStarted) {
    struct Case {
        const char *what;
        Bytes file;
        // Which read or allocation is to fail, counted from 1; 0 leaves that fault unarmed.
        unsigned fail_read, fail_allocation;
    } cases[] = {
        {"too short for the second mark", launchtest::marked_file(32807), 0, 0},
        {"shorter than the kernel length word", launchtest::marked_file(100), 0, 0},
        {"read fails", launchtest::marked_file(launchtest::kFirmwareSize), 1, 0},
        {"read of a short file fails", launchtest::marked_file(40000), 1, 0},
        {"no memory", launchtest::marked_file(launchtest::kFirmwareSize), 0, 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("fw.bin", k.file);
        c.run([&] {
            // The faults are armed when the file is already on the card, right before the call
            // under test, so that they strike its reads and allocations and not the setup.
            if (k.fail_read) gphost::card::fail_nth(gphost::kCardRead, k.fail_read);
            if (k.fail_allocation) gphost::heap::fail_allocation(k.fail_allocation);
            LaunchBin(path.c_str());
        });
        EXPECT_TRUE(c.execs().empty()) << k.what;
        // Setting the path has to wait until the image is loaded, or a failed start would leave a
        // trace of itself.
        EXPECT_TRUE(c.h.journal().path_sets.empty()) << k.what;
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        EXPECT_EQ(c.files_left, 0u) << k.what;
    }
}
