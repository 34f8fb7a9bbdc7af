// The plug-in host's list: which files of the plug-in directory become
// records, what a record holds, the searches and the copies they hand out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gphost/card.hpp"
#include "gphost/heap.hpp"
#include "gphost/program_image.hpp"
#include "writers.hpp"
#include "plg_card.hpp"

using plgtest::PlgCard;
using plgtest::PlugIn;

namespace {

std::vector<std::uint8_t> viewer_image() { return gphost::make_program_image("bmpview"); }

// Works on its own copy, so one good file can serve for many spoiled ones. The index must lie
// inside the file.
std::vector<std::uint8_t> with_byte(std::vector<std::uint8_t> v, std::size_t at, std::uint8_t b) {
    v[at] = b;
    return v;
}

// Meant for a size below the present one; a larger size would add zeros instead of cutting.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> v, std::size_t size) {
    v.resize(size);
    return v;
}

// A link whose 256-byte path field holds no NUL.
std::vector<std::uint8_t> link_without_nul() {
    auto v = plgformat::encode(plgtest::link_plugin("Unended", {}, "gp:\\gpmm\\VIEW.FXE"));
    std::size_t at = plgformat::body_offset(0);
    // The path text stays and the zeros behind it become A, up to the end of the field. Nothing
    // outside the field is touched.
    for (std::size_t i = 0; i < plgformat::kLinkPathSize; ++i)
        if (v[at + i] == 0) v[at + i] = 'A';
    return v;
}

// A record without extensions has a null pExtList, from which a std::string must not be built.
std::string ext_text(const PlgRecord &r) { return r.pExtList ? std::string(r.pExtList) : std::string("(null)"); }

}  // namespace

using PlgList = PlgCard;

// One directory holds good and bad files side by side, so a bad one must neither be listed nor
// disturb its neighbours. The entries are written in name order, which is the order the list is
// expected in.
TEST_F(PlgList, OnlyPlugInFilesAreListedInDirectoryOrder) {
    const auto good = plgformat::encode(plgtest::image_plugin("Good", {"bmp"}, viewer_image()));
    struct Entry {
        const char *name;
        std::vector<std::uint8_t> bytes;
        bool listed;
        const char *why;
    };
    // Four of these are listed: A.PLG, CPLG, G.PLG and I.PLG. The name test looks at the last
    // three characters, in capitals and without asking for a dot; after that the four magic bytes,
    // the whole extension list and, for a link, its target must hold up.
    const std::vector<Entry> entries = {
        {"A.PLG", good, true, "a plug-in carrying its image"},
        {"B.plg", good, false, "name ends in lower-case plg"},
        {"B1.PLG", {}, false, "empty file after a good one"},
        {"B2.PLG", {'P', 'L'}, false, "two bytes"},
        {"B3.PLG", {'P', 'L', 'G', 0}, false, "header only"},
        {"B4.PLG", cut(good, plgformat::kExtListOffset + 2), false, "extension list cut short"},
        {"CPLG", good, true, "name ends in PLG without a dot"},
        {"D.PLG", with_byte(good, 3, 1), false, "fourth byte 1"},
        {"E.PLG", with_byte(with_byte(with_byte(good, 0, 'p'), 1, 'l'), 2, 'g'), false, "magic plg"},
        {"F.PLG", plgformat::encode(plgtest::link_plugin("Gone", {}, "gp:\\gpmm\\GONE.FXE")), false,
         "link to a missing file"},
        {"G.PLG", plgformat::encode(plgtest::link_plugin("View", {"mod"}, "gp:\\gpmm\\VIEW.FXE")), true,
         "link to a file that opens"},
        {"H.PLG", link_without_nul(), false, "link path without its NUL"},
        {"I.PLG", plgformat::encode(plgtest::image_plugin("All", {}, viewer_image())), true, "no extensions"},
    };
    std::vector<std::string> expected;
    for (const auto &e : entries) {
        put(e.name, e.bytes);
        if (e.listed) expected.push_back(e.name);
    }
    // Not in the table, but the comparison of the whole list below would show it.
    std::filesystem::create_directories(plugins_ / "J.PLG");  // a directory
    // The target of G.PLG; it must be on the card before PlgInit, which tries to open it.
    put_card("gpmm/VIEW.FXE", launchtest::FxeFile{}.bytes());

    run([&] {
        EXPECT_EQ(PlgInit(), static_cast<int>(expected.size()));
        EXPECT_EQ(PlgGetNum(), expected.size());
        std::vector<std::string> names = listed();
        EXPECT_EQ(names, expected);
        for (const auto &e : entries) {
            // The list as a whole was compared above; this repeats it entry by entry, so that a
            // failure names the file and the reason.
            bool in = std::find(names.begin(), names.end(), e.name) != names.end();
            EXPECT_EQ(in, e.listed) << e.name << ": " << e.why;
        }
        gphost::heap::Block array{};
        // Asks the heap for the block's real size. For the four listed files it must be 4 *
        // sizeof(PlgRecord); a file counted in the first pass but dropped in the second would
        // leave it too large.
        ASSERT_TRUE(gphost::heap::find_block(pPlgList, &array));
        EXPECT_EQ(array.size, expected.size() * sizeof(PlgRecord)) << "the first pass counts what the second fills";
        EXPECT_TRUE(gphost::card::open_file_list().empty());
    });
}

