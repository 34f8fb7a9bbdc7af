// The PCM mixer: channels on virtual time, the channel limit, GpPcmInit,
// hand-overs, and the WAV file a run writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "gphost/harness.hpp"
#include "gphost/sim.hpp"
#include "gphost/sound.hpp"
#include "testutil.hpp"
#include "trace_capture.hpp"

using gphost::Harness;

namespace {

// Puts the console's clock at run time t (ticks since the run began).
void at(Harness &h, std::uint64_t t) {
    // Both clocks move together: the journal stamps a play with the tick, while the run time is
    // the wider count. The cast keeps the low 32 bits, so the tick wraps once t passes 2^32 - 1.
    h.state().time.elapsed = t;
    h.state().time.tick = static_cast<std::uint32_t>(t);
}

// One entry for each GpPcmPlay call in call order, dropped ones included: a clip that got no
// channel is journaled with channel -1.
std::vector<int> channels_of(const gphost::Journal &j) {
    std::vector<int> out;
    for (const auto &p : j.plays) out.push_back(p.channel);
    return out;
}

const std::vector<u8> kClip(505, 200);  // 505 samples: 2,020 frames, 45.8 ms

}  // namespace

TEST(Mixer, FourChannelsAndAClipFindingNoneIsDropped) {
    Harness h;
    h.run([&] {
        at(h, 1000);
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        // The first four calls return 0 and take channels 0 to 3; the fifth finds none free and
        // returns 1.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), i < 4 ? 0 : 1) << i;
        EXPECT_EQ(gphost::sound::busy_channels(), 4);
        // A 505-byte clip started at tick 1000 ends within tick 1045.
        at(h, 1045);
        // The clips began at frame 44,100 (1000 * 44.1) and end at 44,100 + 2,020 = 46,120. Tick
        // 1045 is frame 46,084.5, still inside them; tick 1046 is frame 46,128.6, past their end.
        EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 1);
        at(h, 1046);
        EXPECT_EQ(gphost::sound::busy_channels(), 0);
        // No call released the channels; moving the clock was enough, and the new clip gets the
        // lowest one.
        EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 0);
    });
    EXPECT_EQ(channels_of(h.journal()), (std::vector<int>{0, 1, 2, 3, -1, -1, 0}));
    const gphost::PlayRecord &p = h.journal().plays[0];
    EXPECT_EQ(p.samples, kClip);
    EXPECT_EQ(p.length, 505);
    EXPECT_EQ(p.repeat, 0);
    EXPECT_EQ(p.tick, 1000u);
}

TEST(Mixer, ClipsThatCannotPlay) {
    Harness h;
    h.run([&] {
        EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 1) << "the output is not set up yet";
        EXPECT_EQ(GpPcmInit(1, 0), 1) << "only 11,025 Hz mono 8-bit is offered";
        // The refused set-up above must not count as one, so this play fails like the one before
        // it.
        EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 1);
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        EXPECT_EQ(GpPcmPlay(nullptr, 505, 0), 1);
        EXPECT_EQ(GpPcmPlay(kClip.data(), 0, 0), 1);
        EXPECT_EQ(GpPcmPlay(kClip.data(), -5, 0), 1);
        EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 0);
    });
    // The five refused plays are journaled but occupy nothing, so the first valid clip still gets
    // channel 0.
    EXPECT_EQ(channels_of(h.journal()), (std::vector<int>{-1, -1, -1, -1, -1, 0}));
    // The refused GpPcmInit(1, 0) is recorded as well as the accepted one.
    EXPECT_EQ(h.journal().pcm_inits.size(), 2u);
}

