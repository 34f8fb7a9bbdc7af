// The card of the console layer: paths and FAT rules, listings, reads,
// writes and seeks, error codes, faults, trace and journal, locks, and the
// chip model behind the low-level card operations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/card.hpp"
#include "gphost/harness.hpp"
#include "testutil.hpp"
#include "trace_capture.hpp"

namespace fs = std::filesystem;
using gphost::CardChipState;
using gphost::card::ChipEvent;
using gphost::Harness;
namespace card = gphost::card;

namespace {

// A card folder inside a temporary folder (so that escapes have somewhere
// to land) and a console to run on it.
class Card : public ::testing::Test {
protected:
    // The order of these members matters: root's initializer uses tmp, so tmp has to be declared
    // above it. Destruction runs the other way, so the harness goes before the folder it was
    // pointed at.
    testutil::TempDir tmp;
    fs::path root = tmp / "card";
    Harness h;

    // Runs before each test of the fixture. The folder is made first, so the path handed to the
    // harness names a directory that exists.
    void SetUp() override {
        fs::create_directories(root);
        h.set_card_dir(root.string());
    }
    // Writes on the host side, around the console layer, so nothing here passes through the card
    // calls under test. Some tests give a path such as GAME/OLD.AXE without calling dir first and
    // rely on write_text to make the folder on the way.
    void file(const std::string &rel, const std::string &text = "") { testutil::write_text(root / rel, text); }
    void dir(const std::string &rel) { fs::create_directories(root / rel); }
    // Runs fn in a program that has mounted the card.
    template <class F>
    void mounted(F fn) {
        // The lambda returns void because ASSERT_EQ needs that. A failed ASSERT leaves just the
        // function it stands in: if the mount fails, fn is skipped, and if one fails inside fn,
        // the checks after mounted() in the test still run.
        auto r = h.run([&] {
            ASSERT_EQ(GpFatInit(), GP_CARD_OK);
            fn();
        });
        // Tells a program that came back from one that stopped on the way, and prints the
        // harness's message in the second case.
        EXPECT_TRUE(r.returned) << r.message;
    }
};

// The names of a directory, one GpDirEnumList call an entry, as the
// program walks do it.
std::vector<std::string> names(const char *dir) {
    // The checks in here are EXPECT, not ASSERT, since a function that returns a value cannot use
    // ASSERT. If the count fails, n is 0 and the caller gets an empty list beside the recorded
    // failure.
    std::vector<std::string> out;
    u32 n = 0;
    EXPECT_EQ(GpDirEnumNum(dir, &n), GP_CARD_OK) << dir;
    for (u32 i = 0; i < n; ++i) {
        char slot[GP_DIR_SLOT_SIZE];
        // Starts at a value no one-entry call can give, so a call that leaves the read count
        // unwritten fails the check below.
        u32 got = 99;
        EXPECT_EQ(GpDirEnumList(dir, i, 1, slot, &got), GP_CARD_OK);
        EXPECT_EQ(got, 1u);
        // strnlen stops at the end of the slot, so a name stored without a closing zero would not
        // be read past the buffer.
        out.emplace_back(slot, strnlen(slot, sizeof slot));
    }
    return out;
}

// Reads from the handle's current position to the end, so a test that has just written must seek
// back to 0 first. A read error ends the loop just as the end of the file does; the caller sees it
// as missing text.
std::string read_all(GpFileHandle f) {
    std::string out;
    // Small on purpose of the loop: a 10-byte file arrives as 7 bytes, then 3, then a read of 0
    // that ends it. The position therefore has to carry over from one call to the next. Appending
    // by count keeps zero bytes in the data.
    char buf[7];
    u32 got = 0;
    while (GpFileRead(f, buf, sizeof buf, &got) == GP_CARD_OK && got > 0) out.append(buf, got);
    return out;
}

// Returns the attribute word and puts the result code in *rc. The record starts with junk, so
// where PathCases expects 0 for a refused path, GpFileAttr must have cleared the word itself.
u32 attr_of(const char *path, int *rc) {
    GpFileAttrRecord a{0xDEAD, 0xBEEF};
    *rc = GpFileAttr(path, &a);
    return a.attributes;
}

}  // namespace

// ---------------------------------------------------------------- paths

