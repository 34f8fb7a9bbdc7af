// modlist's screen, run in this process: the program's own source is built
// into this test program (which has no other GpMain), and the journal of
// texts drawn shows what it drew, where and in which colours.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "forge.hpp"
#include "gphost/harness.hpp"
#include "gphost/heap.hpp"
#include "modules.h"

using namespace modtest;

namespace {

const Bytes kKernel = Pattern(133, 9);  // the table lies at 0x808C

// One call of style: the text, its place, its colour and outline colour.
struct Line {
    std::string text;
    int x, y, colour, outline;
    bool operator==(const Line &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Line &l) {
    return o << '"' << l.text << "\" at " << l.x << "," << l.y << " colour " << l.colour << "/" << l.outline;
}

// The texts drawn, read as style calls: the text nine times in the outline
// colour at x - 1 to x + 1 (outer) by y - 1 to y + 1 (inner), then once at
// (x, y) in its colour, all on page 0.
std::vector<Line> Lines(const std::vector<gphost::TextRecord> &texts) {
    EXPECT_EQ(texts.size() % 10, 0u) << "ten texts a style call";
    std::vector<Line> lines;
    for (std::size_t i = 0; i + 10 <= texts.size(); i += 10) {
        const gphost::TextRecord &t = texts[i + 9];
        for (int k = 0; k < 9; ++k) {
            const gphost::TextRecord &o = texts[i + k];
            EXPECT_EQ(o.text, t.text);
            EXPECT_EQ(o.x, t.x - 1 + k / 3) << t.text << ", outline " << k;
            EXPECT_EQ(o.y, t.y - 1 + k % 3) << t.text << ", outline " << k;
            EXPECT_EQ(o.colour, texts[i].colour);
        }
        for (int k = 0; k < 10; ++k) EXPECT_EQ(texts[i + k].page, 0);
        lines.push_back({t.text, t.x, t.y, t.colour, texts[i].colour});
    }
    return lines;
}

// One run of modlist on a fresh console with the image in flash and the key
// script; the style calls it drew.
struct Shown {
    gphost::Harness h;
    gphost::RunResult result;
    std::vector<Line> lines;

    explicit Shown(const Bytes &image, const std::string &keys = "wait 100\npress A\n") {
        h.set_flash(image);
        EXPECT_TRUE(h.set_keys(keys));
        result = h.run([] { GpMain(nullptr); }, "modlist");
        EXPECT_EQ(result.reason, gphost::EndReason::Exit) << result.message;
        EXPECT_EQ(h.journal().exits, 1);
        EXPECT_EQ(gphost::heap::live_count(), 0u) << "modlist leaves no block behind";
        lines = Lines(h.journal().texts);
    }
};

const Line kKernelLine = {"Kernel size: 133 B", 5, 2, 224, 0};
const Line kNoModules = {"No modules found", 5, 17, 255, 0};

}  // namespace

// No table, a bad table and an empty one look the same; the kernel size is
// the word as stored, not raised to a multiple of 4.
TEST(Modlist, NoModules) {
    const Bytes empty = Forge(kKernel, {});
    const Bytes two = Forge(kKernel, {Resource(Pattern(8, 1)), Resource(Pattern(8, 2))});
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(two.empty());
    Bytes noTable = two;
    noTable[TableAt(two)] = 'z';
    Bytes badTable = two;
    PutWord(badTable, EntryAt(two, 0) + 32, 0x80000);
    struct Case {
        const char *what;
        Bytes image;
        std::string kernelLine;
    };
    const Case cases[] = {
        {"empty table", empty, kKernelLine.text},
        {"no table", noTable, kKernelLine.text},
        {"bad table", badTable, kKernelLine.text},
        {"erased flash", {}, "Kernel size: 4294967295 B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Line> expected = {
            {c.kernelLine, 5, 2, 224, 0},
            kNoModules,
            {"END !!!", 5, 32, 224, 0},
        };
        EXPECT_EQ(Shown(c.image).lines, expected);
    }
}

TEST(Modlist, TwoEntries) {
    const Bytes image = Forge(kKernel, {Module(Pattern(1000, 1), "game"), Resource(Text("abc"))});
    ASSERT_FALSE(image.empty());
    const std::vector<Line> expected = {
        kKernelLine,
        {"Module number: 2", 5, 17, 255, 0},
        {"* Module 00 @ 0x80dc : 1004 B", 5, 32, 252, 224},
        {"   name: game", 5, 47, 14, 255},
        {"* Module 01 @ 0x84c8 : 3 B", 5, 62, 252, 224},
        {"   name: mod01", 5, 77, 14, 255},
        {"END !!!", 5, 92, 224, 0},
    };
    Shown shown(image);
    EXPECT_EQ(shown.lines, expected);
    EXPECT_TRUE(shown.h.journal().flips.empty()) << "modlist draws on page 0 and shows nothing else";

    // Page 0 is white but for the texts, in the five colours of the lines.
    std::map<int, int> colours;
    for (std::uint8_t p : shown.h.state().lcd.pages[0]) colours[p]++;
    EXPECT_EQ(colours.size(), 5u);
    for (int c : {255, 224, 252, 14, 0}) EXPECT_GT(colours[c], 0) << "colour " << c;
    EXPECT_GT(colours[255], 320 * 240 / 2);
}

// The list does not scroll, and nothing is drawn beyond the screen: lines
// whose y lies at or below the bottom row are left out, "END !!!" (y = 242
// with seven entries) among them.
TEST(Modlist, ListLongerThanTheScreen) {
    const std::string t32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    for (int entries : {7, 10}) {
        SCOPED_TRACE(std::to_string(entries) + " entries");
        std::vector<Entry> list;
        for (int i = 0; i < entries; ++i) list.push_back(Resource(Pattern(4, i), t32));
        const Bytes image = Forge(kKernel, list);
        ASSERT_FALSE(image.empty());
        Shown shown(image);
        ASSERT_EQ(shown.lines.size(), 2u + 2 * 7) << "the lines of records 0 to 6";
        EXPECT_EQ(shown.lines[1].text, "Module number: " + std::to_string(entries));
        EXPECT_EQ(shown.lines.back(), (Line{"   name: " + t32, 5, 227, 14, 255}));
        for (const gphost::TextRecord &t : shown.h.journal().texts) EXPECT_LT(t.y, 240) << t.text;
    }
}

// The wait ends on the first key word that is not 0, also a button held
// before the screen was complete.
TEST(Modlist, WaitsForAnyKey) {
    const Bytes image = Forge(kKernel, {});
    ASSERT_FALSE(image.empty());
    struct Case {
        const char *keys;
        std::uint64_t from, to;  // run time at the end
    };
    for (const Case &c : {Case{"hold A 5000\n", 0, 2}, Case{"wait 2000\npress B\n", 2000, 2002},
                          Case{"wait 30\nhold START+SELECT 10\n", 30, 32}}) {
        SCOPED_TRACE(c.keys);
        Shown shown(image, c.keys);
        EXPECT_GE(shown.h.state().time.elapsed, c.from);
        EXPECT_LE(shown.h.state().time.elapsed, c.to);
    }
}
