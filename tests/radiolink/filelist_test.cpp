// The directory listing: names and kinds of a card directory, its order
// with the sort option off and on, the record's layout as the link
// carries it, the listings that come out empty, and the checks of a record
// received from a peer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "options.h"
#include "rltest.hpp"
#include "shell.h"

using namespace rltest;
using gphost::Harness;
using testutil::TempDir;

// ---- A listing built by hand ---------------------------------------------------
// The test program is linked with --wrap for the two listing calls: for the
// directory g_hand_dir they give the names of g_hand_names in that order,
// as a file system other than the layer's card may list them; any other
// directory is the card's.

static std::string g_hand_dir;
// The last listing stays here after its test, but by_hand looks only at g_hand_dir, so clearing
// that string is enough to go back to the card.
static std::vector<std::string> g_hand_names;

// With --wrap the linker sends outside references to a listing call to its __wrap_ function and
// gives the original the name __real_. The listing code under test therefore needs no hook of its
// own.
extern "C" int __real_GpDirEnumNum(const char *dir, u32 *count);
extern "C" int __real_GpDirEnumList(const char *dir, u32 first, u32 count, void *slots, u32 *readCount);

// The match is exact, so g_hand_dir must be spelled like the path the listing call receives,
// closing backslash included. A null dir or an empty g_hand_dir matches nothing and the call goes
// through to the card.
static bool by_hand(const char *dir) { return !g_hand_dir.empty() && dir && g_hand_dir == dir; }

// Both wrappers must agree on what counts as the hand-built directory: a count from g_hand_names
// followed by names from the card would give a listing that belongs to neither.
extern "C" int __wrap_GpDirEnumNum(const char *dir, u32 *count) {
    if (!by_hand(dir)) return __real_GpDirEnumNum(dir, count);
    *count = static_cast<u32>(g_hand_names.size());
    return GP_CARD_OK;
}

// Copies names from index first onward into slots of GP_DIR_SLOT_SIZE bytes and reports how many
// it wrote, so a caller may fetch the listing in one go or in parts.
extern "C" int __wrap_GpDirEnumList(const char *dir, u32 first, u32 count, void *slots, u32 *readCount) {
    if (!by_hand(dir)) return __real_GpDirEnumList(dir, first, count, slots, readCount);
    u32 got = 0;
    // Stops at the caller's count or at the end of the names, whichever comes first. With 5 names,
    // first 3 and count 4, slots 0 and 1 get names 3 and 4 and got ends at 2; a first of 5 or more
    // gives 0.
    for (u32 i = first; got < count && i < g_hand_names.size(); ++i, ++got) {
        char *slot = static_cast<char *>(slots) + got * GP_DIR_SLOT_SIZE;
        // The copy below takes the characters without their terminator, so this clearing is what
        // ends the name. A hand-made name must therefore be shorter than a slot, as nothing here
        // checks its length.
        std::memset(slot, 0, GP_DIR_SLOT_SIZE);
        std::memcpy(slot, g_hand_names[i].c_str(), g_hand_names[i].size());
    }
    *readCount = got;
    return GP_CARD_OK;
}

