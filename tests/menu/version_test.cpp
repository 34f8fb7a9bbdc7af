// The hidden version screen: which key sequences open it, what it shows,
// how long it stays, and the build texts it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell_test.hpp"
#include "version.h"
#include "window.h"

using namespace shelltest;

namespace {

constexpr u32 R = KEY_RIGHT;
constexpr u32 U = KEY_UP;
constexpr u32 L = KEY_LEFT;
constexpr u32 D = KEY_DOWN;
constexpr u32 A = KEY_A;

// The position in the sequence persists for the program's run, and so for
// the test program: a word outside the sequence sets it back to 0.
void restart_sequence() {
    key = KEY_A;
    AboutDialog();
}

struct Call {
    int result;
    u32 key_after;
    std::size_t flips_after;
};

// Feeds the words to AboutDialog one call each, as a caller's loop does.
std::vector<Call> feed(const std::vector<u32> &words) {
    std::vector<Call> calls;
    for (u32 w : words) {
        key = w;
        int r = AboutDialog();
        calls.push_back({r, key, gphost::journal().flips.size()});
    }
    return calls;
}

class VersionScreen : public ::testing::Test {
protected:
    // Runs fn on fresh screens with the sequence at its start; a key is
    // held from the start so that a shown screen closes after its 300
    // ticks.
    void run(const std::string &keys, const std::function<void()> &fn) {
        ASSERT_TRUE(h.set_keys(keys));
        auto r = h.run([&] {
            open_screens(1);
            restart_sequence();
            fn();
        });
        ASSERT_TRUE(r.returned) << r.message;
    }
    gphost::Harness h;
};

struct SequenceCase {
    const char *name;
    std::vector<u32> words;
    std::vector<int> results;  // AboutDialog's result for each word
};

void PrintTo(const SequenceCase &c, std::ostream *os) { *os << c.name; }

const SequenceCase kSequences[] = {
    {"TheSequenceOpensOnItsFifthWord", {R, U, R, U, L}, {0, 0, 0, 0, 1}},
    // The second right sets the position back without being taken as a
    // new first word, so the up after it does not match.
    {"ARepeatedFirstWordIsNotANewStart", {R, R, U, R, U, L}, {0, 0, 0, 0, 0, 0}},
    {"AWrongWordThenTheWholeSequence", {R, U, U, R, U, R, U, L}, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"TwoButtonsAtOnceMatchNothing", {R, U, R | U, R, U, R, U, L}, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"AChordInPlaceOfTheLastWord", {R, U, R, U, L | D}, {0, 0, 0, 0, 0}},
    // A wrong fifth word resets; it is not tested against the first.
    {"AWrongFifthWordIsNotANewStart", {R, U, R, U, R, U, R, U, L}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"AWrongFourthWordThenTheSequence", {R, U, R, D, R, U, R, U, L}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    // The word after a shown screen only resets, so a sequence entered
    // right after it does not open the screen ...
    {"TheWordAfterTheScreenOnlyResets", {R, U, R, U, L, R, U, R, U, L}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
    // ... but one entered from the word after that does.
    {"TheSequenceOpensAgainAfterOneWord", {R, U, R, U, L, A, R, U, R, U, L}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
    {"TheLastWordRepeatedOpensNothing", {R, U, R, U, L, L}, {0, 0, 0, 0, 1, 0}},
};

class KeySequence : public VersionScreen, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(KeySequence, OpensTheScreenOnlyOnTheFifthMatchingWord) {
    const SequenceCase &c = GetParam();
    std::vector<Call> calls;
    run("hold A 100000\n", [&] { calls = feed(c.words); });
    ASSERT_EQ(calls.size(), c.results.size());
    std::size_t flips = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].result, c.results[i]) << "word " << i;
        if (calls[i].result) {
            EXPECT_EQ(calls[i].key_after, 0u) << "word " << i << ": key is cleared after the screen";
            flips++;
        } else {
            EXPECT_EQ(calls[i].key_after, c.words[i]) << "word " << i << ": key is left alone";
        }
        EXPECT_EQ(calls[i].flips_after, flips) << "word " << i << ": one flip for each screen shown, none else";
    }
}

INSTANTIATE_TEST_SUITE_P(All, KeySequence, ::testing::ValuesIn(kSequences),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(VersionScreen, CallsThatDoNotOpenItDrawNothing) {
    run("hold A 100000\n", [&] {
        feed({R, U, R, U});
        EXPECT_TRUE(page_copy(0) == std::vector<std::uint8_t>(SCREEN_BYTES, kGround));
        EXPECT_TRUE(page_copy(1) == std::vector<std::uint8_t>(SCREEN_BYTES, kGround));
        EXPECT_TRUE(gphost::journal().texts.empty());
        EXPECT_EQ(nflip, 1u);
    });
}

// The text the screen shows for this build.
std::string version_text() {
    return std::string("    Version:\nDate: ") + GetVersionDate() + "\nTime: " + GetVersionTime() + "\nGCC : " +
           std::to_string(VERSION_COMPILER[0]) + "." + std::to_string(VERSION_COMPILER[1]) + "." +
           std::to_string(VERSION_COMPILER[2]);
}

TEST_F(VersionScreen, ShowsTheBuildOnTheMainWindowFrameAndWaitsForAKey) {
    // No key until tick 2000, then A: the screen stays until the A.
    std::uint32_t shown_at = 0, closed_at = 0;
    run("wait 2000\nhold A 300\n", [&] {
        feed({R, U, R, U});
        shown_at = gphost::lasting().time.tick;
        EXPECT_EQ(feed({L})[0].result, 1);
        closed_at = gphost::lasting().time.tick;
    });
    const auto &j = h.journal();
    ASSERT_EQ(j.flips.size(), 1u);
    EXPECT_EQ(j.flips[0].page, 1) << "drawn and shown on the page that was not shown";
    EXPECT_EQ(shelltest::page_pixel(0, 0, 0), kGround) << "the page shown before is left alone";
    EXPECT_GE(closed_at, 2000u);
    EXPECT_LE(closed_at, 2002u);
    EXPECT_LT(shown_at, 10u);

    // The text, outlined: nine black copies around one white, at (50, 65).
    std::vector<gphost::TextRecord> texts;
    for (const auto &t : j.texts)
        if (t.text == version_text()) texts.push_back(t);
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts.back().colour, 255);
    EXPECT_EQ(texts.back().x, 50);
    EXPECT_EQ(texts.back().y, 65);
    EXPECT_EQ(texts.front().colour, 0);
    EXPECT_EQ(texts.front().x, 49);
    EXPECT_EQ(texts.front().y, 64);

    // White ground without a background picture, and the main window's
    // frame with its content area and logo, but no labels.
    EXPECT_EQ(page_pixel(1, 0, 0), 255);
    EXPECT_EQ(page_pixel(1, 319, 239), 255);
    EXPECT_EQ(page_pixel(1, 297, 100), 0) << "right edge strip";
    EXPECT_EQ(page_pixel(1, 28, 100), 172) << "left strip";
    EXPECT_EQ(page_pixel(1, 100, 150), 255) << "content area";
    EXPECT_EQ(page_pixel(1, 100, 200), 182) << "bottom panel";
    EXPECT_EQ(save_page_png(1, "version_screen").empty(), false);
}

TEST_F(VersionScreen, AKeyStillHeldAfterItsWaitClosesItAtOnce) {
    // The last word of the sequence is held on: the screen closes after
    // its 300 ticks, which follow the flip that shows it (up to one 60 Hz
    // refresh, 17 ticks).
    std::uint32_t opened = 0, closed = 0;
    run("hold LEFT 100000\n", [&] {
        feed({R, U, R, U});
        opened = gphost::lasting().time.tick;
        EXPECT_EQ(feed({L})[0].result, 1);
        closed = gphost::lasting().time.tick;
    });
    EXPECT_GE(closed - opened, 300u);
    EXPECT_LE(closed - opened, 305u + 17u);
}

TEST_F(VersionScreen, LaysTheBackgroundPictureUnderTheWindow) {
    std::vector<std::uint8_t> picture(SCREEN_BYTES, 100);
    run("hold A 100000\n", [&] {
        fond = picture.data();
        feed({R, U, R, U, L});
        fond = nullptr;
    });
    EXPECT_EQ(page_pixel(1, 0, 0), 100);
    EXPECT_EQ(page_pixel(1, 319, 239), 100);
    EXPECT_EQ(page_pixel(1, 100, 150), 255) << "the content area is white over the picture";
}

TEST(VersionTexts, AreThisBuildsDateTimeAndCompiler) {
    // "Mmm dd yyyy" and "hh:mm:ss", as the compiler gives them.
    const char *date = GetVersionDate();
    const char *time = GetVersionTime();
    EXPECT_EQ(date, VERSION_DATE);
    EXPECT_EQ(time, VERSION_TIME);
    ASSERT_EQ(std::strlen(date), 11u);
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(std::string(date, 3)), std::string::npos)
        << date;
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
    ASSERT_EQ(std::strlen(time), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
    EXPECT_EQ(VERSION_COMPILER[0], __GNUC__);
    EXPECT_EQ(VERSION_COMPILER[1], __GNUC_MINOR__);
    EXPECT_EQ(VERSION_COMPILER[2], __GNUC_PATCHLEVEL__);
}

}  // namespace
