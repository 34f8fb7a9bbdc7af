// The MOD player library: what loads and what does not, the title, and
// the music it plays into the sound output between start and stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "gphost/sound.hpp"
#include "mod_writer.hpp"
#include "testutil.hpp"
#include "wav_reader.hpp"

using gphost::Harness;

namespace {

constexpr double kPalClock = 3546894.6;  // Amiga sample clock: rate = clock / period

// A console with a card folder; runs write their sound to a WAV file.
class ModCard : public ::testing::Test {
protected:
    ModCard() { h_.set_card_dir(card_.str()); }

    void put(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        testutil::write_file(card_ / name, bytes);
    }
    void record_wav() { wavtest::begin_recording(h_.state(), card_ / "run.wav"); }
    wavtest::Wav wav() { return wavtest::finish_recording(h_.state()); }
    // Puts the clock at run time t (ticks since the run began).
    void at(std::uint64_t t) {
        h_.state().time.elapsed = t;
        h_.state().time.tick = static_cast<std::uint32_t>(t);
    }
    gphost::RunResult run(const std::function<void()> &fn) {
        return h_.run([&] {
            ASSERT_EQ(GpFatInit(), 0);
            fn();
        });
    }

    testutil::TempDir card_;
    Harness h_;
};

using wavtest::frame;

std::vector<std::uint8_t> tune_with_title(const std::string &title) {
    modtest::Tune t;
    t.title = title;
    return modtest::write_mod(t);
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST_F(ModCard, InitClearsThePlayerAndSetsTheOutput) {
    ModPlayer p;
    std::memset(&p, 0xA5, sizeof p);
    run([&] {
        EXPECT_EQ(MODPlay_Init(&p), 0);
        EXPECT_STREQ(p.songname, "");
        EXPECT_EQ(p.loaded, 0);
        EXPECT_EQ(p.playing, 0);
        EXPECT_EQ(p.rate, 44100u);
        EXPECT_EQ(p.channels, 2);
        EXPECT_NE(MODPlay_Start(&p), 0);  // nothing loaded: nothing plays
        EXPECT_NE(MODPlay_Stop(&p), 0);
        EXPECT_EQ(gphost::sound::playing_streams(), 0);
    });
}

TEST_F(ModCard, WhatLoadsAndItsTitle) {
    const std::vector<std::uint8_t> tune = modtest::write_mod({});
    modtest::Tune old_form;
    old_form.mk = false;
    old_form.title = "fifteen samples";
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
        bool loads;
        const char *title;
    } cases[] = {
        {"a ProTracker module", tune, true, "tiny tune"},
        {"a title of 20 characters has no NUL in the file", tune_with_title("ABCDEFGHIJKLMNOPQRSTUVWX"), true,
         "ABCDEFGHIJKLMNOPQRST"},
        {"an empty title", tune_with_title(""), true, ""},
        {"the 15-sample form", modtest::write_mod(old_form), true, "fifteen samples"},
        {"cut short in its sample data: plays what is there", cut(tune, tune.size() - 8), true, "tiny tune"},
        {"cut short in its header", cut(tune, 600), false, ""},
        {"the first 20 bytes only", cut(tune, 20), false, ""},
        {"a module of another tracker", modtest::write_s3m(), false, ""},
        {"a text", std::vector<std::uint8_t>(3000, 'a'), false, ""},
        {"an empty file", {}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("SONG.MOD", c.bytes);
        ModPlayer p;
        run([&] {
            MODPlay_Init(&p);
            EXPECT_EQ(MODPlay_Load(&p, "gp:\\SONG.MOD") == 0, c.loads);
            EXPECT_STREQ(p.songname, c.title);
            EXPECT_EQ(p.loaded, c.loads ? 1 : 0);
            EXPECT_EQ(MODPlay_Start(&p) == 0, c.loads);
            EXPECT_EQ(gphost::sound::playing_streams(), c.loads ? 1 : 0);
            EXPECT_EQ(MODPlay_Stop(&p) == 0, c.loads);
            EXPECT_EQ(gphost::sound::playing_streams(), 0);
            // The file's bytes are read into the heap and given back.
            EXPECT_EQ(gphost::heap::live_count(), 0u);
        });
    }
}

TEST_F(ModCard, AFailedLoadLeavesThePlayerEmpty) {
    put("SONG.MOD", modtest::write_mod({}));
    put("BIG.MOD", modtest::write_mod({.cycle = 32, .cycles = 2048}));  // 65,536 bytes of sample
    h_.state().bios.heap_bytes = 60000;
    run([&] {
        ModPlayer p;
        MODPlay_Init(&p);
        ASSERT_EQ(MODPlay_Load(&p, "gp:\\SONG.MOD"), 0);
        ASSERT_EQ(MODPlay_Start(&p), 0);
        struct Case {
            const char *what, *path;
        } cases[] = {
            {"no such file", "gp:\\NONE.MOD"},
            {"larger than the heap", "gp:\\BIG.MOD"},
            {"no card path", "/etc/passwd"},
            {"a path out of the card", "gp:\\..\\SONG.MOD"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_NE(MODPlay_Load(&p, c.path), 0);
            EXPECT_STREQ(p.songname, "");
            EXPECT_EQ(p.loaded, 0);
            EXPECT_EQ(gphost::sound::playing_streams(), 0);  // the old module stopped with it
            EXPECT_NE(MODPlay_Start(&p), 0);
            ASSERT_EQ(MODPlay_Load(&p, "gp:\\SONG.MOD"), 0);
        }
        EXPECT_NE(MODPlay_Load(&p, nullptr), 0);
        EXPECT_STREQ(p.songname, "");
    });
}

TEST_F(ModCard, PlaysFromStartToStopAtThePitchOfItsNote) {
    for (int period : {428, 214}) {
        SCOPED_TRACE(period);
        modtest::Tune t;
        t.period = period;
        put("SONG.MOD", modtest::write_mod(t));
        record_wav();
        at(0);
        run([&] {
            ModPlayer p;
            MODPlay_Init(&p);
            ASSERT_EQ(MODPlay_Load(&p, "gp:\\SONG.MOD"), 0);
            at(500);
            MODPlay_Start(&p);
            at(1500);
            MODPlay_Stop(&p);
            at(2000);
        });
        wavtest::Wav w = wav();
        ASSERT_EQ(w.rate, 44100u);
        ASSERT_EQ(w.channels, 2);
        ASSERT_EQ(w.frames(), frame(2000));
        EXPECT_EQ(w.peak(0, frame(500)), 0) << "silent before the start";
        EXPECT_EQ(w.peak(frame(1500), frame(2000)), 0) << "silent after the stop";
        EXPECT_GT(w.peak(frame(500), frame(501)), 1000) << "sounds from the start's tick on";
        EXPECT_GT(w.peak(frame(1499), frame(1500)), 1000) << "sounds up to the stop's tick";
        // One second of a square wave of `cycle` samples at clock / period.
        double expected = 2.0 * kPalClock / period / t.cycle;
        EXPECT_NEAR(w.crossings(frame(500), frame(1500)), expected, expected * 0.01);
    }
}

TEST_F(ModCard, MusicEndsWithTheProgramAndMixesWithClips) {
    put("SONG.MOD", modtest::write_mod({}));
    const std::vector<u8> clip(505, 168);  // a clip of a constant level: 40 * 256
    // Frames of one run of the tune from tick 0 to tick 300, with the clip
    // started at tick 100 or not.
    auto play = [&](bool with_clip) {
        record_wav();
        at(0);
        run([&] {
            ASSERT_EQ(GpPcmInit(0, 0), 0);
            ModPlayer p;
            MODPlay_Init(&p);
            MODPlay_Load(&p, "gp:\\SONG.MOD");
            MODPlay_Start(&p);
            MODPlay_Start(&p);  // starts it again from its start: one stream
            EXPECT_EQ(gphost::sound::playing_streams(), 1);
            at(100);
            if (with_clip) {
                ASSERT_EQ(GpPcmPlay(clip.data(), 505, 0), 0);
            }
            at(200);
            ASSERT_EQ(GpPcmInit(0, 0), 0);  // ends clips, not the music
            EXPECT_EQ(gphost::sound::playing_streams(), 1);
            at(300);
        });
        run([&] { at(400); });  // the next program hears nothing of it
        return wav();
    };
    wavtest::Wav music = play(false);
    wavtest::Wav mixed = play(true);
    ASSERT_EQ(music.frames(), frame(400));
    ASSERT_EQ(mixed.frames(), frame(400));
    EXPECT_GT(music.peak(frame(250), frame(300)), 1000);
    EXPECT_EQ(music.peak(frame(300), frame(400)), 0);
    // The clip lasts 2,020 frames from tick 100 on.
    for (std::size_t f : {frame(100), frame(100) + 1000, frame(100) + 2019}) {
        EXPECT_EQ(mixed.left(f) - music.left(f), 40 * 256) << f;
        EXPECT_EQ(mixed.right(f) - music.right(f), 40 * 256) << f;
    }
    EXPECT_EQ(mixed.left(frame(100) + 2020), music.left(frame(100) + 2020));
}
