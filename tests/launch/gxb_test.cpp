// GXB and AXF programs: the name test and the starts of a card file and of
// an image in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "writers.hpp"
#include "gphost/program_image.hpp"
#include "gxbstart.h"
#include "launch_fixture.hpp"

using launchtest::Console;
using Bytes = std::vector<std::uint8_t>;

// The result 0 means accepted and 1 means refused. Just the last four characters decide: ".GXB"
// alone is enough, "GXB" is too short, and a trailing blank makes the ending "GXB ", which is
// refused. A file that does not exist is accepted too, because the card is not touched.
TEST(CheckGxb, NameOnlyExactCase) {
    struct Case {
        const char *path;
        int expected;
    } cases[] = {
        {"gp:\\game\\X.GXB", 0}, {"gp:\\game\\X.AXF", 0}, {"gp:\\MISSING.AXF", 0}, {".GXB", 0},
        {"gp:\\game\\X.gxb", 1}, {"gp:\\game\\X.Axf", 1}, {"gp:\\game\\X.GXF", 1}, {"gp:\\X.GXB ", 1},
        {"GXB", 1},              {"", 1},
    };
    for (auto &k : cases) {
        Console c;
        // Neither expected value is -1, so a call that never ran cannot pass.
        int got = -1;
        c.run([&] { got = CheckGxb(k.path); });
        EXPECT_EQ(got, k.expected) << k.path;
        EXPECT_EQ(c.opens(), 0u) << "the file is not opened";
    }
}

TEST(LaunchGxb, ImageByContentNotName) {
    Bytes program = gphost::make_program_image("started", 256);
    Bytes axf = launchtest::make_axf(program);
    Bytes real_axf = testutil::read_file(LAUNCH_TINY_AXF);
    ASSERT_GT(real_axf.size(), 52u);
    ASSERT_EQ(std::memcmp(real_axf.data(), "\x7F" "ELF", 4), 0);
    struct Case {
        const char *name;
        Bytes file;
        std::size_t from;
    } cases[] = {
        {"PROG.GXB", program, 0},
        {"PROG.AXF", axf, 52},
        {"TINY.AXF", real_axf, 52},
        {"ELF.GXB", axf, 52},
        {"PLAIN.AXF", program, 0},
        {"EMPTY.AXF", launchtest::elf_header(), 52},
        {"TWO.GXB", Bytes{1, 2}, 0},
        {"NONE.GXB", Bytes{}, 0},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put(std::string("game\\") + k.name, k.file);
        c.h.refuse_starts();
        c.run([&] { LaunchGxb(path.c_str()); });
        ASSERT_EQ(c.execs().size(), 1u) << k.name;
        const auto &e = c.execs()[0];
        EXPECT_EQ(e.image, launchtest::tail(k.file, k.from)) << k.name;
        EXPECT_EQ(e.length_word, e.image.size()) << k.name << ": the image length";
        std::string app = path.substr(0, path.size() - 4);
        EXPECT_EQ(e.path, app);
        EXPECT_EQ(e.path_set, app);
        EXPECT_TRUE(c.h.journal().clock_changes.empty()) << "the clock is not changed";
        EXPECT_EQ(e.files_open, 0u);
        EXPECT_EQ(e.blocks_live, 1u);
        EXPECT_EQ(c.blocks_left, 0u);
        EXPECT_EQ(c.files_left, 0u);
    }
}

TEST(LaunchGxb, AcceptedStartRunsTheProgram) {
    Console c;
    std::string path = c.put("game\\PROG.AXF", launchtest::make_axf(gphost::make_program_image("started")));
    auto r = c.run([&] { LaunchGxb(path.c_str()); });
    EXPECT_EQ(r.reason, gphost::EndReason::Executed);
    ASSERT_EQ(c.execs().size(), 1u);
    // The program name can be found only if the 52 header bytes were left out of the image handed
    // over.
    EXPECT_EQ(c.execs()[0].program, "started");
    EXPECT_STREQ(c.h.state().bios.running_path, "gp:\\game\\PROG");
}

