// GXE programs: the test and the header reader.
#include <gtest/gtest.h>

#include <cstring>

#include "gxe.h"
#include "writers.hpp"
#include "launch_fixture.hpp"

using launchtest::Console;
using launchtest::GxeFile;
using Bytes = std::vector<std::uint8_t>;

// Besides the exact ".GXE" ending, the first four bytes must be 6C 00 00 00, the value 108 stored
// low byte first. A file of just those four bytes is accepted, three bytes are too few, and a 1 in
// the fourth byte is refused, so the whole word counts.
TEST(CheckGxe, NameAndFormatWord) {
    Bytes valid = GxeFile().bytes();
    Bytes other = valid;
    other[0] = 109;
    struct Case {
        const char *name;
        Bytes file;
        int expected;
    } cases[] = {
        {"GAME.GXE", valid, 0},
        {"GAME.gxe", valid, 1},
        {"GAME.Gxe", valid, 1},
        {"GAME.GXB", valid, 1},
        {"GAME.GXE", other, 1},
        {"GAME.GXE", Bytes{0x6C, 0, 0}, 1},
        {"GAME.GXE", Bytes{0x6C, 0, 0, 0}, 0},
        {"GAME.GXE", Bytes{0x6C, 0, 0, 1}, 1},
    };
    for (auto &k : cases) {
        Console c;
        std::string path = c.put(std::string("game\\") + k.name, k.file);
        int got = -1;
        c.run([&] { got = CheckGxe(path.c_str()); });
        EXPECT_EQ(got, k.expected) << k.name << " of " << k.file.size() << " bytes";
        EXPECT_EQ(c.files_left, 0u);
    }
    Console c;
    c.put("game\\GAME.gxe", valid);
    int by_case = -1, missing = -1;
    c.run([&] {
        by_case = CheckGxe("gp:\\game\\GAME.gxe");
        missing = CheckGxe("gp:\\game\\NONE.GXE");
    });
    EXPECT_EQ(by_case, 1);
    // The count covers both calls: the one open belongs to NONE.GXE, whose name passes and whose
    // file is then missing.
    EXPECT_EQ(c.opens(), 1u) << "a name that is not .GXE is not opened";
    EXPECT_EQ(missing, 1);
}

// Holds copies of the record's fields, so the tests can compare them after the record, its icon
// and the console are gone. The -1 in frames differs from a stored count of 0.
struct GxeResult {
    std::string title, text;
    int width = 0, height = 0, frames = -1;
    bool has_icon = false;
    Bytes icon;
};

// Runs GetGxeInfo on a console of its own, either with the caller's record or with null, where the
// function allocates one. The icon is a separate block that the caller frees in both cases; the
// record is freed only if it was allocated. The block count at the end fails if either is
// forgotten.
static GxeResult gxe_info(const Bytes &file, bool own_record = false) {
    Console c;
    std::string path = c.put("game\\X.GXE", file);
    GxeResult r;
    c.run([&] {
        GxeInfo mine;
        // Filling the record with 'x' makes a missing terminator or a field left unset show up in
        // the checks.
        std::memset(&mine, 'x', sizeof mine);
        GxeInfo *info = GetGxeInfo(path.c_str(), own_record ? &mine : nullptr);
        // A failed ASSERT leaves only this lambda, so gxe_info still returns, with the defaults in
        // the result.
        ASSERT_NE(info, nullptr);
        ASSERT_LT(strnlen(info->Title, sizeof info->Title), sizeof info->Title);
        ASSERT_LT(strnlen(info->Text, sizeof info->Text), sizeof info->Text);
        r.title = info->Title;
        r.text = info->Text;
        r.width = info->Width;
        r.height = info->Height;
        r.frames = info->FrameCount;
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

TEST(GetGxeInfo, TextsSizesAndCount) {
    GxeFile f;
    f.title = std::string(32, 'T') + std::string(32, 'u');  // no NUL in the first 32
    f.text = std::string(32, 'x');
    f.width = 0xFFFF;
    f.height = 0x8000;
    f.frame_count = 0;
    for (bool own : {true, false}) {
        GxeResult r = gxe_info(f.bytes(), own);
        EXPECT_EQ(r.title, std::string(32, 'T'));
        EXPECT_EQ(r.text, std::string(32, 'x'));
        EXPECT_EQ(r.width, -1);
        EXPECT_EQ(r.height, -32768);
        EXPECT_EQ(r.frames, 0);
        EXPECT_EQ(r.icon, f.icon) << "the icon data, whatever the count";
    }
    GxeFile g;
    g.title = std::string("Game\0junk", 9);
    g.text = "";
    GxeResult r = gxe_info(g.bytes());
    EXPECT_EQ(r.title, "Game");
    EXPECT_EQ(r.text, "");
}

// The icon comes as the file stores it: the L bytes of icon data, whatever
// the width, height and frame count say (the program list takes the
// frames out of it). A length of 0, or one the file does not hold, gives
// no icon.
TEST(GetGxeInfo, IconIsTheFilesIconData) {
    auto with = [](std::uint16_t w, std::uint16_t h, std::uint8_t n, std::size_t stored) {
        GxeFile f;
        f.width = w;
        f.height = h;
        f.frame_count = n;
        f.icon = launchtest::pattern(stored, 0x30);
        return f;
    };
    struct Case {
        const char *what;
        GxeFile file;
        bool icon;
    } cases[] = {
        {"32 x 32, one frame", with(32, 32, 1, 1024), true},
        {"32 x 32, three frames", with(32, 32, 3, 3072), true},
        {"10 x 10, two frames 1,024 bytes apart", with(10, 10, 2, 1024 + 100), true},
        {"48 x 48", with(48, 48, 1, 2304), true},
        {"frame count 0", with(32, 32, 0, 1024), true},
        {"width -1", with(0xFFFF, 32, 1, 1024), true},
        {"last frame beyond the icon data", with(32, 32, 3, 3071), true},
        {"icon length 0", with(32, 32, 1, 0), false},
        {"icon length beyond the file", [&] { GxeFile f = with(32, 32, 2, 1024); f.rest.clear(); f.icon_length = 1025; return f; }(), false},
    };
    for (auto &k : cases) {
        GxeResult r = gxe_info(k.file.bytes());
        EXPECT_EQ(r.has_icon, k.icon) << k.what;
        EXPECT_EQ(r.frames, k.file.frame_count) << k.what << ": the count as stored";
        if (k.icon) {
            EXPECT_EQ(r.icon, k.file.icon) << k.what;
        }
    }
}

TEST(GetGxeInfo, FileCutShortOrMissing) {
    Bytes whole = GxeFile().bytes();
    for (std::size_t size : {0u, 50u, 131u}) {
        GxeResult r = gxe_info(Bytes(whole.begin(), whole.begin() + size));
        EXPECT_EQ(r.title, "") << size;
        EXPECT_EQ(r.text, "") << size;
        EXPECT_EQ(r.frames, 0) << size;
        EXPECT_FALSE(r.has_icon) << size;
    }
    GxeResult r = gxe_info(Bytes(whole.begin(), whole.begin() + 132 + 1023));
    EXPECT_EQ(r.title, "Gxe title");
    EXPECT_FALSE(r.has_icon) << "the icon data is cut";
    Console c;
    c.run([&] {
        GxeInfo *info = GetGxeInfo("gp:\\game\\NONE.GXE", nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Title[0], 0);
        EXPECT_EQ(info->Icon, nullptr);
        gm_free(info);
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(GetGxeInfo("gp:\\game\\NONE.GXE", nullptr), nullptr);
    });
}
