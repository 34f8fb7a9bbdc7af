// The pick list: the choice it returns for keys pressed, where it draws its
// box, title and items, how the highlight moves, and its bounds on long
// item texts and stray selections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics.h"
#include "shell_test.hpp"
#include "window.h"

using namespace shelltest;

namespace {

constexpr int G = kGround;

// A key script of one press (300 ticks held, 300 released) a key word,
// the first once the list's first 300-tick wait is over.
std::string presses(const std::vector<std::string> &keys) {
    std::string script = "wait 400\n";
    for (const auto &k : keys) script += "press " + k + "\n";
    return script;
}

class PickList : public ::testing::Test {
protected:
    // Runs fn on fresh screens (page 0 shown) under a key script.
    void run(const std::string &keys, const std::function<void()> &fn) {
        ASSERT_TRUE(h.set_keys(keys));
        auto r = h.run([&] {
            open_screens(1);
            fn();
        });
        ASSERT_TRUE(r.returned) << r.message;
    }
    // The texts drawn in colour c, in drawing order.
    std::vector<std::string> texts_in(int c) {
        std::vector<std::string> out;
        for (const auto &t : h.journal().texts)
            if (t.colour == c) out.push_back(t.text);
        return out;
    }
    const gphost::TextRecord *text_record(const std::string &text, int colour) {
        for (const auto &t : h.journal().texts)
            if (t.text == text && t.colour == colour) return &t;
        return nullptr;
    }
    gphost::Harness h;
};

struct ChoiceCase {
    const char *name;
    int selection;
    const char *items;
    std::string keys;
    int chosen;
};

void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }

const ChoiceCase kChoices[] = {
    {"OneItemA", -1, "only", presses({"A"}), 0},
    {"OneItemB", 0, "only", presses({"B"}), -1},
    {"SelectionZeroStartsOnTheFirst", 0, "a\nb\nc", presses({"A"}), 0},
    {"SelectionMinusOneStartsOnTheLast", -1, "a\nb\nc", presses({"A"}), 2},
    {"AnEmptyMiddleItemCanBeChosen", 0, "a\n\nc", presses({"DOWN", "A"}), 1},
    {"UpOnTheFirstGoesToTheLast", 0, "a\nb\nc", presses({"UP", "A"}), 2},
    {"DownOnTheLastGoesToTheFirst", -1, "a\nb\nc", presses({"DOWN", "A"}), 0},
    {"DownAndUpAgain", 0, "a\nb\nc\nd", presses({"DOWN", "DOWN", "UP", "A"}), 1},
    {"UpAndDownTogetherStay", 1, "a\nb\nc", presses({"UP+DOWN", "A"}), 1},
    {"DownWithAMovesThenChooses", 0, "a\nb\nc", presses({"DOWN+A"}), 1},
    {"BAfterMovesCancels", 0, "a\nb\nc", presses({"DOWN", "DOWN", "B"}), -1},
    {"AAndBTogetherCancel", 0, "a\nb\nc", presses({"A+B"}), -1},
    {"OtherKeysAreIgnored", 0, "a\nb\nc", presses({"LEFT", "RIGHT", "START", "DOWN", "A"}), 1},
    // A held key repeats at every pass, 300 ticks apart: read at about
    // 400, 700, 1000 and 1300.
    {"AHeldKeyRepeatsEveryPass", 0, "a\nb\nc\nd\ne", "wait 400\nhold DOWN 1000\npress A\n", 4},
    // Selections outside the list start on the nearest item.
    {"ASelectionPastTheEndStartsOnTheLast", 7, "a\nb\nc", presses({"A"}), 2},
    {"ASelectionBelowMinusOneStartsOnTheFirst", -5, "a\nb\nc", presses({"A"}), 0},
};