TEST_F(Card, PathCases) {
    file("fw.bin", "firmware");
    file("README", "r");
    dir("Game");
    file("Game/Space.gxb", "gxb");
    dir("Game/Deep.DIR");
    // Three ways to miss the 8.3 form: a nine-character base with a space in it, a base of eleven
    // characters, and an extension of four. The files exist on the host, so "not found" for them
    // comes from the name rule and not from a missing file.
    file("long name.txt");
    file("toolongname.txt");
    file("NAME.LONG");
    // The targets outside the card are real. If a link or a ".." were followed, the call would
    // succeed and the case would fail, rather than pass because there was nothing to find.
    testutil::write_text(tmp / "outside.txt", "secret");
    fs::create_symlink(tmp / "outside.txt", root / "LINK.TXT");
    fs::create_directories(tmp / "outdir");
    fs::create_symlink(tmp / "outdir", root / "OUTDIR");
    // Starts at 4 characters and grows by 9: after 28 rounds it has 256, after 29 it has 265 and
    // the loop ends. The string must outlive the table below, which keeps a pointer into it.
    std::string too_long = "gp:\\";
    while (too_long.size() < 260) too_long += "ABCDEFGH\\";  // longer than 259 characters

    // One row gives the path and what GpFileAttr must answer. The attribute word also picks the
    // check on GpFileOpen further down: a row with the archive bit must open, the others must not.
    struct Case {
        const char *path;
        int rc;
        u32 attributes;
    } cases[] = {
        {"gp:\\", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\fw.bin", GP_CARD_OK, GP_ATTR_ARCHIVE},
        {"GP:\\FW.BIN", GP_CARD_OK, GP_ATTR_ARCHIVE},              // case-blind, drive too
        {"gP:\\Fw.Bin", GP_CARD_OK, GP_ATTR_ARCHIVE},
        {"gp:\\readme", GP_CARD_OK, GP_ATTR_ARCHIVE},
        {"gp:\\GAME", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\game\\", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\GAME\\SPACE.GXB", GP_CARD_OK, GP_ATTR_ARCHIVE},
        {"gp:\\game\\deep.dir", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\game\\.", GP_CARD_OK, GP_ATTR_DIRECTORY},          // navigation entries
        {"gp:\\game\\..", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\game\\deep.dir\\..", GP_CARD_OK, GP_ATTR_DIRECTORY},
        {"gp:\\.", GP_CARD_ERR_NOT_FOUND, 0},                      // the root has none
        {"gp:\\..", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\missing.txt", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\nodir\\x.txt", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\fw.bin\\x.txt", GP_CARD_ERR_NOT_FOUND, 0},          // a file is no directory
        {"gp:\\fw.bin\\", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\long name.txt", GP_CARD_ERR_NOT_FOUND, 0},          // invisible names
        {"gp:\\toolongname.txt", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\NAME.LONG", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\LINK.TXT", GP_CARD_ERR_NOT_FOUND, 0},               // links are not followed
        {"gp:\\OUTDIR", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\game\\..\\fw.bin", GP_CARD_ERR_NOT_FOUND, 0},       // escapes and other drives
        {"gp:\\..\\outside.txt", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\game\\.\\space.gxb", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\game\\..\\", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\game/../fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\\\fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:\\\\", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:/fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"gp:", GP_CARD_ERR_NOT_FOUND, 0},
        {"c:\\fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"fw.bin", GP_CARD_ERR_NOT_FOUND, 0},
        {"/etc/passwd", GP_CARD_ERR_NOT_FOUND, 0},
        {"", GP_CARD_ERR_NOT_FOUND, 0},
        {too_long.c_str(), GP_CARD_ERR_NOT_FOUND, 0},
        {nullptr, GP_CARD_ERR_NOT_FOUND, 0},
    };
    // Set up before the program runs, so the refusals logged during the run are in its text when
    // it is searched afterwards.
    TraceCapture trace(h);
    mounted([&] {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.path ? c.path : "(null)");
            int rc = -1;
            EXPECT_EQ(attr_of(c.path, &rc), c.attributes);
            EXPECT_EQ(rc, c.rc);
            // Not zero at the start, so the later check for 0 shows that a failed open clears the
            // handle.
            GpFileHandle f = 77;
            int open_rc = GpFileOpen(c.path, GP_FILE_READ, &f);
            // Comparing for equality works because no file in this table is read-only; a read-only
            // one would carry a second bit and fall into the other branch.
            if (c.attributes == GP_ATTR_ARCHIVE) {
                EXPECT_EQ(open_rc, GP_CARD_OK);
                GpFileClose(f);
            } else {
                // A directory does not open as a file; nothing else opens.
                EXPECT_EQ(open_rc, c.rc == GP_CARD_OK ? GP_CARD_ERR_DENIED : c.rc);
                EXPECT_EQ(f, 0u);
            }
        }
    });
    // A refused path and a missing file give the same result code. The trace is where the two can
    // be told apart, so the messages are checked here, one for a ".." in the middle of a path and
    // one for another drive.
    EXPECT_NE(trace.text().find("\"gp:\\game\\..\\fw.bin\" refused"), std::string::npos);
    EXPECT_NE(trace.text().find("\"c:\\fw.bin\" refused: it does not begin with gp:\\"), std::string::npos);
}

// Tries to create and to remove through each way out of the card: a "..", a linked folder, a link
// to a file, a link to nothing, and another drive. The host folders are looked at afterwards,
// since a result code alone would not show a file written before the error came back.
TEST_F(Card, NothingIsWrittenOutsideTheCard) {
    fs::create_directories(tmp / "outdir");
    fs::create_symlink(tmp / "outdir", root / "OUTDIR");
    testutil::write_text(tmp / "target.txt", "keep");
    fs::create_symlink(tmp / "target.txt", root / "LINK.TXT");
    // The target does not exist. A create that followed this link would make nowhere.txt outside
    // the card, which the check near the end looks for.
    fs::create_symlink(tmp / "nowhere.txt", root / "DANGLE.TXT");
    mounted([&] {
        const char *paths[] = {"gp:\\..\\ESCAPE.TXT", "gp:\\OUTDIR\\X.TXT", "gp:\\LINK.TXT",
                               "gp:\\DANGLE.TXT", "c:\\ESCAPE.TXT"};
        for (const char *p : paths) {
            SCOPED_TRACE(p);
            GpFileHandle f = 0;
            // The test does not fix which error comes back, just that it is not success.
            EXPECT_NE(GpFileCreate(p, GP_FILE_REPLACE, &f), GP_CARD_OK);
            EXPECT_NE(GpFileRemove(p), GP_CARD_OK);
        }
    });
    EXPECT_FALSE(fs::exists(tmp / "ESCAPE.TXT"));
    EXPECT_TRUE(fs::is_empty(tmp / "outdir"));
    // Covers both calls on LINK.TXT: a create through the link would have emptied the target, and
    // a remove through it would have deleted it.
    EXPECT_EQ(testutil::read_text(tmp / "target.txt"), "keep");
    EXPECT_FALSE(fs::exists(tmp / "nowhere.txt"));
    // is_symlink looks at the link and not at its target, so this shows that the remove left the
    // link itself in place.
    EXPECT_TRUE(fs::is_symlink(root / "LINK.TXT"));
}

// ---------------------------------------------------------------- listings

TEST_F(Card, ListingOrderNavigationEntriesAndHiddenNames) {
    // Written out of order, in mixed case and with "_X" among them. In upper case "_" (0x5F) comes
    // after "Z" (0x5A), so "_X" is listed last; a sort on lower-case names would put it ahead of
    // the letters. "A.B" comes before "ab" because "." (0x2E) is less than "B" (0x42).
    for (const char *n : {"zeta.txt", "Alpha.BIN", "_X", "ab", "A.B", "b", "fw.bin", "long name.txt"}) file(n);
    // Needs a host file system that tells case apart; on one that does not, this would write to
    // A.B again and there would be no clash to find.
    file("a.b");  // the same name as A.B but for case: only one can be on a FAT card
    dir("Sub");
    file("Sub/y.fxe");
    file("Sub/X.FXE");
    dir("Sub/Inner");
    dir("Empty");
    TraceCapture trace(h);
    mounted([&] {
        // By the upper-cased name, byte by byte; as stored; no "." or ".." in the root.
        EXPECT_EQ(names("gp:\\"), (std::vector<std::string>{"A.B", "ab", "Alpha.BIN", "b", "Empty", "fw.bin", "Sub",
                                                             "zeta.txt", "_X"}));
        // In a folder below the root the two navigation entries come first, ahead of the sorted
        // names. They count as entries, so an empty folder has two.
        EXPECT_EQ(names("gp:\\sub\\"), (std::vector<std::string>{".", "..", "Inner", "X.FXE", "y.fxe"}));
        EXPECT_EQ(names("gp:\\SUB"), names("gp:\\sub\\")) << "with or without the trailing backslash";
        EXPECT_EQ(names("gp:\\empty\\"), (std::vector<std::string>{".", ".."}));
        EXPECT_EQ(names("gp:\\"), names("gp:\\")) << "repeatable";
    });
    // The root is walked three times above, and a walk makes ten calls (one count and nine names).
    // A count of 1 therefore shows that the warning is not given again for a further call or walk.
    EXPECT_EQ(trace.count("\"long name.txt\" in gp:\\ is not an 8.3 name"), 1u) << "one warning a name";
    EXPECT_EQ(trace.count("\"a.b\" in gp:\\ has the name of \"A.B\" in another case"), 1u);
}

// Of host names that differ only in case, the first in byte order of the
// stored names (upper-case letters before lower-case) is the card's entry:
// listed, and named by every path in any case; the others stay hidden. When
// it goes, the next takes its place.
TEST_F(Card, OfNamesThatClashButForCaseTheFirstInByteOrderIsTheEntry) {
    // The content of each file says which one was opened. In byte order "DUP.TXT" is first because
    // "U" (0x55) is less than "u" (0x75), and "dup.txt" is last because "d" (0x64) comes after "D"
    // (0x44).
    file("dup.txt", "lower");
    file("Dup.Txt", "mixed");
    file("DUP.TXT", "upper");
    TraceCapture trace(h);
    mounted([&] {
        EXPECT_EQ(names("gp:\\"), std::vector<std::string>{"DUP.TXT"});
        for (const char *path : {"gp:\\dup.txt", "gp:\\DUP.TXT", "gp:\\Dup.txt"}) {
            GpFileHandle f = 0;
            ASSERT_EQ(GpFileOpen(path, GP_FILE_READ, &f), GP_CARD_OK) << path;
            EXPECT_EQ(read_all(f), "upper") << path;
            GpFileClose(f);
        }
        // The path is spelled exactly like the hidden dup.txt, yet DUP.TXT is what has to go.
        // Matching the host name directly would delete the wrong file.
        EXPECT_EQ(GpFileRemove("gp:\\dup.txt"), GP_CARD_OK);
        // There is no host_changed() before this: a removal made through the card must show in the
        // next listing by itself.
        EXPECT_EQ(names("gp:\\"), std::vector<std::string>{"Dup.Txt"});
    });
    EXPECT_FALSE(fs::exists(root / "DUP.TXT"));
    EXPECT_EQ(testutil::read_text(root / "dup.txt"), "lower") << "a hidden name is never touched";
    // Once DUP.TXT is gone, dup.txt clashes with "Dup.Txt" instead. A warning about that has
    // another text and does not add to this count.
    EXPECT_EQ(trace.count("\"dup.txt\" in gp:\\ has the name of \"DUP.TXT\" in another case"), 1u);
}

TEST_F(Card, ListingCallsAndTheirSlots) {
    // With "." and ".." the folder has six entries, at index 0 to 5. ABCDEFGH.IJK has the full 12
    // characters of an 8.3 name, so it also shows that the longest name still ends in a zero
    // inside its slot.
    for (const char *n : {"A1", "B22.X", "C333.YY", "ABCDEFGH.IJK"}) file(std::string("dir/") + n);
    mounted([&] {
        // Five names from index 1 into a zeroed-out block of slots; the
        // count asked for goes past the end.
        char slots[8][GP_DIR_SLOT_SIZE];
        // The fill shows what the call writes: bytes behind a name must have turned to 0, while
        // slots behind the last entry must still hold "#".
        std::memset(slots, '#', sizeof slots);
        u32 got = 0;
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\", 1, 8, slots, &got), GP_CARD_OK);
        // Eight were asked for from index 1, but just entries 1 to 5 exist. A short count is a
        // success, not an error.
        EXPECT_EQ(got, 5u);
        const char *want[] = {"..", "A1", "ABCDEFGH.IJK", "B22.X", "C333.YY"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(slots[i], want[i]);
            // Looks at the whole rest of the slot and not just at the first zero, so nothing of
            // the old content may remain behind a short name such as "..".
            for (std::size_t k = std::strlen(want[i]); k < GP_DIR_SLOT_SIZE; ++k) EXPECT_EQ(slots[i][k], 0) << i;
        }
        EXPECT_EQ(slots[5][0], '#') << "slots past the entries are not touched";
        // The whole listing in one call with no read count, as the GXE starter does.
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\", 0, 6, slots, nullptr), GP_CARD_OK);
        EXPECT_STREQ(slots[0], ".");
        EXPECT_STREQ(slots[5], "C333.YY");
        // Index 6 is the first one past the end. It gives success with a count of 0, the same
        // answer a read gives at the end of a file.
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\", 6, 1, slots, &got), GP_CARD_OK);
        EXPECT_EQ(got, 0u) << "from past the end";
        // Index plus count wraps in 32 bits: 0xFFFFFFFF + 2 is 1, which looks like a range inside
        // the listing. The call still has to find nothing.
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\", 0xFFFFFFFFu, 2, slots, &got), GP_CARD_OK);
        EXPECT_EQ(got, 0u);

        // Starts at 7 so that the failed count below is seen to set it to 0.
        u32 n = 7;
        EXPECT_EQ(GpDirEnumNum("gp:\\dir\\a1", &n), GP_CARD_ERR_DENIED) << "a file is not a directory";
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(GpDirEnumNum("gp:\\nodir\\", &n), GP_CARD_ERR_NOT_FOUND);
        // GpFileAttr accepts the same kind of path as a directory (see PathCases), but the listing
        // calls do not. A walk that goes down into what it lists has to skip "." and "..".
        EXPECT_EQ(GpDirEnumNum("gp:\\dir\\.", &n), GP_CARD_ERR_NOT_FOUND) << "navigation entries are not entered";
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\..", 0, 1, slots, &got), GP_CARD_ERR_NOT_FOUND);
        // The directory is valid here, so the error comes from the null output pointer and from
        // nothing else.
        EXPECT_EQ(GpDirEnumNum("gp:\\dir\\", nullptr), GP_CARD_ERR_BAD_ARG);
        EXPECT_EQ(GpDirEnumList("gp:\\dir\\", 0, 1, nullptr, &got), GP_CARD_ERR_BAD_ARG);
    });
}

TEST_F(Card, ListingFollowsChangesOfTheCard) {
    file("GAME/OLD.AXE", "x");
    mounted([&] {
        // Three entries: ".", ".." and OLD.AXE. Listing before the changes matters, since a
        // listing kept from this walk is what could be out of date later.
        EXPECT_EQ(names("gp:\\game\\").size(), 3u);
        GpFileHandle f = 0;
        ASSERT_EQ(GpFileCreate("gp:\\game\\New.AXE", GP_FILE_REPLACE, &f), GP_CARD_OK);
        GpFileClose(f);
        // The create alone must bring the new name into the listing. It is sorted by its
        // upper-case form, N before O, but shown as it was spelled in the call.
        EXPECT_EQ(names("gp:\\game\\"), (std::vector<std::string>{".", "..", "New.AXE", "OLD.AXE"}));
        EXPECT_EQ(GpFileRemove("gp:\\GAME\\old.axe"), GP_CARD_OK);
        EXPECT_EQ(names("gp:\\game\\"), (std::vector<std::string>{".", "..", "New.AXE"}));
        // This write goes around the card layer, which has to be told of it through host_changed()
        // before the next listing.
        testutil::write_text(root / "GAME" / "HOST.TXT", "from outside");
        card::host_changed();
        EXPECT_EQ(names("gp:\\game\\").size(), 4u);
    });
    // The path is checked on the host in the exact case passed to GpFileCreate.
    EXPECT_TRUE(fs::exists(root / "GAME" / "New.AXE")) << "stored as created";
}

// The directory a path led to last is not taken again once a folder on the
// way changed: a new GAME (in a folder two deep too), then none.
TEST_F(Card, ResolvedDirectoriesFollowChangesOnTheWay) {
    file("GAME/SUB/OLD.AXE", "x");
    mounted([&] {
        // Leads the path through both folders once, so that there is an earlier result which the
        // later calls must not reuse.
        EXPECT_EQ(names("gp:\\game\\sub\\"), (std::vector<std::string>{".", "..", "OLD.AXE"}));
        // The old SUB still exists after this, under OLDGAME, and OLD.AXE is still in it. An
        // answer taken from the earlier lookup would list OLD.AXE where ONE.TXT is expected.
        fs::rename(root / "GAME", root / "OLDGAME");
        testutil::write_text(root / "GAME" / "SUB" / "ONE.TXT", "1");
        card::host_changed();
        EXPECT_EQ(names("gp:\\GAME\\Sub\\"), (std::vector<std::string>{".", "..", "ONE.TXT"}));
        u32 size = 0;
        // The lookup of a single file goes through the same two folders, so it is checked along
        // with the listing. The size of 1 is the length of the text "1".
        EXPECT_EQ(GpFileGetSize("gp:\\game\\sub\\one.txt", &size), GP_CARD_OK);
        EXPECT_EQ(size, 1u);
        fs::remove_all(root / "GAME");
        card::host_changed();
        u32 n = 0;
        EXPECT_EQ(GpDirEnumNum("gp:\\game\\sub\\", &n), GP_CARD_ERR_NOT_FOUND);
        EXPECT_EQ(GpFileGetSize("gp:\\game\\sub\\one.txt", &size), GP_CARD_ERR_NOT_FOUND);
        // The moved folder is found under its new name with its old content, although the path
        // that led to it before now fails.
        EXPECT_EQ(names("gp:\\oldgame\\sub\\"), (std::vector<std::string>{".", "..", "OLD.AXE"}));
    });
}

// ---------------------------------------------------------------- reading, writing, seeking

TEST_F(Card, ShortReadsAndSeeks) {
    // Each byte's value is its own offset, so the text a read returns tells where it started.
    file("DATA.BIN", "0123456789");
    mounted([&] {
        GpFileHandle f = 0;
        ASSERT_EQ(GpFileOpen("gp:\\data.bin", GP_FILE_READ, &f), GP_CARD_OK);
        char buf[16] = {};
        u32 got = 0;
        EXPECT_EQ(GpFileRead(f, buf, 4, &got), GP_CARD_OK);
        EXPECT_EQ(std::string(buf, got), "0123");
        // Asks for 16 with 6 left: the call succeeds and the count is 6. The next read gives
        // success with 0, which is what ends the loop in read_all.
        EXPECT_EQ(GpFileRead(f, buf, 16, &got), GP_CARD_OK) << "a short read at the end";
        EXPECT_EQ(std::string(buf, got), "456789");
        EXPECT_EQ(GpFileRead(f, buf, 16, &got), GP_CARD_OK);
        EXPECT_EQ(got, 0u);

        // The rows depend on one another, because the read after each seek moves the position too.
        // Row one goes to 2 and reads "23", leaving 4; row two adds 3, reads "78" from 7 and
        // leaves 9; row three takes off 4, reads "56" from 5 and leaves 7. A row added in between
        // changes the previous position of the one after it.
        struct Seek {
            u32 origin;
            s32 offset;
            int rc;
            s32 previous;  // position before the move
            const char *then;  // what a read gives afterwards
        } seeks[] = {
            {GP_SEEK_BEGIN, 2, GP_CARD_OK, 10, "23"},
            {GP_SEEK_CURRENT, 3, GP_CARD_OK, 4, "78"},
            {GP_SEEK_CURRENT, -4, GP_CARD_OK, 9, "56"},
            {GP_SEEK_END, -1, GP_CARD_OK, 7, "9"},
            {GP_SEEK_BEGIN, 100, GP_CARD_OK, 10, ""},  // past the end: nothing to read
            {GP_SEEK_END, 5, GP_CARD_OK, 100, ""},
            {GP_SEEK_BEGIN, -1, GP_CARD_ERR_BAD_ARG, 15, ""},  // refused; the position stays
            {GP_SEEK_CURRENT, -16, GP_CARD_ERR_BAD_ARG, 15, ""},
            {7, 0, GP_CARD_ERR_BAD_ARG, 15, ""},
            {GP_SEEK_BEGIN, 0, GP_CARD_OK, 15, "01"},
        };
        for (const Seek &s : seeks) {
            SCOPED_TRACE(std::to_string(s.origin) + " " + std::to_string(s.offset));
            // A refused seek must write this as well: the three refused rows expect 15, the
            // position set by the seek to 5 past the end of ten bytes.
            s32 prev = -99;
            EXPECT_EQ(GpFileSeek(f, s.origin, s.offset, &prev), s.rc);
            EXPECT_EQ(prev, s.previous);
            EXPECT_EQ(GpFileRead(f, buf, 2, &got), GP_CARD_OK);
            EXPECT_EQ(std::string(buf, got), s.then);
        }
        EXPECT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 9, nullptr), GP_CARD_OK) << "no previous position asked";
        // Both the previous position of the seek and the count of the read may be left out by
        // passing null.
        EXPECT_EQ(GpFileRead(f, buf, 1, nullptr), GP_CARD_OK);
        EXPECT_EQ(buf[0], '9');
        EXPECT_EQ(GpFileRead(f, nullptr, 1, &got), GP_CARD_ERR_BAD_ARG);
        EXPECT_EQ(GpFileWrite(f, "x", 1), GP_CARD_ERR_DENIED) << "opened for reading";
        EXPECT_EQ(GpFileClose(f), GP_CARD_OK);
    });
}

TEST_F(Card, WriteModeKeepsTheFileAndSeeksPastTheEnd) {
    // Six bytes. The write at 2 makes it BMabxx, then the write at 9 leaves offsets 6 to 8
    // unwritten and the file ends at 10 bytes.
    file("PIC.BMP", "BMxxxx");
    mounted([&] {
        GpFileHandle f = 0;
        ASSERT_EQ(GpFileOpen("gp:\\pic.bmp", GP_FILE_WRITE, &f), GP_CARD_OK);
        EXPECT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 2, nullptr), GP_CARD_OK);
        EXPECT_EQ(GpFileWrite(f, "ab", 2), GP_CARD_OK);
        EXPECT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 9, nullptr), GP_CARD_OK);
        EXPECT_EQ(GpFileWrite(f, "Z", 1), GP_CARD_OK);
        // Writing no bytes succeeds and leaves the content as it is, which the read below
        // confirms.
        EXPECT_EQ(GpFileWrite(f, "", 0), GP_CARD_OK);
        EXPECT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 0, nullptr), GP_CARD_OK);
        // The length is given because the text has zero bytes in it; without it the string would
        // stop after "BMabxx". The three zeros are the gap left by the seek. The read also shows
        // that a handle opened for writing can be read.
        EXPECT_EQ(read_all(f), std::string("BMabxx\0\0\0Z", 10));
        GpFileClose(f);
        u32 size = 0;
        EXPECT_EQ(GpFileGetSize("gp:\\PIC.BMP", &size), GP_CARD_OK);
        EXPECT_EQ(size, 10u);
    });
}