namespace {

// One-letter kinds keep the tables of expected entries readable; they stand for the values stored
// in the record's kind field.
constexpr std::uint32_t O = FILE_KIND_OTHER, N = FILE_KIND_NAVIG, D = FILE_KIND_DIR, P = FILE_KIND_PROGRAM;

// Lists `path` of the card folder (or no card when card is null) with the
// sort option given, into a record that starts full of junk.
std::unique_ptr<FileList> list_card(Harness &h, const char *card, bool sort, const char *path = "gp:\\",
                                    bool mount = true) {
    if (card) h.set_card_dir(card);
    auto l = new_list();
    // A field that GetFileList forgets to write then shows up as 0x5A bytes instead of passing as
    // a lucky 0. The path and active fields are set again below because the tests expect to find
    // them unchanged.
    std::memset(l.get(), 0x5A, sizeof *l);
    std::memset(l->path, 0, sizeof l->path);
    std::strcpy(l->path, path);
    // Four different bytes, so the layout test notices a changed value as well as a swapped byte
    // order.
    l->active = 0x01020304;
    auto r = h.run([&] {
        // Left out for the case of a card that is present but not mounted.
        if (mount) GpFatInit();
        // The listing draws its loading message, so the screens have to be open before GetFileList
        // is called.
        open_screens(0);
        // Set inside the run and before GetFileList, so that each listing is made with the option
        // its test asks for.
        options[OPT_SORT] = sort ? 1 : 0;
        GetFileList(l.get());
    });
    // An ASSERT cannot be used in a function that returns a value. After a failed run the caller
    // still gets the record, with whatever the run left in it.
    EXPECT_TRUE(r.returned) << r.message;
    return l;
}

// A card of every kind of entry in the root.
void mixed_card(const TempDir &t) {
    // The lower-case names b.txt and x.gxb separate an order that ignores case from one by
    // character code, where they come after all the capitals.
    put_file(t.path(), "b.txt");
    put_file(t.path(), "A.GXB");
    // Same extension as A.GXB but in small letters; the tables expect kind O for it, so the
    // extension counts only in capitals.
    put_file(t.path(), "x.gxb");
    // Program contents under an extension that is not taken for a program: the expected kind is O,
    // so contents alone do not make one.
    put_file(t.path(), "GAME.GXE", gxf_file());
    // For BIN, FXE and GXF the extension is not enough. Each comes once with fitting contents
    // (expected P) and once with contents that are no program (expected O).
    put_file(t.path(), "BAD.BIN", not_a_program());
    put_file(t.path(), "GOOD.BIN", firmware_file());
    put_file(t.path(), "P.FXE", fxe_file());
    put_file(t.path(), "Q.FXE", not_a_program());
    put_file(t.path(), "G.GXF", gxf_file());
    put_file(t.path(), "H.GXF", not_a_program());
    // AB.TXT and ABC.TXT share a beginning and part at '.' against 'C', which puts the shorter
    // name first; Abd.txt adds a small letter in the third place.
    put_file(t.path(), "AB.TXT");
    put_file(t.path(), "ABC.TXT");
    put_file(t.path(), "Abd.txt");
    put_file(t.path(), "M.AXF");
    // A capital Z and a small a: by character code ZDIR comes before adir, while an order that
    // ignores case has them the other way round.
    put_dir(t.path(), "ZDIR");
    put_dir(t.path(), "adir");
}

}  // namespace

TEST(FileList, TheRecordIsLaidOutAsTheLinkCarriesIt) {
    TempDir t;
    put_dir(t.path(), "GAMES");
    put_file(t.path(), "README.TXT");
    Harness h;
    auto l = list_card(h, t.str().c_str(), true);
    Bytes b = bytes_of(*l);
    // The path takes 256 bytes, the count 4, the 1000 entries 20 each and the last three words 12:
    // 256 + 4 + 20000 + 12 = 20272.
    ASSERT_EQ(b.size(), 20272u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[0])), "gp:\\");
    EXPECT_EQ(word_at(b, 256), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[260])), "GAMES");
    // An entry is a name field of 16 bytes followed by its kind, so the first kind is at 260 + 16
    // = 276 and the second entry starts at 280.
    EXPECT_EQ(word_at(b, 276), D);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[280])), "README.TXT");
    EXPECT_EQ(word_at(b, 296), O);
    // GAMES is 5 characters long, so its terminator and padding run from 265 to 275. Junk left
    // there would travel over the link with the record.
    for (std::size_t i = 260 + 5; i < 276; ++i) EXPECT_EQ(b[i], 0) << "the name field is padded with 0 at " << i;
    // Two entries end at 260 + 2 * 20 = 300. ASSERT stops at the first wrong byte, which saves
    // thousands of further messages.
    for (std::size_t i = 300; i < 20260; ++i) ASSERT_EQ(b[i], 0) << "entries from count on are 0, byte " << i;
    EXPECT_EQ(word_at(b, 20260), 0x01020304u) << "active is kept";
    EXPECT_EQ(word_at(b, 20264), 0u) << "selected";
    EXPECT_EQ(word_at(b, 20268), 0u) << "top";
}