class PickChoice : public PickList, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PickChoice, ReturnsTheItemChosenOrMinusOne) {
    const ChoiceCase &c = GetParam();
    int chosen = -2;
    run(c.keys, [&] {
        key = 0x3FF;
        chosen = menu2(c.selection, nullptr, c.items);
        EXPECT_EQ(key, 0u) << "key is cleared on return";
    });
    EXPECT_EQ(chosen, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(All, PickChoice, ::testing::ValuesIn(kChoices),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PickList, MenuJoinsItsArgumentsOneALine) {
    struct Case {
        const char *name;
        std::function<int()> call;
        std::vector<std::string> items;  // drawn in white, last to first
        int chosen;
    } cases[] = {
        {"TwoTexts", [] { return menu(-1, nullptr, "one", "two", nullptr); }, {"two", "one"}, 1},
        // No '\n' goes before a text while the joined text is empty.
        {"EmptyFirstText", [] { return menu(-1, nullptr, "", "two", nullptr); }, {"two"}, 0},
        {"EmptyLaterText", [] { return menu(-1, nullptr, "one", "", "three", nullptr); }, {"three", "", "one"}, 2},
        {"NoTexts", [] { return menu(-1, nullptr, static_cast<const char *>(nullptr)); }, {""}, 0},
    };
    for (const auto &c : cases) {
        gphost::Harness fresh;
        int chosen = -2;
        ASSERT_TRUE(fresh.set_keys(presses({"A"})));
        auto r = fresh.run([&] {
            open_screens(1);
            chosen = c.call();
        });
        ASSERT_TRUE(r.returned) << c.name;
        std::vector<std::string> white;
        for (const auto &t : fresh.journal().texts)
            if (t.colour == 255) white.push_back(t.text);
        EXPECT_EQ(white, c.items) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

// Two items of 3 and 2 characters, no title, highlight on the second.
TEST_F(PickList, PlacesTheBoxItemsAndHighlightAsWorkedOut) {
    run(presses({"A"}), [&] { EXPECT_EQ(menu2(-1, nullptr, "abc\nde"), 1); });
    // W = 24, L = 2, H = 30, x0 = 148, y0 = 105: frame (140, 101) 40 x 34,
    // bars at rows 101 and 134, item area (144, 105) 33 x 30, highlight
    // (145, 121) 31 x 13. Page 1 holds the one pass.
    ASSERT_EQ(h.journal().flips.size(), 1u);
    EXPECT_EQ(h.journal().flips[0].page, 1);
    // Row 101: the upper bar's outline over columns 140 to 180.
    EXPECT_EQ(row_mismatch(1, 101, 139, runs({{G, 1}, {0, 41}, {G, 1}})), "");
    // Row 110, in the item area above the highlight: the frame's sides,
    // then the black area from 144 to 176 (the first item's glyphs from
    // 148 to 171).
    EXPECT_EQ(row_mismatch(1, 110, 139,
                           runs({{G, 1}, {0, 1}, {218, 1}, {182, 2}, {0, 4}, {kAny, 24}, {0, 5}, {182, 2}, {218, 1},
                                 {0, 1}, {G, 1}})),
              "");
    // Row 122, in the highlight bar: white from 145 to 175 around the
    // chosen item's glyphs (152 to 167).
    EXPECT_EQ(row_mismatch(1, 122, 144, runs({{0, 1}, {255, 7}, {kAny, 16}, {255, 8}, {0, 1}})), "");
    // Column 146 down the box: bar, area, highlight rows 121 to 133, bar.
    EXPECT_EQ(column_mismatch(1, 146, 100,
                              runs({{G, 1}, {0, 1}, {214, 1}, {137, 1}, {0, 1}, {0, 16}, {255, 13}, {0, 1}, {214, 1},
                                    {137, 1}, {0, 1}, {G, 1}})),
              "");
    // The items, centred: white "abc" at (148, 105); "de" in white under
    // the highlight, then in black over it at (152, 120).
    const auto *abc = text_record("abc", 255);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->x, 148);
    EXPECT_EQ(abc->y, 105);
    const auto *de = text_record("de", 0);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->x, 152);
    EXPECT_EQ(de->y, 120);
    EXPECT_EQ(texts_in(255), (std::vector<std::string>{"de", "abc"})) << "items are drawn from the last";
}

TEST_F(PickList, ATitleStandsOnARedBandAboveTheItems) {
    run(presses({"A"}), [&] { EXPECT_EQ(menu2(0, "Title", "abc\nde"), 0); });
    EXPECT_FALSE(save_page_png(1, "picklist_title").empty());
    // W = 40 (the title), H = 45: x0 = 140, y0 = 97, items from row 112.
    const auto *title = text_record("Title", 255);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x, 140);
    EXPECT_EQ(title->y, 97);
    const auto *abc = text_record("abc", 0);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->x, 148);
    EXPECT_EQ(abc->y, 112);
    const auto *de = text_record("de", 255);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->y, 127);
    // Column 136 (inside the frame, left of the highlight): title band
    // rows 97 to 111, item area 112 to 140, lower bar from 141.
    EXPECT_EQ(column_mismatch(1, 136, 97, runs({{224, 15}, {0, 29}, {0, 1}, {214, 1}})), "");
    // The band spans columns 136 to 184, the title 140 to 179.
    EXPECT_EQ(row_mismatch(1, 98, 135, runs({{182, 1}, {224, 4}})), "");
    EXPECT_EQ(row_mismatch(1, 98, 180, runs({{224, 5}, {182, 1}})), "");
}