TEST_F(Card, CreateReplacesAndOtherCreateRules) {
    // Longer than what replaces it, so a create that wrote over the file without emptying it would
    // leave a tail behind "new".
    file("gpsys/param.tmp", "an old parameter file, longer than the new one");
    dir("gpsys/plugins");
    mounted([&] {
        GpFileHandle f = 0;
        // Mode 1 replaces the existing file, matched without regard to case;
        // it keeps its stored name.
        ASSERT_EQ(GpFileCreate("gp:\\GPSYS\\PARAM.TMP", GP_FILE_REPLACE, &f), GP_CARD_OK);
        EXPECT_NE(f, 0u);
        EXPECT_EQ(GpFileWrite(f, "new", 3), GP_CARD_OK);
        EXPECT_EQ(GpFileSeek(f, GP_SEEK_BEGIN, 0, nullptr), GP_CARD_OK);
        EXPECT_EQ(read_all(f), "new") << "a created file reads back";
        // A second variable, so that the refused create cannot overwrite f, which is still needed
        // for the close.
        GpFileHandle g = 0;
        EXPECT_EQ(GpFileCreate("gp:\\gpsys\\param.tmp", GP_FILE_REPLACE, &g), GP_CARD_ERR_DENIED)
            << "an open file is not replaced";
        EXPECT_EQ(GpFileRemove("gp:\\gpsys\\param.tmp"), GP_CARD_ERR_DENIED) << "nor removed";
        EXPECT_EQ(GpFileClose(f), GP_CARD_OK);

        // The result tells two kinds of refusal apart: DENIED where the path names something that
        // may not be replaced, NOT_FOUND where the folder is missing or the name is not valid. The
        // first row needs param.tmp to be closed already, or it would be refused for being open
        // and not for being there.
        struct Case {
            const char *path;
            u32 mode;
            int rc;
        } cases[] = {
            {"gp:\\gpsys\\param.tmp", GP_FILE_NEW, GP_CARD_ERR_DENIED},  // exists
            {"gp:\\gpsys\\plugins", GP_FILE_REPLACE, GP_CARD_ERR_DENIED},  // a directory
            {"gp:\\gpsys\\.", GP_FILE_REPLACE, GP_CARD_ERR_DENIED},
            {"gp:\\", GP_FILE_REPLACE, GP_CARD_ERR_DENIED},
            {"gp:\\nodir\\x.tmp", GP_FILE_REPLACE, GP_CARD_ERR_NOT_FOUND},
            {"gp:\\a long name.txt", GP_FILE_REPLACE, GP_CARD_ERR_NOT_FOUND},
            {"gp:\\new.txt\\", GP_FILE_REPLACE, GP_CARD_ERR_NOT_FOUND},
            {"gp:\\gpsys\\new.tmp", GP_FILE_NEW, GP_CARD_OK},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.path);
            // Starts at 55, so a failed create has to set it to 0 to pass the check two lines on.
            GpFileHandle g = 55;
            EXPECT_EQ(GpFileCreate(c.path, c.mode, &g), c.rc);
            EXPECT_EQ(g != 0, c.rc == GP_CARD_OK);
            if (g) GpFileClose(g);
        }
        EXPECT_EQ(GpFileCreate("gp:\\x.txt", GP_FILE_REPLACE, nullptr), GP_CARD_ERR_BAD_ARG);
    });
    EXPECT_EQ(testutil::read_text(root / "gpsys" / "param.tmp"), "new");
    // With the check above it this shows that the replaced file kept its lower-case name and that
    // no second file in capitals appeared beside it.
    EXPECT_FALSE(fs::exists(root / "gpsys" / "PARAM.TMP"));
    EXPECT_TRUE(fs::exists(root / "gpsys" / "new.tmp"));
}