TEST(FileList, KindsAndOrderWithTheSortOptionOffAndOn) {
    TempDir t;
    mixed_card(t);
    // With the option off the record keeps the card's own order, which ignores case: b.txt comes
    // before BAD.BIN because '.' is lower than 'A', and adir stands among the files.
    const std::vector<Entry> card_order = {
        {"A.GXB", P}, {"AB.TXT", O}, {"ABC.TXT", O}, {"Abd.txt", O},  {"adir", D},   {"b.txt", O},
        {"BAD.BIN", O}, {"G.GXF", P}, {"GAME.GXE", O}, {"GOOD.BIN", P}, {"H.GXF", O}, {"M.AXF", P},
        {"P.FXE", P},  {"Q.FXE", O},  {"x.gxb", O},    {"ZDIR", D},
    };
    // With the option on the directories come first, and each group is ordered by character code.
    // That is why ZDIR precedes adir, and b.txt and x.gxb close the list.
    const std::vector<Entry> sorted = {
        {"ZDIR", D},    {"adir", D},   {"A.GXB", P}, {"AB.TXT", O},   {"ABC.TXT", O}, {"Abd.txt", O},
        {"BAD.BIN", O}, {"G.GXF", P},  {"GAME.GXE", O}, {"GOOD.BIN", P}, {"H.GXF", O}, {"M.AXF", P},
        {"P.FXE", P},   {"Q.FXE", O},  {"b.txt", O},  {"x.gxb", O},
    };
    for (bool sort : {false, true}) {
        Harness h;
        auto l = list_card(h, t.str().c_str(), sort);
        EXPECT_EQ(entries_of(*l), sort ? sorted : card_order) << "sort " << sort;
        // The record started as junk, so a 0 here shows that the listing itself resets the cursor
        // fields.
        EXPECT_EQ(l->selected, 0u);
        EXPECT_EQ(l->top, 0u);
    }
}

// The path names a folder below the root and ends in a backslash. Only INNER and APP.GXB change
// places between the two results, since this card already lists "." and ".." first and in that
// order.
TEST(FileList, ASubdirectoryListsItsNavigationEntriesFirstWhenSorted) {
    TempDir t;
    put_file(t.path(), "SUB/ZED.TXT");
    put_file(t.path(), "SUB/APP.GXB");
    put_dir(t.path(), "SUB/INNER");
    for (bool sort : {false, true}) {
        Harness h;
        auto l = list_card(h, t.str().c_str(), sort, "gp:\\SUB\\");
        std::vector<Entry> want = sort ? std::vector<Entry>{{".", N}, {"..", N}, {"INNER", D}, {"APP.GXB", P}, {"ZED.TXT", O}}
                                       : std::vector<Entry>{{".", N}, {"..", N}, {"APP.GXB", P}, {"INNER", D}, {"ZED.TXT", O}};
        EXPECT_EQ(entries_of(*l), want) << "sort " << sort;
    }
}

// Whatever order the file system lists "." and ".." in, among the other
// entries or after them, the sorted listing puts "." first and ".." second
// (navigTop answers "first" for either, so the sort alone may leave ".."
// before "."); unsorted, the file system's order stays.
TEST(FileList, SortedTheNavigationEntriesComeDotThenDotDotFromAnyListing) {
    TempDir t;
    put_file(t.path(), "SUB/ZED.TXT");
    put_file(t.path(), "SUB/APP.GXB");
    put_dir(t.path(), "SUB/INNER");
    // The navigation pair comes swapped at the front, swapped and apart, swapped at the end,
    // already in order, and in order but apart. Each case starts from a different arrangement, so
    // a sort that works by luck for one of them fails on another.
    const std::vector<std::vector<std::string>> listings = {
        {"..", ".", "ZED.TXT", "INNER", "APP.GXB"},
        {"ZED.TXT", "..", "INNER", ".", "APP.GXB"},
        {"APP.GXB", "INNER", "ZED.TXT", "..", "."},
        {".", "..", "APP.GXB", "INNER", "ZED.TXT"},
        {"INNER", ".", "APP.GXB", "..", "ZED.TXT"},
    };
    const std::vector<Entry> sorted = {{".", N}, {"..", N}, {"INNER", D}, {"APP.GXB", P}, {"ZED.TXT", O}};
    // Gives the kind expected for a name, so that the unsorted result can be built from any of the
    // listings.
    auto kind_of = [](const std::string &name) {
        return name == "." || name == ".." ? N : name == "INNER" ? D : name == "APP.GXB" ? P : O;
    };
    // Must be the same text as the path given to list_card below; otherwise by_hand would not
    // match and the card's own order would be tested instead.
    g_hand_dir = "gp:\\SUB\\";
    for (const auto &names : listings) {
        g_hand_names = names;
        std::string order;
        std::vector<Entry> as_listed;
        for (const std::string &n : names) {
            order += n + " ";
            as_listed.push_back({n, kind_of(n)});
        }
        // The same names are listed with the option on and off: the first must always give the one
        // sorted table, the second must hand back the names exactly as listed.
        for (bool sort : {true, false}) {
            Harness h;
            auto l = list_card(h, t.str().c_str(), sort, "gp:\\SUB\\");
            EXPECT_EQ(entries_of(*l), sort ? sorted : as_listed) << "listed " << order << "sort " << sort;
        }
    }
    // Without this a later test that lists the same path would get these names instead of its
    // card. The checks above are EXPECTs, which do not leave the test, so this line is reached
    // even when one fails.
    g_hand_dir.clear();
}

