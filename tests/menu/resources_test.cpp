// The start-up resources taken from the module table of the flashed image:
// which entry gives the start-up sound and the background picture, how
// much of the sound is played, and pictures too short to fill the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../modules/forge.hpp"
#include "gphost/harness.hpp"
#include "modules.h"
#include "resources.h"
#include "shell.h"

using namespace modtest;

namespace {

struct Taken {
    std::optional<int> sound;  // index of the entry, none when null
    u32 bytes;
    std::optional<int> picture;
};

// Takes the resources of an image in flash as the start-up does, and tells
// which entries the pointers name.
Taken TakeFrom(const Bytes &image) {
    gphost::Harness h;
    if (!image.empty()) h.set_flash(image);
    Taken t{std::nullopt, 0, std::nullopt};
    h.run([&] {
        sound_start = nullptr;
        fond = nullptr;
        t.bytes = TakeResources();
        int count = 0;
        ModuleRecord *list = GetModuleList(&count);
        for (int i = 0; i < count; ++i) {
            const void *item = GpFlashAddress(list[i].address);
            if (sound_start && item == sound_start) t.sound = i;
            if (fond && item == fond) t.picture = i;
        }
        if (sound_start && !t.sound) t.sound = -1;
        if (fond && !t.picture) t.picture = -1;
        gm_free(list);
    });
    return t;
}

std::string Show(const std::optional<int> &i) { return i ? std::to_string(*i) : "none"; }

// The menu links the reduced reader, which keeps the first table it read
// for the whole run, as a program does: each image is looked at in a
// process of its own, which ends with status 0 when it took what is wanted.
void ExpectTaken(const Bytes &image, const Taken &want, const char *what) {
    auto alone = [&] {
        Taken got = TakeFrom(image);
        bool same = got.sound == want.sound && got.bytes == want.bytes && got.picture == want.picture;
        if (!same)
            std::fprintf(stderr, "%s: sound %s (%u bytes), picture %s\n", what, Show(got.sound).c_str(), got.bytes,
                         Show(got.picture).c_str());
        std::fflush(stderr);
        std::exit(same ? 0 : 1);
    };
    EXPECT_EXIT(alone(), testing::ExitedWithCode(0), "") << what;
}

Bytes Kernel() { return testutil::read_file(testutil::build_path("images/menu.gxb")); }

struct Case {
    const char *what;
    std::vector<Entry> entries;
    Taken want;
};

TEST(StartResources, TakenByTitleLowestIndexFirst) {
    const Bytes sound = Pattern(1000, 1), longer = Pattern(2000, 2), huge = Pattern(40000, 3);
    const Bytes screen = Pattern(76800, 4), short_screen = Pattern(76799, 5), big_screen = Pattern(80000, 6);
    const Bytes kernel = Kernel();
    ASSERT_FALSE(kernel.empty());
    const Case cases[] = {
        {"no resources", {}, {std::nullopt, 0, std::nullopt}},
        {"a sound", {Resource(sound, "rStart sound")}, {0, 1000, std::nullopt}},
        {"two sounds: the lower index", {Resource(sound, "rStart sound"), Resource(longer, "rStart sound")}, {0, 1000, std::nullopt}},
        {"two sounds the other way", {Resource(longer, "rStart sound"), Resource(sound, "rStart sound")}, {0, 2000, std::nullopt}},
        {"titles that differ in case or by a character",
         {Resource(sound, "rstart sound"), Resource(sound, "rStart sound "), Resource(sound, "rStart sound2"),
          Resource(screen, "rBackground picture")},
         {std::nullopt, 0, std::nullopt}},
        {"a long sound is played for 28,280 bytes", {Resource(huge, "rStart sound")}, {0, 28280, std::nullopt}},
        {"a module under the title: its size word on", {Module(kernel, "rStart sound")}, {0, static_cast<u32>(kernel.size() + 4), std::nullopt}},
        {"a picture", {Resource(sound, "other"), Resource(screen, "rBackGround picture")}, {std::nullopt, 0, 1}},
        {"a picture longer than the screen", {Resource(big_screen, "rBackGround picture")}, {std::nullopt, 0, 0}},
        {"a picture one byte short is none", {Resource(short_screen, "rBackGround picture")}, {std::nullopt, 0, std::nullopt}},
        {"the short picture has the lower index",
         {Resource(short_screen, "rBackGround picture"), Resource(screen, "rBackGround picture")},
         {std::nullopt, 0, std::nullopt}},
        {"both", {Resource(screen, "rBackGround picture"), Resource(longer, "rStart sound")}, {1, 2000, 0}},
    };
    for (const Case &k : cases) {
        Bytes image = Forge(kernel, k.entries);
        ASSERT_FALSE(image.empty()) << k.what;
        ExpectTaken(image, k.want, k.what);
    }
}

TEST(StartResources, NoneWithoutAModuleTable) {
    Bytes image = Forge(Kernel(), {Resource(Pattern(1000, 1), "rStart sound")});
    ASSERT_FALSE(image.empty());
    // The table's magic broken: the reader finds no table.
    image[TableAt(image)] ^= 0xFF;
    ExpectTaken(image, {std::nullopt, 0, std::nullopt}, "a broken table");
    ExpectTaken(Bytes(), {std::nullopt, 0, std::nullopt}, "erased flash");
}

}  // namespace