TEST_F(Card, RemoveGetSizeAndAttributes) {
    file("A.TXT", "12345");
    dir("D");
    file("RO.TXT", "r");
    // Takes away the owner's write bit, which is what the read-only attribute is expected to come
    // from.
    fs::permissions(root / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
    mounted([&] {
        u32 size = 9;
        EXPECT_EQ(GpFileGetSize("gp:\\a.txt", &size), GP_CARD_OK);
        EXPECT_EQ(size, 5u);
        // A directory exists but has no size to give, so the code is DENIED and not NOT_FOUND. The
        // old value of 5 must be cleared as well.
        EXPECT_EQ(GpFileGetSize("gp:\\d", &size), GP_CARD_ERR_DENIED);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(GpFileGetSize("gp:\\none", &size), GP_CARD_ERR_NOT_FOUND);
        EXPECT_EQ(GpFileGetSize("gp:\\a.txt", nullptr), GP_CARD_ERR_BAD_ARG);

        GpFileAttrRecord a{};
        EXPECT_EQ(GpFileAttr("gp:\\a.txt", &a), GP_CARD_OK);
        EXPECT_EQ(a.attributes, GP_ATTR_ARCHIVE);
        EXPECT_EQ(a.size, 5u);
        // The attribute comes from the file's mode bits, so it holds when
        // the tests run as root, who may write the file all the same.
        EXPECT_EQ(GpFileAttr("gp:\\ro.txt", &a), GP_CARD_OK);
        EXPECT_EQ(a.attributes, GP_ATTR_ARCHIVE | GP_ATTR_READONLY);
        EXPECT_EQ(GpFileAttr("gp:\\a.txt", nullptr), GP_CARD_ERR_BAD_ARG);

        // A directory is refused even when it is empty, as D is here; the check on the host at the
        // end confirms that it is still there.
        EXPECT_EQ(GpFileRemove("gp:\\d"), GP_CARD_ERR_DENIED);
        EXPECT_EQ(GpFileRemove("gp:\\none"), GP_CARD_ERR_NOT_FOUND);
        EXPECT_EQ(GpFileRemove("gp:\\A.txt"), GP_CARD_OK);
        EXPECT_EQ(GpFileRemove("gp:\\a.txt"), GP_CARD_ERR_NOT_FOUND) << "gone";
    });
    EXPECT_FALSE(fs::exists(root / "A.TXT"));
    EXPECT_TRUE(fs::is_directory(root / "D"));
}

TEST_F(Card, HandlesAreSmallNonZeroAndSeveralStayOpen) {
    // The two contents differ, so handles that got mixed up would show in what is read. The first
    // file is opened twice to check that two handles on one file do not share a position.
    file("ONE", "one");
    file("TWO", "two");
    mounted([&] {
        GpFileHandle a = 0, b = 0, c = 0;
        ASSERT_EQ(GpFileOpen("gp:\\one", GP_FILE_READ, &a), GP_CARD_OK);
        ASSERT_EQ(GpFileOpen("gp:\\two", GP_FILE_READ, &b), GP_CARD_OK);
        ASSERT_EQ(GpFileOpen("gp:\\one", GP_FILE_READ, &c), GP_CARD_OK);
        EXPECT_NE(a, 0u);
        EXPECT_NE(a, b);
        EXPECT_NE(a, c);
        // Together with the check for 0 this puts the handles in the range 1 to GP_CARD_MAX_OPEN.
        EXPECT_LE(std::max({a, b, c}), static_cast<u32>(GP_CARD_MAX_OPEN));
        EXPECT_EQ(read_all(b), "two");
        EXPECT_EQ(read_all(a), "one");
        EXPECT_EQ(read_all(c), "one") << "each handle has its own position";
        // The list follows the order of opening here, so index 1 is b. Its position is 3 because
        // read_all has just read the three bytes of "two".
        auto open = card::open_file_list();
        ASSERT_EQ(open.size(), 3u);
        EXPECT_EQ(open[1].path, "gp:\\two");
        EXPECT_EQ(open[1].position, 3u);
        EXPECT_FALSE(open[1].writable);
        EXPECT_EQ(GpFileClose(b), GP_CARD_OK);
        // The handle is refused on the second close and on the read after it. That holds while no
        // new file is opened in between; a later open might give the same number again.
        EXPECT_EQ(GpFileClose(b), GP_CARD_ERR_BAD_HANDLE) << "closed already";
        char x;
        EXPECT_EQ(GpFileRead(b, &x, 1, nullptr), GP_CARD_ERR_BAD_HANDLE);
        EXPECT_EQ(GpFileRead(0, &x, 1, nullptr), GP_CARD_ERR_BAD_HANDLE);
        EXPECT_EQ(GpFileSeek(0xFFFFFFFFu, GP_SEEK_BEGIN, 0, nullptr), GP_CARD_ERR_BAD_HANDLE);
        EXPECT_EQ(card::open_files(), 2u);
        GpFileClose(a);
        GpFileClose(c);

        // Nothing is open at this point, so the loop must get exactly GP_CARD_MAX_OPEN handles
        // before it is refused. The same file is used throughout: the limit counts handles, not
        // files.
        std::vector<GpFileHandle> many;
        GpFileHandle f = 0;
        while (GpFileOpen("gp:\\one", GP_FILE_READ, &f) == GP_CARD_OK) many.push_back(f);
        EXPECT_EQ(many.size(), static_cast<std::size_t>(GP_CARD_MAX_OPEN));
        EXPECT_EQ(GpFileOpen("gp:\\one", GP_FILE_READ, &f), GP_CARD_ERR_TOO_MANY);
        for (GpFileHandle m : many) GpFileClose(m);
        // Opening works again once the others are closed. This handle is left open and goes with
        // the end of the program.
        EXPECT_EQ(GpFileOpen("gp:\\one", GP_FILE_READ, &f), GP_CARD_OK);
        EXPECT_EQ(GpFileOpen("gp:\\one", 3, &f), GP_CARD_ERR_BAD_ARG) << "unknown mode";
    });
}

// ---------------------------------------------------------------- error codes, mounting, programs

TEST_F(Card, NoCardAndNotMounted) {
    file("A.TXT", "a");
    // Lambdas without captures fit a plain function pointer. Those that have an output start it at
    // a non-zero value where they check it and return -1 if the failed call left it so, which then
    // matches neither expected code.
    struct Call {
        const char *name;
        int (*call)();
    } calls[] = {
        {"open", [] { GpFileHandle f = 1; int rc = GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f); return f ? -1 : rc; }},
        {"create", [] { GpFileHandle f; return GpFileCreate("gp:\\b.txt", GP_FILE_REPLACE, &f); }},
        {"read", [] { char b; return GpFileRead(1, &b, 1, nullptr); }},
        {"write", [] { return GpFileWrite(1, "b", 1); }},
        {"seek", [] { return GpFileSeek(1, GP_SEEK_BEGIN, 0, nullptr); }},
        {"remove", [] { return GpFileRemove("gp:\\a.txt"); }},
        {"size", [] { u32 s = 1; int rc = GpFileGetSize("gp:\\a.txt", &s); return s ? -1 : rc; }},
        {"attr", [] { GpFileAttrRecord a; return GpFileAttr("gp:\\a.txt", &a); }},
        {"count", [] { u32 n = 1; int rc = GpDirEnumNum("gp:\\", &n); return n ? -1 : rc; }},
        {"list", [] { char s[16]; u32 got = 1; int rc = GpDirEnumList("gp:\\", 0, 1, s, &got); return got ? -1 : rc; }},
    };
    // Uses run and not mounted, since the first half needs a program that has not called
    // GpFatInit.
    auto r = h.run([&] {
        EXPECT_EQ(GpFatInitialized(), GP_CARD_ERR_NOT_MOUNTED);
        // Handle 1 is not open here, so read, write and seek would give BAD_HANDLE if the handle
        // were looked at first. The mount has to be checked before it.
        for (const Call &c : calls) EXPECT_EQ(c.call(), GP_CARD_ERR_NOT_MOUNTED) << c.name;
        EXPECT_EQ(GpFatInit(), GP_CARD_OK);
        EXPECT_EQ(GpFatInitialized(), GP_CARD_OK);
        EXPECT_EQ(GpFatInit(), GP_CARD_OK) << "a second mount is harmless";
        EXPECT_EQ(GpSMCDetected(), GP_CARD_OK);
        h.state().card.present = 0;  // the card is taken out
        // The program is still mounted, but the missing card decides the code. The same order
        // holds for GpFatInit and GpFatInitialized below.
        for (const Call &c : calls) EXPECT_EQ(c.call(), GP_CARD_ERR_NO_CARD) << c.name;
        EXPECT_EQ(GpSMCDetected(), GP_CARD_ERR_NO_CARD);
        EXPECT_EQ(GpFatInit(), GP_CARD_ERR_NO_CARD);
        EXPECT_EQ(GpFatInitialized(), GP_CARD_ERR_NO_CARD);
    });
    EXPECT_TRUE(r.returned);
    EXPECT_TRUE(fs::exists(root / "A.TXT"));
    // The create call was refused both times, and the host folder shows that it made no file
    // before giving its error.
    EXPECT_FALSE(fs::exists(root / "b.txt"));
}