TEST(FileList, ADirectoryNamedLikeAProgramIsAProgramThatCountsAsADirectory) {
    TempDir t;
    // A directory whose name has a program's extension: it is entered as kind P but still adds to
    // the directory tally.
    put_dir(t.path(), "D.GXB");
    put_dir(t.path(), "YDIR");
    put_dir(t.path(), "CDIR");
    put_file(t.path(), "ZZ.TXT");
    put_file(t.path(), "AA.TXT");
    put_file(t.path(), "MM.TXT");
    Harness h;
    auto l = list_card(h, t.str().c_str(), true);
    auto e = entries_of(*l);
    // An ASSERT, because the fixed indexes and ranges below need all six entries.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(std::count(e.begin(), e.end(), Entry{"D.GXB", P}), 1);
    // The directory tally is 3, but only two entries are of the directory
    // kind: the first by-name range takes them and one entry more.
    std::vector<Entry> first(e.begin(), e.begin() + 3);
    EXPECT_EQ(std::count(first.begin(), first.end(), Entry{"CDIR", D}), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), Entry{"YDIR", D}), 1);
    std::vector<std::string> names{e[0].name, e[1].name, e[2].name}, rest{e[3].name, e[4].name, e[5].name};
    // Which entry joins CDIR and YDIR in the first range is left open; each range only has to be
    // in name order. Both AA.TXT, CDIR, YDIR and CDIR, D.GXB, YDIR would pass, with the other
    // three sorted after them.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names[0] << names[1] << names[2];
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
}

TEST(FileList, UnreadableAndEmptyDirectoriesGiveAnEmptyRecord) {
    TempDir empty_dir, card_dir;
    put_file(card_dir.path(), "A.TXT");
    // Case holds bare pointers from c_str(), so these strings must stay alive and unchanged for
    // the whole loop.
    const std::string empty = empty_dir.str(), card = card_dir.str();
    struct Case {
        const char *name;
        const char *card;
        const char *path;
        bool mount;
    };
    // In the last two cases the card does hold a file, so an empty record there comes from the
    // missing mount or the missing directory and not from an empty card.
    for (Case k : {Case{"empty card", empty.c_str(), "gp:\\", true}, Case{"no card", nullptr, "gp:\\", true},
                   Case{"not mounted", card.c_str(), "gp:\\", false},
                   Case{"no such directory", card.c_str(), "gp:\\NONE\\", true}}) {
        Harness h;
        auto l = list_card(h, k.card, true, k.path, k.mount);
        EXPECT_EQ(l->count, 0u) << k.name;
        EXPECT_EQ(l->selected, 0u) << k.name;
        EXPECT_EQ(l->top, 0u) << k.name;
        Bytes b = bytes_of(*l);
        // These bytes are the 1000 entries. They began as 0x5A, so the listing has to clear them
        // even when it cannot read the directory.
        EXPECT_TRUE(std::all_of(b.begin() + 260, b.begin() + 20260, [](std::uint8_t v) { return v == 0; })) << k.name;
        EXPECT_EQ(std::string(l->path), k.path) << k.name;
    }
}

