// GXF programs: the magic test, the header reader and the start.
#include <gtest/gtest.h>

#include <cstring>

#include "gphost/program_image.hpp"
#include "writers.hpp"
#include "gxfstart.h"
#include "launch_fixture.hpp"

using launchtest::Console;
using launchtest::GxfFile;
using Bytes = std::vector<std::uint8_t>;

// Two spellings are accepted, all capitals and all small letters; mixed case is refused, and so is
// a file too short to hold the fourth character, the blank.
TEST(CheckGxf, MagicIsExactCase) {
    struct Case {
        const char *head;
        int expected;
    } cases[] = {{"GXF ", 0}, {"gxf ", 0}, {"Gxf ", 1}, {"GXf ", 1}, {"GXF", 1}, {"FXE ", 1}, {"", 1}};
    for (auto &k : cases) {
        Console c;
        Bytes file(k.head, k.head + std::strlen(k.head));
        // Four-character heads get a fifth byte, while "GXF" and "" stay short to test files that
        // end inside the magic.
        if (file.size() == 4) file.push_back(0);
        std::string path = c.put("ANY.FXE", file);  // the name is not looked at
        int got = -1;
        c.run([&] { got = CheckGxf(path.c_str()); });
        EXPECT_EQ(got, k.expected) << k.head;
        EXPECT_EQ(c.files_left, 0u);
    }
}

// Width and height are unsigned 32-bit values here, so that a size such as 0x80000000 can be
// compared exactly as the file has it.
struct GxfResult {
    std::string title;
    std::uint32_t width = 0, height = 0;
    int colour = -1;
    bool has_icon = false;
    Bytes icon;
};

// Runs GetGxfInfo on its own console and copies the fields out before anything is freed. The
// caller owns the icon in both modes, and the record only when null was passed and the function
// allocated it.
static GxfResult gxf_info(const Bytes &file, bool own_record = false) {
    Console c;
    std::string path = c.put("X.GXF", file);
    GxfResult r;
    c.run([&] {
        GxfInfo mine;
        std::memset(&mine, 'x', sizeof mine);
        GxfInfo *info = GetGxfInfo(path.c_str(), own_record ? &mine : nullptr);
        ASSERT_NE(info, nullptr);
        ASSERT_LT(strnlen(info->Title, sizeof info->Title), sizeof info->Title) << "NUL-terminated";
        r.title = info->Title;
        r.width = info->Width;
        r.height = info->Height;
        r.colour = info->TransparentColour;
        r.has_icon = info->Icon != nullptr;
        if (info->Icon) {
            r.icon.assign(info->Icon, info->Icon + info->IconSize);
        } else {
            EXPECT_EQ(info->IconSize, 0u);
        }
        gm_free(info->Icon);
        if (!own_record) gm_free(info);
    });
    EXPECT_EQ(c.blocks_left, 0u);
    EXPECT_EQ(c.files_left, 0u);
    return r;
}

// The record keeps at most 32 characters, fewer if a NUL comes first. The file's full title length
// must still be skipped: the checks of width 4 and colour 7 would read title text instead if the
// reader stopped after the part it keeps.
TEST(GetGxfInfo, Titles) {
    std::string forty = "0123456789012345678901234567890123456789";
    std::string long_title(3000, 'T');
    long_title.replace(0, 5, "Start");
    struct Case {
        std::string title;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"Short", "Short"},
        {forty, forty.substr(0, 32)},
        {std::string("Hello\0abc", 9), "Hello"},
        {std::string(32, 'q'), std::string(32, 'q')},
        {long_title, long_title.substr(0, 32)},  // beyond 1,024 bytes: passed over
    };
    for (auto &k : cases) {
        GxfFile f;
        f.title = k.title;
        // The caller's record is used because it is prefilled with 'x': a title of exactly 32
        // characters ends properly only if the reader writes the NUL itself.
        GxfResult r = gxf_info(f.bytes(), true);
        EXPECT_EQ(r.title, k.expected);
        EXPECT_EQ(r.width, 4u) << "the fields behind the title are found";
        EXPECT_EQ(r.colour, 7);
    }
}

// The icon comes as the file stores it: its L bytes, whatever the width
// and height say (the program list makes its own copy to draw). An icon
// length of 0, or one the file does not hold, gives no icon.
TEST(GetGxfInfo, IconIsTheFilesIconBytes) {
    auto with = [](std::uint32_t w, std::uint32_t h, std::size_t stored) {
        GxfFile f;
        f.width = w;
        f.height = h;
        f.icon = launchtest::pattern(stored, 0x40);
        return f;
    };
    struct Case {
        const char *what;
        GxfFile file;
        bool icon;
    } cases[] = {
        {"4 x 2", with(4, 2, 8), true},
        {"10 x 10: 100 bytes, unpadded", with(10, 10, 100), true},
        {"48 x 48: wider and taller than a grid cell", with(48, 48, 2304), true},
        {"1 x 1, longer icon data", with(1, 1, 50), true},
        {"icon data shorter than W x H", with(4, 2, 7), true},
        {"width 0", with(0, 2, 8), true},
        {"huge width", with(0x80000000u, 2, 8), true},
        {"icon length 0", with(4, 2, 0), false},
        {"icon length beyond the file",
         [&] { GxfFile f = with(4, 2, 8); f.icon_length = 0xFFFFFFF0u; return f; }(), false},
        {"icon length one beyond the file", [&] {
             GxfFile f = with(4, 2, 8);
             f.second.clear();
             f.program.clear();
             f.icon_length = 8 + 4 + 4 + 1;  // the two length words behind it are 8 bytes
             return f;
         }(), false},
    };
    for (auto &k : cases) {
        GxfResult r = gxf_info(k.file.bytes());
        EXPECT_EQ(r.has_icon, k.icon) << k.what;
        EXPECT_EQ(r.width, k.file.width) << k.what << ": the file's width";
        EXPECT_EQ(r.height, k.file.height) << k.what;
        if (k.icon) {
            EXPECT_EQ(r.icon, k.file.icon) << k.what;
        }
    }
    GxfFile f = with(3, 2, 6);
    f.colour = 42;
    EXPECT_EQ(gxf_info(f.bytes()).colour, 42) << "the file's own transparent colour";
}