TEST_F(Card, EachProgramMountsForItselfAndFilesCloseAtItsEnd) {
    file("A.TXT", "a");
    TraceCapture trace(h);
    // Declared outside both programs so that the second one can try the handle the first one left.
    GpFileHandle f = 0;
    mounted([&] {
        ASSERT_EQ(GpFileCreate("gp:\\left.txt", GP_FILE_REPLACE, &f), GP_CARD_OK);
        GpFileWrite(f, "abc", 3);
        // Compared again at the start of the next program: the pointers are set by the mount and
        // are null until then.
        EXPECT_NE(SM_CHIP_EN, nullptr);
        GpAppExecute(nullptr, nullptr);
    });
    ASSERT_EQ(h.journal().execs.size(), 1u);
    EXPECT_EQ(h.journal().execs[0].files_open, 1u) << "files open at the call";
    EXPECT_EQ(card::open_files(), 0u);
    EXPECT_EQ(trace.count("file left open at the end of the program \"gp:\\left.txt\""), 1u);
    // The program did not close the file itself, yet the three bytes it wrote are in the host
    // file.
    EXPECT_EQ(testutil::read_text(root / "left.txt"), "abc");
    // Plain run again, to see the state before the mount. The old handle first gives NOT_MOUNTED,
    // and after GpFatInit it gives BAD_HANDLE, so mounting again does not bring it back.
    h.run([&] {
        EXPECT_EQ(SM_CHIP_EN, nullptr) << "the chip operations are unset until GpFatInit";
        EXPECT_EQ(sm_read_gp32, nullptr);
        EXPECT_EQ(GpFatInitialized(), GP_CARD_ERR_NOT_MOUNTED);
        char b;
        EXPECT_EQ(GpFileRead(f, &b, 1, nullptr), GP_CARD_ERR_NOT_MOUNTED);
        ASSERT_EQ(GpFatInit(), GP_CARD_OK);
        EXPECT_EQ(GpFileRead(f, &b, 1, nullptr), GP_CARD_ERR_BAD_HANDLE) << "handles do not outlive their program";
    });
}