TEST(FileList, ADirectoryOfMoreEntriesThanTheRecordHoldsKeepsTheFirst) {
    TempDir t;
    // Starting at 10000 gives all names the same length, so name order is number order. 1003 files
    // are three more than the record holds.
    for (int i = 0; i < 1003; ++i) put_file(t.path(), "F" + std::to_string(10000 + i) + ".TXT");
    Harness h;
    auto l = list_card(h, t.str().c_str(), false);
    ASSERT_EQ(l->count, 1000u);
    EXPECT_EQ(std::string(l->entries[0].name), "F10000.TXT");
    // The last entry kept is number 999, so the three files F11000 to F11002 are the ones dropped.
    EXPECT_EQ(std::string(l->entries[999].name), "F10999.TXT");
}

TEST(FileList, TheReadingMessageShowsOnThePageShown) {
    TempDir t;
    Harness h;
    auto l = list_card(h, t.str().c_str(), false);
    // front() on an empty journal would be undefined, so the test stops here when nothing was
    // drawn.
    ASSERT_FALSE(h.journal().texts.empty());
    const auto &msg = h.journal().texts.front();
    EXPECT_EQ(msg.text, "LOADING: gp:\\");
    EXPECT_EQ(msg.page, 1) << "drawn while page 0 is the one drawn next";
    EXPECT_EQ(msg.colour, 255);
    // Drawing on the shown page means changing the page for a moment; if it were not put back, the
    // next drawing would land on the visible page.
    EXPECT_EQ(nflip, 0u) << "drawing goes back to the page it was on";
}

TEST(FileList, Comparators) {
    auto e = [](const char *name, std::uint32_t kind) {
        FileListEntry x{};
        std::strcpy(x.name, name);
        x.kind = kind;
        return x;
    };
    // navig is the answer expected from navigTop and dir the one from dirTop, both for the order
    // a, b.
    struct Case {
        FileListEntry a, b;
        int navig, dir;
    };
    // In these cases navigTop looks at a first: ".." gives -2 and "." gives -1. Only then does b
    // count, with 1 for ".." and 2 for "."; 3 means neither is a navigation entry. dirTop gives -1
    // when a is of the directory kind and b is not, and 1 otherwise, never 0, even for two of the
    // same kind.
    for (const Case &k : {
             Case{e("..", N), e(".", N), -2, 1},
             Case{e(".", N), e("..", N), -1, 1},
             Case{e("A", D), e("..", N), 1, -1},
             Case{e("A", O), e(".", N), 2, 1},
             Case{e("A", D), e("B", D), 3, 1},
             Case{e("A", O), e("B", D), 3, 1},
             Case{e("A", D), e("B", P), 3, -1},
             Case{e("A", O), e("B", O), 3, 1},
         }) {
        EXPECT_EQ(navigTop(&k.a, &k.b), k.navig) << k.a.name << " " << k.b.name;
        EXPECT_EQ(dirTop(&k.a, &k.b), k.dir) << k.a.name << " " << k.b.name;
    }
}

TEST(FileList, ARecordFromAPeerIsMadeSafeOrRefused) {
    auto l = make_list({{"A.TXT", O}, {"B", D}});
    // Fills all 16 bytes, so reading the name as a string would run on into the kind field.
    std::memset(l->entries[1].name, 'N', FILE_ENTRY_NAME_SIZE);   // no NUL
    std::strcpy(l->entries[5].name, "JUNK");                        // past count
    std::memset(l->path, 'p', sizeof l->path);
    EXPECT_TRUE(CheckFileList(l.get()));
    // The last of the 16 bytes becomes the terminator, which leaves 15 characters; the entry is
    // shortened, not refused.
    EXPECT_EQ(std::string(l->entries[1].name), std::string(15, 'N'));
    // The count is 2, so entry 5 is not part of the listing and is cleared.
    EXPECT_EQ(l->entries[5].name[0], 0);
    // The path is treated the same way: 256 bytes without an end become 255 characters and a NUL.
    EXPECT_EQ(std::string(l->path).size(), 255u);
    // One more than the entry array holds. Such a count cannot be repaired by cutting, so the
    // record is refused; 1000, the full array, is still accepted below.
    l->count = 1001;
    EXPECT_FALSE(CheckFileList(l.get()));
    l->count = 1000;
    EXPECT_TRUE(CheckFileList(l.get()));
}
