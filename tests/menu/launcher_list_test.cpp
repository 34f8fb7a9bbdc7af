// The program list: which files of the three search directories become
// entries, of which type, with which title, texts and icon; the order with
// and without sorting; the count; the scanning message; and lists that
// lose entries or icons on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gphost/heap.hpp"
#include "gxfstart.h"
#include "langue.h"
#include "launcher_card.hpp"

using namespace launchertest;

namespace {

class ProgramList : public LauncherCard {
protected:
    void PutEveryFormat();
};

// One file of every kind in the three directories. The root's first two
// entries (A.BIN, B.GXB) are programs like the others.
void ProgramList::PutEveryFormat() {
    progfiles::FxeFile animated = fxe("Draw", "Ann Author");
    animated.frames = {progfiles::pattern(1024, 1), progfiles::pattern(1024, 2), progfiles::pattern(1024, 3)};
    progfiles::FxeFile still = fxe("Still life");
    progfiles::GxfFile g = gxf("Gxf game");  // 4 x 2 icon, transparent colour 7
    progfiles::GxeFile e = gxe_program("Gxe game");
    e.frame_count = 2;
    e.icon = progfiles::pattern(2048, 0x30);
    put("A.BIN", firmware_file());
    put("B.GXB", gxb_file());
    put("C.AXF", axf_file());
    put("D.FXE", animated.bytes());
    put("README.TXT", {'h', 'i'});
    put("SHORT.BIN", progfiles::marked_file(40000));  // a .BIN that is no firmware image
    put("X.GXB", fxe_file("Fxe inside"));           // GXB by name before FXE by content
    put("gpmm\\E.GXF", g.bytes());
    put("gpmm\\NOTES", {1, 2, 3});
    put("gpmm\\SUB\\DEEP.FXE", fxe_file("Too deep"));  // not a search directory
    put("game\\F.GXE", e.bytes());
    put("game\\G.FXE", still.bytes());
    put("game\\SAVE.DAT", Bytes(2000, 0x11));
    put("other\\H.FXE", fxe_file("Elsewhere"));
}

struct Expected {
    std::uint32_t type;
    const char *directory;
    const char *name;
    const char *title;
    const char *author;
    int frames;
    std::uint32_t width, height;
    int transparent;
    Listed::Icon icon;
};

TEST_F(ProgramList, RecognisesEveryFormatInEachSearchDirectory) {
    PutEveryFormat();
    put_starter();
    opts[OPT_SORT] = 0;
    std::vector<Listed> got;
    run([&] {
        GetExeList(0);
        got = listed();
    }, true);
    const Expected want[] = {
        {EXE_TYPE_BIN, "gp:\\", "A.BIN", "A.BIN", "", 1, 32, 32, 239, Listed::Firmware},
        {EXE_TYPE_GXB, "gp:\\", "B.GXB", "B.GXB", "", 1, 32, 32, 239, Listed::Default},
        {EXE_TYPE_GXB, "gp:\\", "C.AXF", "C.AXF", "", 1, 32, 32, 239, Listed::Default},
        {EXE_TYPE_FXE, "gp:\\", "D.FXE", "Draw", "Ann Author", 3, 32, 32, 239, Listed::Own},
        {EXE_TYPE_GXB, "gp:\\", "X.GXB", "X.GXB", "", 1, 32, 32, 239, Listed::Default},
        {EXE_TYPE_GXF, "gp:\\gpmm\\", "E.GXF", "Gxf game", "", 1, 4, 2, 7, Listed::Own},
        {EXE_TYPE_GXE, "gp:\\game\\", "F.GXE", "Gxe game", "", 2, 32, 32, 239, Listed::Own},
        {EXE_TYPE_FXE, "gp:\\game\\", "G.FXE", "Still life", "", 1, 32, 32, 239, Listed::Own},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Listed &l = got[i];
        const Expected &w = want[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(l.type, w.type);
        EXPECT_EQ(l.directory, w.directory);
        EXPECT_EQ(l.file_name, w.name);
        EXPECT_EQ(l.title, w.title);
        EXPECT_EQ(l.author, w.author);
        EXPECT_EQ(l.frames, w.frames);
        EXPECT_EQ(l.width, w.width);
        EXPECT_EQ(l.height, w.height);
        EXPECT_EQ(l.transparent, w.transparent);
        EXPECT_EQ(l.icon, w.icon);
        EXPECT_EQ(l.owned, w.icon == Listed::Own);
    }
    // The icons of their own are the files' pictures, laid out for the blits.
    Bytes frames;
    for (int f = 1; f <= 3; ++f) progfiles::append(frames, progfiles::pattern(1024, static_cast<std::uint8_t>(f)));
    EXPECT_EQ(got[3].icon_bytes, frames);
    EXPECT_EQ(got[3].reserved, "r1");
    progfiles::GxfFile g = gxf("");
    EXPECT_EQ(got[5].icon_bytes, progfiles::padded_icon(g.icon.data(), 4, 2));
    EXPECT_EQ(got[6].icon_bytes, progfiles::pattern(2048, 0x30));
    EXPECT_EQ(got[7].icon_bytes, fxe("").icon);
}

TEST_F(ProgramList, CountsAsItLists) {
    PutEveryFormat();
    put_starter();
    u32 all = 0, flagged = 0;
    run([&] {
        all = GetExeNum(0);
        flagged = GetExeNum(1);
    }, true);
    EXPECT_EQ(all, 8u);
    EXPECT_EQ(flagged, 2u) << "the flag stops the count at 2";
}

// GXE files are programs only with the plug-in option on and the starter
// found when the launcher started.
TEST_F(ProgramList, GxeOnlyWithTheStarter) {
    put("game\\F.GXE", gxe_program("Gxe game").bytes());
    put("game\\G.FXE", fxe_file("Fxe game"));
    struct Case {
        int option;
        bool held;
        std::vector<std::string> titles;
    } cases[] = {
        {1, true, {"Fxe game", "Gxe game"}},
        {0, true, {"Fxe game"}},
        {1, false, {"Fxe game"}},
    };
    for (const Case &k : cases) {
        opts[OPT_PLUGIN] = static_cast<std::uint8_t>(k.option);
        std::vector<std::string> got;
        run([&] {
            GetExeList(0);
            got = titles();
        }, k.held);
        EXPECT_EQ(got, k.titles) << "option " << k.option << ", starter held " << k.held;
    }
}

TEST_F(ProgramList, SortsByTitleFoldingOnlyAToZ) {
    // Walk order: root, gpmm, game; the titles say where each stands sorted.
    put("P1.FXE", fxe_file("beta"));
    put("P2.FXE", fxe_file("\xE9t\xE9"));  // bytes above 0x7F sort last, unsigned
    put("gpmm\\P3.FXE", fxe_file("_under"));  // '_' lies between 'Z' and 'a'
    put("gpmm\\P4.FXE", fxe_file("Alpha"));
    put("game\\P5.FXE", fxe_file("alp"));    // the beginning of another title sorts first
    put("game\\P6.GXB", gxb_file());
    struct Case {
        int sort;
        std::vector<std::string> titles;
    } cases[] = {
        {0, {"beta", "\xE9t\xE9", "_under", "Alpha", "alp", "P6.GXB"}},
        {1, {"_under", "alp", "Alpha", "beta", "P6.GXB", "\xE9t\xE9"}},
    };
    for (const Case &k : cases) {
        opts[OPT_SORT] = static_cast<std::uint8_t>(k.sort);
        std::vector<std::string> got;
        run([&] {
            GetExeList(0);
            got = titles();
        });
        EXPECT_EQ(got, k.titles) << "sort " << k.sort;
    }
}

TEST_F(ProgramList, EmptyCardAndNoCard) {
    put("README.TXT", {'x'});
    for (bool card_in : {true, false}) {
        if (!card_in) h.state().card.present = 0;
        bool empty = false;
        std::size_t blocks = 0;
        run([&] {
            blocks = gphost::heap::live_count();
            GetExeList(0);
            empty = nums == 0 && exe == nullptr && GetExeNum(0) == 0;
            blocks = gphost::heap::live_count() - blocks;
        });
        EXPECT_TRUE(empty) << "card in the slot " << card_in;
        EXPECT_EQ(blocks, 0u) << "no array is kept for an empty list";
    }
}

// Flag mode counts to two and builds a list only for one program; the
// list of an earlier scan is dropped.
TEST_F(ProgramList, FlagModeBuildsOnlyASingleEntry) {
    struct Case {
        int programs;
        u32 nums;
        bool list;
    } cases[] = {{0, 0, false}, {1, 1, true}, {3, 2, false}};
    for (const Case &k : cases) {
        std::filesystem::remove_all(card.path() / "game");
        for (int i = 0; i < k.programs; ++i) put("game\\P" + std::to_string(i) + ".FXE", fxe_file("p"));
        u32 got_nums = 99;
        bool got_list = false;
        std::size_t leaked = 99;
        run([&] {
            GetExeList(0);
            GetExeList(1);
            got_nums = nums;
            got_list = exe != nullptr;
            FreeExe();
            leaked = gphost::heap::live_count();
        });
        EXPECT_EQ(got_nums, k.nums) << k.programs << " programs";
        EXPECT_EQ(got_list, k.list) << k.programs << " programs";
        EXPECT_EQ(leaked, 0u) << k.programs << " programs";
    }
}

// The scanning message stands on the page on show while the card is read;
// nothing is flipped and the drawing index is back afterwards.
TEST_F(ProgramList, ScanningMessageOnTheShownPage) {
    put("game\\G.FXE", fxe_file("g"));
    u32 after = 0;
    std::size_t flips = 0;
    run([&] {
        flips = h.journal().flips.size();
        GetExeList(0);
        after = nflip;
        flips = h.journal().flips.size() - flips;
    });
    EXPECT_EQ(after, 1u);
    EXPECT_EQ(flips, 0u);
    const char *scanning = LangText(1, TXT_SCANNING);
    bool found = false;
    for (const auto &t : h.journal().texts)
        if (t.text == scanning) {
            found = true;
            EXPECT_EQ(t.page, 0) << "the shown page";
            EXPECT_EQ(t.colour, 255);
        }
    EXPECT_TRUE(found);
    // The box of colour 14 behind it, in the middle of page 0.
    EXPECT_EQ(shelltest::page_pixel(0, 73, 105), 14);
    EXPECT_EQ(shelltest::page_pixel(1, 73, 105), shelltest::kGround);
}

// Entries whose information cannot be had are dropped and leave no record:
// nums is the number of records filled.
TEST_F(ProgramList, EntriesDroppedForWantOfMemory) {
    put("A.FXE", fxe_file("first"));
    put("B.FXE", fxe_file("second"));
    put("C.GXB", gxb_file());
    for (unsigned fail_at = 1; fail_at <= 12; ++fail_at) {
        std::vector<Listed> got;
        std::size_t leaked = 99;
        run([&] {
            gphost::heap::fail_allocation(fail_at);
            GetExeList(0);
            got = listed();
            FreeExe();
            leaked = gphost::heap::live_count();
        });
        for (const Listed &l : got) {
            EXPECT_NE(l.type, 0u) << "allocation " << fail_at;
            EXPECT_FALSE(l.title.empty()) << "allocation " << fail_at;
        }
        EXPECT_LE(got.size(), 3u);
        if (fail_at == 1)
            EXPECT_TRUE(got.empty()) << "the array itself could not be had";
        else
            EXPECT_GE(got.size(), 2u) << "one allocation fails, one entry at most is lost (allocation " << fail_at
                                      << ")";
        EXPECT_EQ(leaked, 0u) << "allocation " << fail_at;
    }
}

// Icons that a file cannot give as they are: none for no frames, the stock
// icon for sizes the readers refuse, other sizes laid out for the blits.
TEST_F(ProgramList, IconsOfOddSizes) {
    progfiles::GxeFile none = gxe_program("no frames");
    none.frame_count = 0;
    progfiles::GxeFile big = gxe_program("too big");
    big.width = big.height = 40;
    big.icon = progfiles::pattern(1600, 3);
    progfiles::GxeFile small = gxe_program("small");
    small.width = 20;
    small.height = 10;
    small.frame_count = 3;
    small.icon = progfiles::pattern(2048 + 200, 5);
    progfiles::GxeFile negative = gxe_program("negative");
    negative.width = 0xFFFF;
    progfiles::GxfFile shortgxf = gxf("short icon");
    shortgxf.width = shortgxf.height = 16;  // 256 pixels claimed, 8 stored
    put("game\\A.GXE", none.bytes());
    put("game\\B.GXE", big.bytes());
    put("game\\C.GXE", small.bytes());
    put("game\\D.GXE", negative.bytes());
    put("game\\E.GXF", shortgxf.bytes());
    opts[OPT_SORT] = 0;
    std::vector<Listed> got;
    run([&] {
        GetExeList(0);
        got = listed();
        // Every grid cell and the animated icon of each are drawn.
        for (u32 f = 0; f < 4; ++f) {
            frame = static_cast<u8>(f);
            icon(0);
        }
    }, true);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].icon, Listed::None);
    EXPECT_EQ(got[0].frames, 0);
    EXPECT_EQ(got[1].icon, Listed::Default);
    EXPECT_EQ(got[1].frames, 1);
    EXPECT_EQ(got[2].icon, Listed::Own);
    EXPECT_EQ(got[2].width, 20u);
    EXPECT_EQ(got[2].height, 10u);
    EXPECT_EQ(got[2].frames, 3);
    Bytes want;
    for (int f = 0; f < 3; ++f) progfiles::append(want, progfiles::padded_icon(&small.icon[1024 * f], 20, 10));
    EXPECT_EQ(got[2].icon_bytes, want) << "frames of 20 columns of 12 bytes";
    EXPECT_EQ(got[3].icon, Listed::Default);
    EXPECT_EQ(got[4].icon, Listed::Default);
    EXPECT_EQ(got[4].width, 32u);
    EXPECT_EQ(got[4].transparent, 239);
}