TEST_F(Card, EveryOperationHoldsLockTwo) {
    file("A.TXT", "a");
    mounted([&] {
        GpFileHandle f = 0;
        char slot[16];
        u32 n = 0;
        GpFileAttrRecord a;
        // Drops what the mount recorded, so the entries counted below come from the calls that
        // follow.
        h.journal().locks.clear();
        GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f);
        GpFileRead(f, slot, 1, nullptr);
        GpFileSeek(f, GP_SEEK_BEGIN, 0, nullptr);
        GpFileClose(f);
        GpFileCreate("gp:\\b.txt", GP_FILE_REPLACE, &f);
        GpFileWrite(f, "b", 1);
        GpFileClose(f);
        GpFileRemove("gp:\\b.txt");
        GpFileGetSize("gp:\\a.txt", &n);
        GpFileAttr("gp:\\a.txt", &a);
        GpDirEnumNum("gp:\\", &n);
        GpDirEnumList("gp:\\", 0, 1, slot, &n);
        GpFileOpen("gp:\\missing", GP_FILE_READ, &f);
        const auto &locks = h.journal().locks;
        // Thirteen calls stand above, with one lock and one unlock each: 26 entries. The open of a
        // missing file is among them, so a call that fails must release the lock too. A call added
        // to the list changes this number.
        ASSERT_EQ(locks.size(), 2u * 13u);
        for (std::size_t i = 0; i < locks.size(); ++i) {
            EXPECT_EQ(locks[i].number, GP_LOCK_FILESYSTEM);
            // Even entries must be locks and odd ones unlocks, so no call takes the lock a second
            // time while it holds it.
            EXPECT_EQ(locks[i].lock, i % 2 == 0) << i;
        }
        // Re-entrant: a caller that holds the lock can use the card.
        _gp_os_res_lock(GP_LOCK_FILESYSTEM);
        EXPECT_EQ(GpFileGetSize("gp:\\a.txt", &n), GP_CARD_OK);
        // Still 1 after the call: its own unlock took back one level and did not release the lock
        // of the caller.
        EXPECT_EQ(gphost::lock_depth(GP_LOCK_FILESYSTEM), 1);
        _gp_os_res_unlock(GP_LOCK_FILESYSTEM);
        EXPECT_EQ(gphost::lock_depth(GP_LOCK_FILESYSTEM), 0);
    });
}

// ---------------------------------------------------------------- faults, full card, trace and journal

TEST_F(Card, FaultsFailTheNthCall) {
    file("A.TXT", "abcdef");
    // n counts from 1 and starts when the fault is set; count says how many calls fail from there
    // on. With n = 2 and count = 1 the four results are good, failed, good, good. With n = 3 and
    // the largest count, the third call and those after it fail.
    struct Case {
        const char *name;
        gphost::CardOp op;
        std::uint64_t n, count;
        std::vector<int> want;  // results of four calls in a row
    } cases[] = {
        {"open", gphost::kCardOpen, 2, 1, {0, GP_CARD_ERR_IO, 0, 0}},
        {"create", gphost::kCardCreate, 1, 2, {GP_CARD_ERR_IO, GP_CARD_ERR_IO, 0, 0}},
        {"read", gphost::kCardRead, 3, UINT64_MAX, {0, 0, GP_CARD_ERR_IO, GP_CARD_ERR_IO}},
        {"write", gphost::kCardWrite, 1, 1, {GP_CARD_ERR_IO, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults stay set across programs, and the read case sets one that does not run out, so
        // each round has to start by clearing them.
        card::clear_faults();
        std::vector<int> got;
        std::string read;
        mounted([&] {
            GpFileHandle r = 0, w = 0;
            // Both files are opened before the fault is set. These two calls are therefore not
            // counted, and the first call in the loop is call 1.
            ASSERT_EQ(GpFileOpen("gp:\\a.txt", GP_FILE_READ, &r), GP_CARD_OK);
            ASSERT_EQ(GpFileCreate("gp:\\b.txt", GP_FILE_REPLACE, &w), GP_CARD_OK);
            card::fail_nth(c.op, c.n, c.count);
            for (int i = 0; i < 4; ++i) {
                GpFileHandle f = 0;
                char buf[2] = {};
                u32 n = 9;
                switch (c.op) {
                    case gphost::kCardOpen: got.push_back(GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f)); break;
                    case gphost::kCardCreate: got.push_back(GpFileCreate("gp:\\c.txt", GP_FILE_REPLACE, &f)); break;
                    case gphost::kCardRead:
                        got.push_back(GpFileRead(r, buf, 1, &n));
                        // n starts at 9, so a failed read is seen to set it to 0; that also keeps
                        // the string built below inside the two-byte buffer.
                        EXPECT_EQ(n, got.back() ? 0u : 1u);
                        read += std::string(buf, n);
                        break;
                    // Writes letter i of "wxyz". The temporary string lives until the whole
                    // statement has run, so the pointer is good for the call.
                    default: got.push_back(GpFileWrite(w, &std::string("wxyz")[i], 1)); break;
                }
                if (f) {
                    EXPECT_EQ(got.back(), GP_CARD_OK);
                    GpFileClose(f);
                } else if (c.op == gphost::kCardOpen || c.op == gphost::kCardCreate) {
                    EXPECT_NE(got.back(), GP_CARD_OK);
                }
            }
            GpFileClose(r);
            GpFileClose(w);
        });
        EXPECT_EQ(got, c.want);
        if (c.op == gphost::kCardRead) {
            // Calls 3 and 4 fail, so just the first two bytes of "abcdef" arrive.
            EXPECT_EQ(read, "ab") << "a failed read reads nothing";
        }
        if (c.op == gphost::kCardWrite) {
            // The first call fails and its "w" is lost. The text starts with "x" at offset 0, so
            // the failed write did not move the position either.
            EXPECT_EQ(testutil::read_text(root / "b.txt"), "xyz") << "a failed write writes nothing";
        }
    }
    // The last round may not leave a fault behind for tests that run later in the same process.
    card::clear_faults();
}

TEST_F(Card, FaultsCountAcrossProgramStarts) {
    file("A.TXT", "a");
    // Set before the first program starts. The first open is call 1 and works, the second
    // program's open is call 2 and fails, and the third works again, since a fault set without a
    // count hits one call.
    card::fail_nth(gphost::kCardOpen, 2);
    GpFileHandle f = 0;
    mounted([&] { EXPECT_EQ(GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f), GP_CARD_OK); });
    mounted([&] { EXPECT_EQ(GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f), GP_CARD_ERR_IO); });
    mounted([&] { EXPECT_EQ(GpFileOpen("gp:\\a.txt", GP_FILE_READ, &f), GP_CARD_OK); });
}