// An empty list is a null pointer and not a block of no records, and the searches must cope with
// it.
TEST_F(PlgList, NothingToListLeavesNoList) {
    struct Case {
        const char *what;
        std::function<void(PlgList *)> setup;
    };
    // README.TXT starts with the magic text, so it is its name that keeps it out.
    const std::vector<Case> cases = {
        {"empty plug-in directory", [](PlgList *) {}},
        {"no plug-in directory", [](PlgList *t) { std::filesystem::remove_all(t->plugins_); }},
        {"only other files", [](PlgList *t) { t->put("README.TXT", plgtest::bytes_of("PLG")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The second case deletes the plug-in directory and the third leaves a file in it, so each
        // case starts from a fresh one.
        std::filesystem::remove_all(card_ / "gpsys");
        std::filesystem::create_directories(plugins_);
        c.setup(this);
        run([&] {
            EXPECT_EQ(PlgInit(), 0);
            EXPECT_EQ(PlgGetNum(), 0u);
            EXPECT_EQ(pPlgList, nullptr);
            // Any value but 0 will do: it shows that the search sets the count even when it finds
            // nothing.
            u32 count = 7;
            EXPECT_EQ(PlgSearchByExt("", &count), nullptr);
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(PlgSearchByFileName("GXEBOOT.PLG"), nullptr);
            EXPECT_EQ(gphost::heap::live_count(), 0u);
        });
    }
}

TEST_F(PlgList, NoCardMeansNoList) {
    // The card does hold a good plug-in, so the 0 below comes from the missing card and not from
    // an empty directory.
    put("A.PLG", plgtest::image_plugin("A", {}, viewer_image()));
    h_.state().card.present = 0;
    // Runs through h_ directly and does the GpFatInit itself. Its result is not looked at: PlgInit
    // has to return 0 whatever became of the mount.
    h_.run([&] {
        GpFatInit();
        EXPECT_EQ(PlgInit(), 0);
        EXPECT_EQ(pPlgList, nullptr);
    });
}

TEST_F(PlgList, RecordHoldsTheFileFields) {
    // The name fills all 32 characters, and the extensions mix small letters, capitals, a digit
    // and an underscore.
    PlugIn p = plgtest::image_plugin("N234567890123456789012345678901X", {"bmp", "Mod", "x1_"}, viewer_image(),
                                     "Shows pictures");
    p.icon = launchtest::pattern(plgformat::kIconSize, 3);
    put("VIEW.PLG", p);
    put("LINK.PLG", plgtest::link_plugin("Linked", {}, "gp:\\gpmm\\VIEW.FXE"));
    put_card("gpmm/VIEW.FXE", launchtest::FxeFile{}.bytes());
    run([&] {
        ASSERT_EQ(PlgInit(), 2);
        // LINK.PLG comes first although VIEW.PLG was written first: the list follows the
        // directory, not the order of writing.
        const PlgRecord &link = pPlgList[0];
        EXPECT_STREQ(link.szFileName, "LINK.PLG");
        EXPECT_EQ(link.bLink, 1);
        EXPECT_EQ(link.bExtNum, 0);
        EXPECT_EQ(link.pExtList, nullptr);

        const PlgRecord &r = pPlgList[1];
        EXPECT_STREQ(r.szFileName, "VIEW.PLG");
        EXPECT_STREQ(r.szMagic, "PLG");
        EXPECT_STREQ(r.szPlgName, "N234567890123456789012345678901X") << "32 characters and a NUL";
        EXPECT_STREQ(r.szText, "Shows pictures");
        EXPECT_EQ(std::memcmp(r.abIcon, p.icon.data(), sizeof r.abIcon), 0);
        EXPECT_EQ(r.bLink, 0);
        EXPECT_EQ(r.bExtNum, 3);
        // Three characters for each extension, joined without separators, so bExtNum is needed to
        // know how many there are. x1_ becomes X1_.
        EXPECT_EQ(ext_text(r), "BMPMODX1_") << "only a to z are turned to capitals";
    });
}

// Whether a link is listed is decided anew by each PlgInit, so a plug-in left out once appears as
// soon as its program is on the card.
TEST_F(PlgList, LinkIsListedOnceItsTargetExists) {
    put("VIEW.PLG", plgtest::link_plugin("View", {}, "gp:\\gpmm\\VIEW.FXE"));
    run([&] { EXPECT_EQ(PlgInit(), 0); });
    put_card("gpmm/VIEW.FXE", launchtest::FxeFile{}.bytes());
    run([&] {
        EXPECT_EQ(PlgInit(), 1);
        EXPECT_EQ(listed(), std::vector<std::string>{"VIEW.PLG"});
    });
}

TEST_F(PlgList, MemoryShortage) {
    // Allocations of PlgInit: the record array, then A's and C's extension lists.
    put("A.PLG", plgtest::image_plugin("A", {"bmp"}, viewer_image()));
    // B has no extensions and asks for no memory, which is why the third allocation is already
    // C's.
    put("B.PLG", plgtest::image_plugin("B", {}, viewer_image()));
    put("C.PLG", plgtest::image_plugin("C", {"mod", "xm_"}, viewer_image()));
    struct Case {
        unsigned failing;
        std::vector<std::string> names;
    };
    // Without the array there is no list. Without an extension text only that one record is
    // dropped and the later ones move up. 0 lets all allocations succeed.
    const std::vector<Case> cases = {
        {1, {}},
        {2, {"B.PLG", "C.PLG"}},
        {3, {"A.PLG", "B.PLG"}},
        {0, {"A.PLG", "B.PLG", "C.PLG"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("allocation " + std::to_string(c.failing) + " fails");
        run([&] {
            gphost::heap::fail_allocation(c.failing);
            EXPECT_EQ(PlgInit(), static_cast<int>(c.names.size()));
            EXPECT_EQ(listed(), c.names);
            if (c.names.empty()) {
                EXPECT_EQ(pPlgList, nullptr);
            }
            // A record that claims extensions but has no text would send the search through a null
            // pointer, so it has to be left out altogether.
            for (u32 i = 0; i < dwPlgNum; ++i)
                if (pPlgList[i].bExtNum > 0) {
                    EXPECT_NE(pPlgList[i].pExtList, nullptr) << pPlgList[i].szFileName;
                }
        });
    }
}

// PlgInit may be called again without PlgFree in between, and PlgFree may be called when there is
// no list. The record array is given back each time, the extension texts are not.
TEST_F(PlgList, RebuildAndFree) {
    put("A.PLG", plgtest::image_plugin("A", {"bmp"}, viewer_image()));
    put("B.PLG", plgtest::image_plugin("B", {}, viewer_image()));
    run([&] {
        EXPECT_EQ(PlgInit(), 2);
        EXPECT_EQ(PlgInit(), 2) << "a new list replaces the old one";
        PlgFree();
        EXPECT_EQ(pPlgList, nullptr);
        EXPECT_EQ(PlgGetNum(), 0u);
        PlgFree();
        // Left: A's extension text from each PlgInit, kept for the copies.
        EXPECT_EQ(gphost::heap::live_count(), 2u);
        EXPECT_EQ(gphost::heap::bad_frees(), 0u);
    });
}

// The handle belongs to the caller, who may be in the middle of reading the file, so IsLinkExist
// must put the position back and close whatever it opened itself.
TEST_F(PlgList, IsLinkExistKeepsTheReadPosition) {
    put("IMAGE.PLG", plgtest::image_plugin("I", {"bmp"}, viewer_image()));
    put("HERE.PLG", plgtest::link_plugin("H", {"bmp", "gif"}, "gp:\\gpmm\\VIEW.FXE"));
    put("GONE.PLG", plgtest::link_plugin("G", {}, "gp:\\gpmm\\GONE.FXE"));
    put_card("gpmm/VIEW.FXE", launchtest::FxeFile{}.bytes());
    struct Case {
        const char *path;
        int result;
    };
    // The result is 1 only for the link whose target is missing; an image plug-in gives 0 like a
    // good link. HERE has two extensions and GONE none, so the path has to be found at two
    // different offsets.
    const std::vector<Case> cases = {
        {"gp:\\gpsys\\plugins\\IMAGE.PLG", 0},
        {"gp:\\gpsys\\plugins\\HERE.PLG", 0},
        {"gp:\\gpsys\\plugins\\GONE.PLG", 1},
    };
    run([&] {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.path);
            GpFileHandle f = 0;
            ASSERT_EQ(GpFileOpen(c.path, GP_FILE_READ, &f), 0);
            // A position that is neither the start nor the end, so rewinding the file or leaving
            // it where the reading stopped would both be noticed.
            ASSERT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 37, nullptr), 0);
            EXPECT_EQ(IsLinkExist(f), c.result);
            // Seeking by 0 from the current place reports the position. The -1 stays if that call
            // fails, and the comparison with 37 then fails too.
            s32 position = -1;
            GpFileSeek(f, GP_SEEK_CURRENT, 0, &position);
            EXPECT_EQ(position, 37);
            GpFileClose(f);
        }
        EXPECT_TRUE(gphost::card::open_file_list().empty());
    });
}

using PlgSearch = PlgCard;

// A plug-in without extensions takes every file, so ANY.PLG is in each result and no search here
// comes back empty.
TEST_F(PlgSearch, ByExtension) {
    put("ANY.PLG", plgtest::image_plugin("All files", {}, viewer_image()));
    // BMP is named twice, yet the plug-in may appear only once in the result.
    put("MEDIA.PLG", plgtest::image_plugin("Media", {"mod", "BMP", "BMP"}, viewer_image()));
    put("PICS.PLG", plgtest::image_plugin("Pictures", {"bmp"}, viewer_image()));
    struct Case {
        const char *ext;
        std::vector<std::string> found;
    };
    // The key is compared as it stands with the capitals in the list, so mod finds no extension.
    // It must also be three characters long: BMPX and BM match nothing but ANY.PLG, whereas
    // PlgLaunch takes the first three characters of a longer text.
    const std::vector<Case> cases = {
        {"BMP", {"ANY.PLG", "MEDIA.PLG", "PICS.PLG"}},
        {"MOD", {"ANY.PLG", "MEDIA.PLG"}},
        {"mod", {"ANY.PLG"}},
        {"", {"ANY.PLG"}},
        {"BMPX", {"ANY.PLG"}},
        {"BM", {"ANY.PLG"}},
    };
    run([&] {
        ASSERT_EQ(PlgInit(), 3);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string("ext \"") + c.ext + "\"");
            u32 count = 99;
            // The records found come in one block, count of them in a row, and one gm_free gives
            // it back.
            PlgRecord *found = PlgSearchByExt(c.ext, &count);
            ASSERT_NE(found, nullptr);
            std::vector<std::string> names;
            for (u32 i = 0; i < count; ++i) names.emplace_back(found[i].szFileName);
            EXPECT_EQ(names, c.found);
            gm_free(found);
        }
    });
}