TEST(LaunchGxb, NotStarted) {
    // Worked sizes for the cut headers: 48 - 52 is 0xFFFFFFFC in 32 bits, and adding 4 gives 0; 51
    // - 52 is 0xFFFFFFFF, and adding 4 gives 3. Such a small sum would pass for a valid block
    // size, so the length has to be refused before it is used. With 47 bytes the sum is 0xFFFFFFFF
    // and does not wrap.
    Bytes elf = launchtest::elf_header();
    struct Case {
        const char *what;
        Bytes file;
        unsigned fail_read, fail_allocation;
    } cases[] = {
        // 48 to 51 bytes are the sizes whose image length + 4 wraps to a
        // few bytes in 32-bit arithmetic.
        {"ELF of 4 bytes", Bytes(elf.begin(), elf.begin() + 4), 0, 0},
        {"ELF of 47 bytes", Bytes(elf.begin(), elf.begin() + 47), 0, 0},
        {"ELF of 48 bytes", Bytes(elf.begin(), elf.begin() + 48), 0, 0},
        {"ELF of 51 bytes", Bytes(elf.begin(), elf.begin() + 51), 0, 0},
        {"read of the image fails", gphost::make_program_image("started"), 2, 0},
        {"no memory", gphost::make_program_image("started"), 0, 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("N.AXF", k.file);
        c.run([&] {
            // The faults are set after the file has been put on the card, directly before the
            // launch, so that they count the launcher's own calls. A value of 0 sets no fault, and
            // 2 lets the first read succeed.
            if (k.fail_read) gphost::card::fail_nth(gphost::kCardRead, k.fail_read);
            if (k.fail_allocation) gphost::heap::fail_allocation(k.fail_allocation);
            LaunchGxb(path.c_str());
        });
        EXPECT_TRUE(c.execs().empty()) << k.what;
        // A launch that fails while loading must not have changed the application path either.
        EXPECT_TRUE(c.h.journal().path_sets.empty()) << k.what;
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        EXPECT_EQ(c.files_left, 0u) << k.what;
    }
}

// The image in memory: the path is passed through but not set, the image
// is left as it was, and nothing past its size is read (the images live in
// blocks of exactly their size, which the sanitizers watch).
TEST(LaunchGxbInt, StartsAnImageInMemory) {
    Bytes program = gphost::make_program_image("started");
    Bytes axf = launchtest::make_axf(program);
    Bytes elf = launchtest::elf_header();
    struct Case {
        const char *what;
        Bytes image;
        const char *path;
        bool started;
        std::size_t from;
    } cases[] = {
        {"GXB image", program, "gp:\\game\\PROG", true, 0},
        {"AXF file", axf, "gp:\\game\\PROG", true, 52},
        {"AXF file, null path", axf, nullptr, true, 52},
        {"ELF header alone", elf, nullptr, true, 52},
        {"3 bytes", Bytes{0x7F, 'E', 'L'}, nullptr, true, 0},
        {"empty", Bytes{}, nullptr, true, 0},
        {"ELF of 51 bytes", Bytes(elf.begin(), elf.begin() + 51), nullptr, false, 0},
        {"ELF of 4 bytes", Bytes(elf.begin(), elf.begin() + 4), nullptr, false, 0},
    };
    for (auto &k : cases) {
        Console c;
        c.h.refuse_starts();
        c.run([&] {
            std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[k.image.size() ? k.image.size() : 1]);
            std::copy(k.image.begin(), k.image.end(), image.get());
            LaunchGxbInt(image.get(), static_cast<u32>(k.image.size()), k.path);
            EXPECT_TRUE(std::equal(k.image.begin(), k.image.end(), image.get())) << k.what << ": unchanged";
        });
        EXPECT_TRUE(c.h.journal().path_sets.empty()) << k.what << ": the path is not set";
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        ASSERT_EQ(c.execs().size(), k.started ? 1u : 0u) << k.what;
        if (!k.started) continue;
        const auto &e = c.execs()[0];
        EXPECT_EQ(e.path_null, k.path == nullptr) << k.what;
        if (k.path) {
            EXPECT_EQ(e.path, k.path);
        }
        EXPECT_EQ(e.image, launchtest::tail(k.image, k.from)) << k.what;
        EXPECT_EQ(e.length_word, e.image.size()) << k.what << ": the image length";
    }
    Console c;
    c.run([&] {
        gphost::heap::fail_allocation(1);
        LaunchGxbInt(program.data(), static_cast<u32>(program.size()), nullptr);
    });
    EXPECT_TRUE(c.execs().empty()) << "no memory";
}