TEST_F(Card, AFullCard) {
    file("OLD.TXT", "old");
    mounted([&] {
        GpFileHandle w = 0, f = 0;
        // Opened before the card is full, so that there is a handle to try a write with.
        ASSERT_EQ(GpFileOpen("gp:\\old.txt", GP_FILE_WRITE, &w), GP_CARD_OK);
        card::set_full(true);
        EXPECT_EQ(GpFileCreate("gp:\\new.txt", GP_FILE_REPLACE, &f), GP_CARD_ERR_FULL);
        EXPECT_EQ(GpFileCreate("gp:\\old.txt", GP_FILE_REPLACE, &f), GP_CARD_ERR_DENIED) << "open: not replaced";
        EXPECT_EQ(GpFileWrite(w, "NEW", 3), GP_CARD_ERR_FULL);
        // A write of no bytes needs no room and succeeds on the full card.
        EXPECT_EQ(GpFileWrite(w, "", 0), GP_CARD_OK);
        GpFileClose(w);
        // The same create gave DENIED while the file was open and gives FULL now that it is
        // closed, so the check for an open file comes first.
        EXPECT_EQ(GpFileCreate("gp:\\old.txt", GP_FILE_REPLACE, &f), GP_CARD_ERR_FULL);
        card::set_full(false);
        EXPECT_EQ(GpFileCreate("gp:\\new.txt", GP_FILE_REPLACE, &f), GP_CARD_OK);
        GpFileClose(f);
    });
    // Neither the refused write nor the refused replace changed the file; a replace must not empty
    // it before it finds that there is no room.
    EXPECT_EQ(testutil::read_text(root / "OLD.TXT"), "old");
}

TEST_F(Card, TraceAndJournalOfFiles) {
    file("gpsys/plugins/GXEBOOT.PLG", "PLG");
    TraceCapture trace(h);
    mounted([&] {
        GpFileHandle f = 0;
        ASSERT_EQ(GpFileCreate("gp:\\gpsys\\param.tmp", GP_FILE_REPLACE, &f), GP_CARD_OK);
        GpFileWrite(f, "12345", 5);
        GpFileWrite(f, "678", 3);
        GpFileClose(f);
        GpFileOpen("gp:\\gpsys\\nothere.plg", GP_FILE_READ, &f);
        GpFileRemove("gp:\\gpsys\\param.tmp");
        GpFileRemove("gp:\\gpsys\\param.tmp");
        GpFileCreate("gp:\\nodir\\exit.tmp", GP_FILE_REPLACE, &f);
        ASSERT_EQ(GpFileOpen("gp:\\gpsys\\plugins\\gxeboot.plg", GP_FILE_READ, &f), GP_CARD_OK);
        GpFileClose(f);  // reads leave no entry
    });
    // In the rows for failed calls, bytes holds the result code and not a length. The two writes
    // of 5 and 3 bytes make one entry of 8.
    struct Want {
        const char *op, *path;
        std::uint32_t bytes;
    } want[] = {
        {"create", "gp:\\gpsys\\param.tmp", 0},
        {"write", "gp:\\gpsys\\param.tmp", 8},
        {"open-failed", "gp:\\gpsys\\nothere.plg", GP_CARD_ERR_NOT_FOUND},
        {"remove", "gp:\\gpsys\\param.tmp", 0},
        {"remove-failed", "gp:\\gpsys\\param.tmp", GP_CARD_ERR_NOT_FOUND},
        {"create-failed", "gp:\\nodir\\exit.tmp", GP_CARD_ERR_NOT_FOUND},
    };
    const auto &files = h.journal().files;
    // The sizes must match before the loop indexes both lists. The open and close of gxeboot.plg
    // at the end would show up here as a seventh entry.
    ASSERT_EQ(files.size(), std::size(want));
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].op, want[i].op) << i;
        EXPECT_EQ(files[i].path, want[i].path) << i;
        EXPECT_EQ(files[i].bytes, want[i].bytes) << i;
    }
    for (const char *line : {"file create \"gp:\\gpsys\\param.tmp\"", "file write \"gp:\\gpsys\\param.tmp\": 8 bytes",
                             "file open failed \"gp:\\gpsys\\nothere.plg\": 4 not found",
                             "file remove \"gp:\\gpsys\\param.tmp\"", "file create failed \"gp:\\nodir\\exit.tmp\""})
        EXPECT_EQ(trace.count(line), 1u) << line;
}

// ---------------------------------------------------------------- the chip

namespace {

// The byte sequences a card-ID reader sends, through the operation pointers.
void write_byte(u8 b) {
    sm_read_dis_gp32();
    sm_write_gp32(b);
    sm_read_en_gp32();
}

// Turns the bus to reading for n bytes and leaves it switched off reading afterwards. The chip
// must have been selected by the caller, or the bytes come back as 0xFF.
std::vector<u8> read_bytes(int n) {
    std::vector<u8> out;
    sm_read_en_gp32();
    for (int i = 0; i < n; ++i) out.push_back(sm_read_gp32());
    sm_read_dis_gp32();
    return out;
}

// The bytes go out between SM_CLE_EN and SM_CLE_DIS, which makes the chip take them as commands;
// addresses does the same with the other pair of signals.
void commands(std::initializer_list<u8> bytes) {
    SM_CLE_EN();
    for (u8 b : bytes) write_byte(b);
    SM_CLE_DIS();
}

void addresses(int n) {
    SM_ALE_EN();
    for (int i = 0; i < n; ++i) write_byte(0x00);
    SM_ALE_DIS();
}

// Resets the chip with 0xFF, asks for the ID and reads maker, device and third byte in that order.
// It leaves the chip selected, and ChipLogAndBusDiscipline goes on from there.
std::vector<u8> read_id() {
    SM_CHIP_EN();
    commands({0xFF});
    sm_busy_gp32();
    commands({0x90});
    addresses(1);
    return read_bytes(3);
}

// Switches the chip off before it is switched on, since read_id may have left it selected. The
// command sequence depends on the maker and the number of address bytes on the device, so both
// come from the caller.
std::vector<u8> read_unique_id(std::initializer_list<u8> sequence, int address_bytes) {
    SM_CHIP_DIS();
    SM_CHIP_EN();
    commands(sequence);
    addresses(address_bytes);
    sm_busy_gp32();
    auto area = read_bytes(256);
    SM_CHIP_DIS();
    return area;
}

std::vector<u8> read_spare(int address_bytes) {
    SM_CHIP_EN();
    commands({0x50});
    addresses(address_bytes);
    sm_busy_gp32();
    auto spare = read_bytes(8);
    SM_CHIP_DIS();
    return spare;
}

// Copies the array into a vector so that it can be compared and printed as a whole.
std::vector<u8> area_of(const CardChipState &c) { return std::vector<u8>(c.id_area, c.id_area + 256); }

}  // namespace