// Both searches want the whole text in the same case. Two plug-ins share the name Media, and the
// one that comes first in the list is returned.
TEST_F(PlgSearch, ByNameAndFileNameExactCaseFirstInDirectory) {
    put("GXEBOOT.PLG", plgtest::image_plugin("GXE starter", {"gxe"}, viewer_image()));
    put("MEDIA.PLG", plgtest::image_plugin("Media", {"mod"}, viewer_image()));
    put("PICS.PLG", plgtest::image_plugin("Media", {"bmp"}, viewer_image()));
    struct Case {
        PlgRecord *(*search)(const char *);
        const char *key;
        const char *found;  // file name, or null
    };
    const std::vector<Case> cases = {
        {PlgSearchByPlgName, "Media", "MEDIA.PLG"},
        {PlgSearchByPlgName, "media", nullptr},
        {PlgSearchByPlgName, "GXE starter", "GXEBOOT.PLG"},
        {PlgSearchByPlgName, "GXE", nullptr},
        {PlgSearchByFileName, "GXEBOOT.PLG", "GXEBOOT.PLG"},
        {PlgSearchByFileName, "gxeboot.plg", nullptr},
        {PlgSearchByFileName, "PICS.PLG", "PICS.PLG"},
        {PlgSearchByFileName, "", nullptr},
    };
    // The same searches run with no list yet, with a list and after it was freed; only the middle
    // phase may find anything.
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase == 0 ? "before PlgInit" : phase == 1 ? "with the list" : "after PlgFree");
        run([&] {
            if (phase > 0) {
                ASSERT_EQ(PlgInit(), 3);
            }
            if (phase == 2) PlgFree();
            for (const auto &c : cases) {
                SCOPED_TRACE(c.key);
                PlgRecord *r = c.search(c.key);
                if (phase != 1 || !c.found) {
                    EXPECT_EQ(r, nullptr);
                } else {
                    ASSERT_NE(r, nullptr);
                    EXPECT_STREQ(r->szFileName, c.found);
                }
                gm_free(r);
            }
            u32 count = 5;
            PlgRecord *byExt = PlgSearchByExt("GXE", &count);
            // Null is expected in the phases without a list and a record in the other.
            EXPECT_EQ(byExt == nullptr, phase != 1);
            gm_free(byExt);
        });
    }
}