TEST(Mixer, PcmInitEndsThePlayingClipsAndRepeatHoldsAChannel) {
    Harness h;
    h.run([&] {
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        // Only this clip repeats. It takes channel 0, and the three one-shot clips below take
        // channels 1 to 3.
        GpPcmPlay(kClip.data(), 505, 1);
        for (int i = 0; i < 3; ++i) GpPcmPlay(kClip.data(), 505, 0);
        // Far beyond the 45.8 ms of a clip, so the one-shot clips are over and only the repeating
        // one can still be busy.
        at(h, 60000);
        EXPECT_EQ(gphost::sound::busy_channels(), 1) << "a repeating clip plays on";
        EXPECT_NE(GpPcmInit(2, 2), 0);
        EXPECT_EQ(gphost::sound::busy_channels(), 1) << "a refused set-up changes nothing";
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        EXPECT_EQ(gphost::sound::busy_channels(), 0);
        // All four channels must be free again, including channel 0, which the repeating clip held
        // until the accepted set-up.
        for (int i = 0; i < 4; ++i) GpPcmPlay(kClip.data(), 505, 0);
    });
    EXPECT_EQ(channels_of(h.journal()), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(Mixer, AHandOverEndsTheClipsButKeepsTheSetUp) {
    Harness h;
    h.run([&] {
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        // Repeating clips on all four channels never run out by themselves, so only the end of
        // this run can free one.
        for (int i = 0; i < 4; ++i) GpPcmPlay(kClip.data(), 505, 1);
    });
    // A second run on the same harness is the hand-over. It makes no GpPcmInit call, so a result
    // of 0 shows both that the set-up lasted and that a channel came free.
    h.run([&] { EXPECT_EQ(GpPcmPlay(kClip.data(), 505, 0), 0); });
    EXPECT_EQ(h.journal().plays.back().channel, 0);
}

TEST(Mixer, TracesEachPlay) {
    Harness h;
    // Declared after the harness, so it is destroyed first, and before the run, so that the plays
    // are traced.
    TraceCapture capture(h);
    h.run([&] {
        at(h, 77);
        GpPcmInit(0, 0);
        for (int i = 0; i < 5; ++i) GpPcmPlay(kClip.data(), 505, 0);
    });
    std::string trace = capture.text();
    // The tick is right-aligned in ten columns. Channel 3 belongs to the fourth play; the fifth is
    // traced with the reason it was dropped.
    EXPECT_NE(trace.find("[        77] pcm play length 505 repeat 0 channel 3\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("[        77] pcm play length 505 repeat 0 dropped: no free channel\n"), std::string::npos)
        << trace;
}

namespace {

// Decodes a WAV file with a 44-byte header and little-endian fields. Offsets are in bytes from the
// start of the file and must lie within it.
struct Wav {
    std::vector<std::uint8_t> bytes;
    std::uint32_t u32(std::size_t at) const {
        // The top byte is made unsigned before the shift; as a promoted int, a value of 0x80 or
        // more would reach the sign bit.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }
    unsigned u16(std::size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    std::string tag(std::size_t at) const { return std::string(bytes.begin() + at, bytes.begin() + at + 4); }
    // Four bytes a frame, two 16-bit samples: a file of 17,684 bytes holds 17,640 / 4 = 4,410
    // frames. The file must have its 44 header bytes, or the unsigned subtraction wraps.
    std::size_t frames() const { return (bytes.size() - 44) / 4; }
    // Left and right sample of a frame.
    std::pair<int, int> frame(std::size_t f) const {
        return {static_cast<std::int16_t>(u16(44 + 4 * f)), static_cast<std::int16_t>(u16(46 + 4 * f))};
    }
};

// A console whose run writes a WAV file into a fresh folder.
struct WavRun {
    // The member order matters: path is built from dir, and dir is destroyed last, after the
    // harness that writes into it.
    testutil::TempDir dir;
    Harness h;
    std::string path = (dir / "run.wav").string();
    WavRun() {
        // The path has to be in the state before wav_begin, which receives no path of its own.
        std::strcpy(h.state().output.wav_path, path.c_str());
        std::string error;
        EXPECT_TRUE(gphost::sim::wav_begin(h.state(), &error)) << error;
    }
    Wav finish() {
        std::string error;
        EXPECT_TRUE(gphost::sim::wav_finish(h.state(), &error)) << error;
        return {testutil::read_file(path)};
    }
};

}  // namespace

TEST(Wav, HeaderAndSamplesOfARun) {
    WavRun r;
    // An unsigned 8-bit sample s is written as (s - 128) * 256, so these become -32768, -16384, 0,
    // 32512 and 256.
    const u8 clip[] = {0, 64, 128, 255, 129};
    r.h.run([&] {
        at(r.h, 10);  // frame 441
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        ASSERT_EQ(GpPcmPlay(clip, 5, 0), 0);
        // Runs the clock past the clip, which covers frames 441 to 460 (5 * 4 frames), so that
        // silence follows it up to frame 4,410.
        at(r.h, 100);
    });
    Wav w = r.finish();
    ASSERT_GE(w.bytes.size(), 44u);
    EXPECT_EQ(w.tag(0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(w.u32(4), w.bytes.size() - 8);
    EXPECT_EQ(w.tag(8), "WAVE");
    EXPECT_EQ(w.tag(12), "fmt ");
    EXPECT_EQ(w.u32(16), 16u);
    EXPECT_EQ(w.u16(20), 1u);        // PCM
    EXPECT_EQ(w.u16(22), 2u);        // stereo
    EXPECT_EQ(w.u32(24), 44100u);
    EXPECT_EQ(w.u32(28), 176400u);   // bytes a second
    EXPECT_EQ(w.u16(32), 4u);
    EXPECT_EQ(w.u16(34), 16u);
    EXPECT_EQ(w.tag(36), "data");
    EXPECT_EQ(w.u32(40), w.bytes.size() - 44);
    EXPECT_EQ(w.frames(), 4410u) << "100 ticks of run time";
    EXPECT_EQ(r.h.state().sound.wav_frames, 4410u);

    // Each 11,025 Hz sample lasts 4 frames, on both sides; silence around.
    const int want[] = {-32768, -16384, 0, 32512, 256};
    EXPECT_EQ(w.frame(440), std::make_pair(0, 0));
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(w.frame(441 + 4 * s + k), std::make_pair(want[s], want[s])) << s;
    EXPECT_EQ(w.frame(461), std::make_pair(0, 0));
}

TEST(Wav, ChannelsAddUpAndSaturate) {
    WavRun r;
    // As 16-bit values loud is 32512, -32768, 16384 and quiet is 16384, -16384, 8192. The first
    // sum, 81,408, must be clamped to 32767; wrapped to 16 bits it would come out as 15,872.
    const u8 loud[] = {255, 0, 192};
    const u8 quiet[] = {192, 64, 160};
    r.h.run([&] {
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        GpPcmPlay(loud, 3, 0);
        GpPcmPlay(loud, 3, 0);
        GpPcmPlay(quiet, 3, 0);
        // One tick yields 44 whole frames, enough for the 12 frames of the clips and the silence
        // checked at frame 12.
        at(r.h, 1);
    });
    Wav w = r.finish();
    EXPECT_EQ(w.frame(0).first, 32767);    // 32512 * 2 + 16384
    EXPECT_EQ(w.frame(4).first, -32768);   // -32768 * 2 - 16384
    EXPECT_EQ(w.frame(8).first, 32767);    // 16384 * 2 + 8192
    EXPECT_EQ(w.frame(12).first, 0);
}

TEST(Wav, EachProgramOfTheRunAppendsAndAHandOverCutsItsClips) {
    WavRun r;
    // The samples become 16384 and -16384 for four frames each, so the repeating tone has a period
    // of 8 frames.
    const u8 tone[] = {192, 64};
    r.h.run([&] {
        at(r.h, 0);
        ASSERT_EQ(GpPcmInit(0, 0), 0);
        GpPcmPlay(tone, 2, 1);  // repeats until the program ends
        at(r.h, 20);
    });
    // The first program's 20 ticks are already counted as 882 frames when its run returns, before
    // the file is finished.
    EXPECT_EQ(r.h.state().sound.wav_frames, 882u);
    r.h.run([&] {
        // The clock goes on from the first program's 20 ticks; the gap, frames 882 to 1322, must
        // be filled with silence.
        at(r.h, 30);
        ASSERT_EQ(GpPcmPlay(tone, 1, 0), 0) << "the set-up lasts";
        at(r.h, 40);
    });
    Wav w = r.finish();
    ASSERT_EQ(w.frames(), 1764u);
    EXPECT_EQ(w.frame(0).first, 16384);
    EXPECT_EQ(w.frame(4).first, -16384);
    // 879 leaves 7 when divided by 8, the second half of the period; 881 leaves 1, the first half.
    // The tone is thus cut two frames into a repetition.
    EXPECT_EQ(w.frame(879).first, -16384);
    EXPECT_EQ(w.frame(881).first, 16384) << "the repeating clip plays up to the hand-over";
    EXPECT_EQ(w.frame(882).first, 0) << "and ends there";
    EXPECT_EQ(w.frame(1322).first, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.frame(1323 + k).first, 16384) << "tick 30 is frame 1323";
    EXPECT_EQ(w.frame(1327).first, 0);
}

TEST(Wav, ARunWithoutAWavFileWritesNothing) {
    testutil::TempDir dir;
    Harness h;
    h.run([&] {
        GpPcmInit(0, 0);
        GpPcmPlay(kClip.data(), 505, 0);
        at(h, 5000);
    });
    EXPECT_EQ(h.state().sound.wav_frames, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The parent folders do not exist, so wav_begin has to fail and name the path in its error.
    std::strcpy(h.state().output.wav_path, (dir / "no" / "such" / "dir.wav").string().c_str());
    std::string error;
    EXPECT_FALSE(gphost::sim::wav_begin(h.state(), &error));
    EXPECT_NE(error.find("dir.wav"), std::string::npos) << error;
}