TEST_F(Card, ChipDefaults) {
    CardChipState c = card::default_chip();
    EXPECT_EQ(c.maker, 0xEC);
    EXPECT_EQ(c.device, 0x75);
    EXPECT_EQ(c.third, 0xA5);
    // The area is eight copies of a 32-byte group: 16 bytes of ID, then the same bytes inverted.
    // In group 0 byte 0 is "G" (0x47), so byte 16 is 0xB8. The cast is needed because ~ works on
    // an int and would give a negative number.
    for (int g = 0; g < 8; ++g)
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c.id_area[32 * g + i], static_cast<u8>("GPSIM-CARD-ID-01"[i]));
            EXPECT_EQ(c.id_area[32 * g + 16 + i], static_cast<u8>(~c.id_area[32 * g + i]));
        }
    EXPECT_EQ(std::vector<u8>(c.spare, c.spare + 8), (std::vector<u8>{0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(Card, ChipAnswersTheIdentityCommands) {
    // A case answers when both parts fit: the sequence belongs to the maker, and the address bytes
    // to the device, three for 0x75 and four for 0x76 and 0x79. The failing rows get one part
    // wrong, or put a reset into the sequence.
    struct Case {
        const char *name;
        u8 maker, device;
        std::initializer_list<u8> sequence;
        int address_bytes;
        bool answers;
    } cases[] = {
        {"0xEC, three address bytes", 0xEC, 0x75, {0x30, 0x65, 0x00}, 3, true},
        {"0x98, four address bytes", 0x98, 0x79, {0x5A, 0xB5, 0x00}, 4, true},
        {"device 0x76 takes four", 0xEC, 0x76, {0x30, 0x65, 0x00}, 4, true},
        {"device 0x76 given three", 0xEC, 0x76, {0x30, 0x65, 0x00}, 3, false},
        {"device 0x75 given four", 0xEC, 0x75, {0x30, 0x65, 0x00}, 4, false},
        {"the other maker's sequence", 0x98, 0x75, {0x30, 0x65, 0x00}, 3, false},
        {"sequence broken by a reset", 0xEC, 0x75, {0x30, 0xFF, 0x65, 0x00}, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardChipState chip = card::default_chip();
        chip.maker = c.maker;
        chip.device = c.device;
        // 7 is odd, so the 256 values are all different in a byte. An area read from the wrong
        // offset would show, and so would the row of 0xFF bytes that a silent chip gives.
        for (int i = 0; i < 256; ++i) chip.id_area[i] = static_cast<u8>(i * 7 + 1);
        card::set_chip(chip);
        mounted([&] {
            EXPECT_EQ(read_id(), (std::vector<u8>{c.maker, c.device, 0xA5}));
            auto area = read_unique_id(c.sequence, c.address_bytes);
            if (c.answers)
                EXPECT_EQ(area, area_of(chip));
            else
                EXPECT_EQ(area, std::vector<u8>(256, 0xFF));
            // The spare bytes are read with the right number of address bytes in the failing cases
            // too, so a refused ID sequence must not stop the chip from answering the next
            // command.
            int cycles = c.device == 0x75 ? 3 : 4;
            EXPECT_EQ(read_spare(cycles), (std::vector<u8>{0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        });
    }
}

TEST_F(Card, ChipLogAndBusDiscipline) {
    mounted([&] {
        // Removes whatever the mount left in the log, so that the lists below hold the bytes of
        // read_id alone.
        card::clear_chip_log();
        read_id();
        EXPECT_EQ(card::chip_bytes(ChipEvent::Command), (std::vector<u8>{0xFF, 0x90}));
        EXPECT_EQ(card::chip_bytes(ChipEvent::Address), (std::vector<u8>{0x00}));
        EXPECT_EQ(card::chip_bytes(ChipEvent::Read), (std::vector<u8>{0xEC, 0x75, 0xA5}));
        EXPECT_EQ(card::chip_log().front().kind, ChipEvent::ChipOn);

        // A byte written while the bus reads does not reach the chip; a
        // read while the bus writes gives 0xFF.
        card::clear_chip_log();
        SM_CHIP_EN();
        SM_CLE_EN();
        sm_read_en_gp32();
        // The bus was switched to reading just before, so this byte must be logged as ignored and
        // not as a command.
        sm_write_gp32(0x90);
        sm_read_dis_gp32();
        SM_CLE_DIS();
        EXPECT_EQ(card::chip_bytes(ChipEvent::Ignored), (std::vector<u8>{0x90}));
        EXPECT_TRUE(card::chip_bytes(ChipEvent::Command).empty());
        commands({0x90});
        addresses(1);
        sm_read_dis_gp32();
        EXPECT_EQ(sm_read_gp32(), 0xFF) << "bus not switched to reading";
        // Gives the first ID byte, so the read that got 0xFF above did not use it up.
        EXPECT_EQ(read_bytes(1), std::vector<u8>{0xEC});
        SM_CHIP_DIS();
        EXPECT_EQ(read_bytes(1), std::vector<u8>{0xFF}) << "chip not selected";
        h.state().card.present = 0;
        EXPECT_EQ(read_id(), std::vector<u8>(3, 0xFF)) << "no card: nothing answers";
    });
    EXPECT_FALSE(card::chip_log().empty()) << "the log outlives the program for tests";
}

TEST(CardChipSettings, Parse) {
    // 512 digits make 256 bytes. The first four are changed so that byte 0 is 0x00 and byte 1 is
    // 0xFF, which shows up swapped digits or a wrong offset.
    std::string area(512, '0');
    area.replace(0, 4, "00ff");
    // The position of the rows matters: the checks after the loop parse rows 2, 3 and 4 again by
    // index. New rows belong at the end.
    struct Case {
        std::string text;
        bool ok;
        std::string error_part;
    } cases[] = {
        {"", true, ""},
        {"# only a comment\n\n", true, ""},
        {"maker=0x98\ndevice = 121\nthird=0xA6  # not A5\nspare=55 AA 00 00 00 00 00 01\n", true, ""},
        {"id=00112233445566778899AABBCCDDEEFF\n", true, ""},
        {"area=" + area + "\n", true, ""},
        {"maker=0x100\n", false, "line 1: \"maker\" needs a byte value"},
        {"maker=-1\n", false, "needs a byte value"},
        {"\nmaker\n", false, "line 2: expected key=value"},
        {"colour=1\n", false, "is not a chip setting"},
        {"maker=1\nmaker=2\n", false, "line 2: \"maker\" is given twice"},
        {"id=00112233445566778899AABBCCDDEEFF\narea=" + area + "\n", false, "id and area are one setting"},
        {"id=0011\n", false, "needs 32 hex digits"},
        {"spare=GG00000000000000\n", false, "needs 16 hex digits"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as zeros, so a default seen in the result was put there by the parser.
        CardChipState chip{};
        std::string error;
        EXPECT_EQ(card::parse_chip_settings(c.text, &chip, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        }
    }
    CardChipState chip{};
    std::string error;
    ASSERT_TRUE(card::parse_chip_settings(cases[2].text, &chip, &error));
    EXPECT_EQ(chip.maker, 0x98);
    // The text gives 121 in decimal, which is 0x79; the other numbers in that row are in hex.
    EXPECT_EQ(chip.device, 0x79);
    EXPECT_EQ(chip.third, 0xA6);
    EXPECT_EQ(chip.spare[0], 0x55);
    EXPECT_EQ(chip.spare[7], 0x01);
    EXPECT_EQ(area_of(chip), area_of(card::default_chip())) << "keys not given keep the default";
    ASSERT_TRUE(card::parse_chip_settings(cases[3].text, &chip, &error));
    // An id of 16 bytes is spread over the eight groups. In the last group byte 239 is the last ID
    // byte, 0xFF, and byte 255 is its inverse, 0x00.
    EXPECT_EQ(chip.id_area[32 * 7 + 15], 0xFF);
    EXPECT_EQ(chip.id_area[32 * 7 + 31], 0x00);
    ASSERT_TRUE(card::parse_chip_settings(cases[4].text, &chip, &error));
    // An area is taken byte for byte, with no inverted half worked out from it.
    EXPECT_EQ(chip.id_area[1], 0xFF);
    EXPECT_EQ(chip.id_area[2], 0x00);
}

TEST_F(Card, ChipSettingsFromAFile) {
    testutil::write_text(tmp / "chip.txt", "maker=0x98\ndevice=0x79\n");
    std::string error;
    ASSERT_TRUE(card::load_chip_settings((tmp / "chip.txt").string(), &error)) << error;
    EXPECT_EQ(card::chip().maker, 0x98);
    // The loaded settings must reach the chip a program talks to, and not just the value
    // card::chip() returns. The third byte was not in the file and keeps its default of 0xA5.
    mounted([&] { EXPECT_EQ(read_id(), (std::vector<u8>{0x98, 0x79, 0xA5})); });
    testutil::write_text(tmp / "bad.txt", "maker=zz\n");
    EXPECT_FALSE(card::load_chip_settings((tmp / "bad.txt").string(), &error));
    // The message names the file, so a caller can print it as it is.
    EXPECT_NE(error.find("bad.txt"), std::string::npos);
    EXPECT_EQ(card::chip().maker, 0x98) << "a bad file changes nothing";
    EXPECT_FALSE(card::load_chip_settings((tmp / "none.txt").string(), &error));
}