// A search copies the records but not the extension text, so the copy and the list point at the
// same characters. That is why PlgFree may not release them: a copy still held would be left
// pointing at freed memory.
TEST_F(PlgSearch, CopiesOutliveTheList) {
    put("MEDIA.PLG", plgtest::image_plugin("Media", {"mod", "bmp"}, viewer_image()));
    run([&] {
        ASSERT_EQ(PlgInit(), 1);
        PlgRecord *byName = PlgSearchByPlgName("Media");
        u32 count = 0;
        PlgRecord *byExt = PlgSearchByExt("BMP", &count);
        ASSERT_NE(byName, nullptr);
        ASSERT_NE(byExt, nullptr);
        ASSERT_EQ(count, 1u);
        EXPECT_NE(byName, pPlgList) << "a copy, not the list's record";
        EXPECT_EQ(byName->pExtList, pPlgList[0].pExtList) << "the extension text is shared";
        // Freeing, building and freeing once more gives the heap the chance to reuse whatever was
        // released, so a text freed by mistake would be likely to show other contents below.
        PlgFree();
        EXPECT_EQ(PlgInit(), 1);
        PlgFree();
        EXPECT_STREQ(byName->szPlgName, "Media");
        EXPECT_EQ(ext_text(*byName), "MODBMP");
        EXPECT_EQ(ext_text(byExt[0]), "MODBMP");
        gm_free(byName);
        gm_free(byExt);
    });
}

// A search that cannot get its copy answers as if nothing was found; the list is untouched and can
// be searched again.
TEST_F(PlgSearch, NoMemoryForTheCopy) {
    put("MEDIA.PLG", plgtest::image_plugin("Media", {"mod"}, viewer_image()));
    run([&] {
        ASSERT_EQ(PlgInit(), 1);
        gphost::heap::fail_allocation(1);
        u32 count = 3;
        EXPECT_EQ(PlgSearchByExt("MOD", &count), nullptr);
        EXPECT_EQ(count, 0u);
        // Armed again before each search, since a set failure hits one allocation and the next one
        // succeeds.
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(PlgSearchByPlgName("Media"), nullptr);
        gphost::heap::fail_allocation(1);
        EXPECT_EQ(PlgSearchByFileName("MEDIA.PLG"), nullptr);
        EXPECT_EQ(PlgGetNum(), 1u) << "the list stays";
    });
}