TEST(GetGxfInfo, FileCutShortOrMissing) {
    GxfFile f;
    Bytes whole = f.bytes();
    // The title begins at byte 12. Behind it come 16 bytes of fields and then the icon, 8 pixels
    // for the default 4 x 2, which gives the cut points below.
    std::size_t title_end = 12 + f.title.size();
    // Each part counts only when it is complete. One byte short of the title's end gives no title
    // at all, 12 bytes further the width is known, and the icon appears only with its eighth
    // pixel.
    struct Case {
        std::size_t size;
        std::string title;
        std::uint32_t width;
        bool icon;
    } cases[] = {
        {10, "", 0, false},
        {title_end - 1, "", 0, false},
        {title_end, f.title, 0, false},
        {title_end + 12, f.title, 4, false},
        {title_end + 16 + 7, f.title, 4, false},
        {title_end + 16 + 8, f.title, 4, true},
    };
    for (auto &k : cases) {
        GxfResult r = gxf_info(Bytes(whole.begin(), whole.begin() + k.size));
        EXPECT_EQ(r.title, k.title) << k.size;
        EXPECT_EQ(r.width, k.width) << k.size;
        EXPECT_EQ(r.has_icon, k.icon) << k.size;
    }
    Console c;
    c.run([&] {
        GxfInfo *info = GetGxfInfo("gp:\\MISSING.GXF", nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Title[0], 0);
        EXPECT_EQ(info->Icon, nullptr);
        gm_free(info);
        // Only the failed allocation of the record gives null; the missing file alone gave an
        // empty record that the caller had to free.
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(GetGxfInfo("gp:\\MISSING.GXF", nullptr), nullptr);
    });
}

TEST(LaunchGxf, StartsTheImageBehindTheHeader) {
    GxfFile plain;
    plain.second.clear();
    GxfFile beyond_limits;  // title, icon and second block beyond any fixed buffer
    beyond_limits.title = std::string(300, 't');
    beyond_limits.icon = launchtest::pattern(2500, 1);
    beyond_limits.second = launchtest::pattern(3000, 2);
    GxfFile lower;
    lower.magic = "gxf ";
    lower.program = gphost::make_program_image("started");
    for (const GxfFile *f : {&plain, &beyond_limits, &lower}) {
        Console c;
        std::string path = c.put("GAMES\\G.GXF", f->bytes());
        c.h.refuse_starts();
        c.run([&] { LaunchGxf(path.c_str()); });
        ASSERT_EQ(c.execs().size(), 1u);
        const auto &e = c.execs()[0];
        EXPECT_EQ(e.image, f->program);
        EXPECT_EQ(e.length_word, f->program.size()) << "the image length";
        EXPECT_EQ(e.image, launchtest::tail(f->bytes(), f->program_at()));
        EXPECT_EQ(e.path, "gp:\\GAMES\\G");
        EXPECT_EQ(e.path_set, "gp:\\GAMES\\G");
        EXPECT_TRUE(c.h.journal().clock_changes.empty());
        EXPECT_EQ(e.files_open, 0u);
        EXPECT_EQ(e.blocks_live, 1u);
        EXPECT_EQ(c.blocks_left, 0u);
    }
}

TEST(LaunchGxf, NotStarted) {
    GxfFile f;
    // Takes a copy of the valid file, bends one field and writes it out, so each case has a single
    // fault and f itself stays valid.
    auto bent = [&](auto change) {
        GxfFile g = f;
        change(g);
        return g.bytes();
    };
    // The program is the last part of the file, so losing one byte leaves it one short of its
    // stated length.
    Bytes cut = f.bytes();
    cut.pop_back();
    // The lengths have to be checked without trusting 32-bit sums: 0xFFFFFFFD + 4 is 1, which
    // would pass as a tiny block, and an icon length of 0xFFFFFFF0 would move the offsets behind
    // it backwards into the file.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"magic Gxf", bent([](GxfFile &g) { g.magic = "Gxf "; })},
        {"P + 4 wraps 32 bits", bent([](GxfFile &g) { g.program_length = 0xFFFFFFFDu; })},
        {"P one more than the file holds", bent([](GxfFile &g) { g.program_length = 17; })},
        {"title length beyond the file", bent([](GxfFile &g) { g.title_length = 0x7FFFFFF0; })},
        {"offsets wrap 32 bits", bent([](GxfFile &g) { g.icon_length = 0xFFFFFFF0u; })},
        {"second block beyond the file", bent([](GxfFile &g) { g.second_length = 0x10000; })},
        {"file cut short", cut},
        {"file cut in the header", Bytes{'G', 'X', 'F', ' ', 0, 0, 0, 0, 9}},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put("N.GXF", k.file);
        // This console does not refuse starts, so an empty list of starts shows that LaunchGxf
        // itself turned the file down.
        c.run([&] { LaunchGxf(path.c_str()); });
        EXPECT_TRUE(c.execs().empty()) << k.what;
        EXPECT_TRUE(c.h.journal().path_sets.empty()) << k.what;
        EXPECT_EQ(c.blocks_left, 0u) << k.what;
        EXPECT_EQ(c.files_left, 0u) << k.what;
    }
}