// GXF icons of 10 x 10 and of 48 x 48 pixels: the reader gives the file's
// icon bytes as they are (100 and 2,304); the list lays the small one out
// for the blits, and the grid draws it unskewed with the file's own
// transparent colour; the large one, which no grid cell holds, is listed
// with the stock icon and drawn as that.
TEST_F(ProgramList, GxfIconsOfTenAndFortyEightPixels) {
    progfiles::GxfFile small = gxf("ten");
    small.width = small.height = 10;
    small.colour = 5;
    small.icon.resize(100);
    for (std::size_t i = 0; i < small.icon.size(); ++i) small.icon[i] = static_cast<std::uint8_t>(i % 3 ? 16 + i : 5);
    small.icon[42] = 239;  // not this file's transparent colour: drawn
    progfiles::GxfFile large = gxf("forty-eight");
    large.width = large.height = 48;
    large.icon = progfiles::pattern(48 * 48, 9);
    put("gpmm\\A.GXF", small.bytes());
    put("gpmm\\B.GXF", large.bytes());
    opts[OPT_SORT] = 0;
    std::vector<Bytes> records;
    std::vector<Listed> got;
    run([&] {
        for (const char *path : {"gp:\\gpmm\\A.GXF", "gp:\\gpmm\\B.GXF"}) {
            GxfInfo *info = GetGxfInfo(path, nullptr);
            ASSERT_NE(info, nullptr);
            ASSERT_NE(info->Icon, nullptr);
            records.emplace_back(info->Icon, info->Icon + info->IconSize);
            gm_free(info->Icon);
            gm_free(info);
        }
        GetExeList(0);
        got = listed();
        icon(0);
    });
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], small.icon) << "the L bytes, unpadded";
    EXPECT_EQ(records[1], large.icon) << "the L bytes of an icon wider than 32";
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].icon, Listed::Own);
    EXPECT_EQ(got[0].width, 10u);
    EXPECT_EQ(got[0].transparent, 5);
    EXPECT_EQ(got[0].icon_bytes, progfiles::padded_icon(small.icon.data(), 10, 10)) << "columns of 12 bytes";
    EXPECT_EQ(got[1].icon, Listed::Default);
    EXPECT_EQ(got[1].width, 32u);
    // Cell 0 at (24, 23) shows the small icon, cell 1 at (64, 23) the stock one.
    int wrong = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            int p = small.icon[static_cast<std::size_t>(x) * 10 + (9 - y)];
            int want = p == 5 ? COLOUR_WHITE : p;
            if (shelltest::page_pixel(1, 24 + x, 23 + y) != want && wrong++ < 5)
                ADD_FAILURE() << "small icon pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(shelltest::page_pixel(1, 34, 23), COLOUR_WHITE) << "nothing right of the small icon";
    EXPECT_EQ(shelltest::page_pixel(1, 24, 33), COLOUR_WHITE) << "nothing below it";
    EXPECT_EQ(shelltest::picture_mismatch(1, gplogo, 32, 32, 64, 23, COLOUR_WHITE), "");
}

}  // namespace