TEST_F(PickList, OpensOverTheShownScreenAndLeavesTheBoxInBackground) {
    std::vector<std::uint8_t> saved;
    run(presses({"DOWN", "A"}), [&] {
        fill_page(0, 100);  // the screen shown when the list opens
        EXPECT_EQ(menu2(0, nullptr, "abc\nde"), 1);
        saved = background_buffer();
        // A window restored afterwards brings back the list box.
        SingleWindow(0);
    });
    EXPECT_EQ(page_pixel(0, 0, 0), 100) << "outside the box: the screen shown";
    EXPECT_EQ(page_pixel(1, 0, 0), 100);
    EXPECT_EQ(page_pixel(0, 145, 110), 0) << "the item area";
    // The saved box has no highlight: the second item's row is black.
    EXPECT_EQ(saved[static_cast<std::size_t>(146) * 240 + (239 - 125)], 0);
    EXPECT_EQ(page_pixel(nflip, 146, 125), 0) << "restored: the box without highlight";
}

TEST_F(PickList, TheHighlightFollowsTheKeysRoundTheList) {
    run(presses({"DOWN", "DOWN", "DOWN", "UP", "A"}), [&] { EXPECT_EQ(menu2(0, nullptr, "a\nb\nc"), 2); });
    // One pass a key word, each drawing the chosen item in black.
    EXPECT_EQ(texts_in(0), (std::vector<std::string>{"a", "b", "c", "a", "c"}));
    const auto &flips = h.journal().flips;
    ASSERT_EQ(flips.size(), 5u);
    for (std::size_t i = 0; i < flips.size(); ++i) EXPECT_EQ(flips[i].page, i % 2 == 0 ? 1 : 0) << "pass " << i;
    // The last pass drew on page 1 (shown): only item 2 is highlighted;
    // rows of items 0 and 1 (x0 = 156, y0 = 97) are back to black.
    EXPECT_EQ(page_pixel(1, 154, 98), 0) << "item 0 row, left of its text";
    EXPECT_EQ(page_pixel(1, 154, 113), 0) << "item 1 row";
    EXPECT_EQ(page_pixel(1, 154, 128), 255) << "item 2 row: the highlight";
    // Page 0 holds the pass before: item 0 highlighted.
    EXPECT_EQ(page_pixel(0, 154, 98), 255);
    EXPECT_EQ(page_pixel(0, 154, 128), 0);
}

TEST_F(PickList, JoinedItemsAreCutAtTheirBuffer) {
    // Twenty items of 60 characters join to 1,219 bytes; 999 are kept:
    // 16 whole items and 15 characters of the seventeenth.
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) items.push_back(std::string(60, static_cast<char>('A' + i)));
    int chosen = -2;
    run(presses({"A"}), [&] {
        chosen = menu(-1, nullptr, items[0].c_str(), items[1].c_str(), items[2].c_str(), items[3].c_str(),
                      items[4].c_str(), items[5].c_str(), items[6].c_str(), items[7].c_str(), items[8].c_str(),
                      items[9].c_str(), items[10].c_str(), items[11].c_str(), items[12].c_str(), items[13].c_str(),
                      items[14].c_str(), items[15].c_str(), items[16].c_str(), items[17].c_str(),
                      items[18].c_str(), items[19].c_str(), nullptr);
    });
    EXPECT_EQ(chosen, 16);
    const auto black = texts_in(0);
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0], std::string(999 - 16 * 61, 'Q'));
}

TEST_F(PickList, AnItemsTextPastItsBufferKeepsItsFirstItems) {
    struct Case {
        const char *name;
        std::string items;
        int chosen;  // from the last item
    } cases[] = {
        // 5,000 '\n': cut to 999, which make 1,000 empty items.
        {"OnlyNewlines", std::string(5000, '\n'), 999},
        // 2,000 one-character items, 3,999 bytes: 500 whole items fit.
        {"ManyShortItems", [] {
             std::string s;
             for (int i = 0; i < 2000; ++i) s += i ? "\nx" : "x";
             return s;
         }(),
         499},
    };
    for (const auto &c : cases) {
        gphost::Harness fresh;
        int chosen = -2;
        ASSERT_TRUE(fresh.set_keys(presses({"A"})));
        auto r = fresh.run([&] {
            open_screens(1);
            chosen = menu2(-1, nullptr, c.items.c_str());
        });
        ASSERT_TRUE(r.returned) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

}  // namespace
