// Test-side reader of the WAV files that the sound output writes: 44,100
// frames a second, stereo, 16-bit, a 44-byte header; and the recording of
// a console's sound into one, as gpsim --wav does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gphost/sim.hpp"
#include "gphost/sound.hpp"
#include "gphost/state.hpp"
#include "testutil.hpp"

namespace wavtest {

struct Wav {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::vector<std::int16_t> samples;  // left, right interleaved
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
    std::int16_t left(std::size_t f) const { return samples[f * channels]; }
    std::int16_t right(std::size_t f) const { return samples[f * channels + 1]; }
    // The largest magnitude of either channel over frames [first, last).
    int peak(std::size_t first, std::size_t last) const {
        int p = 0;
        for (std::size_t i = first * channels; i < last * channels && i < samples.size(); ++i)
            p = std::max(p, std::abs(static_cast<int>(samples[i])));
        return p;
    }
    // Sign changes of the left channel over frames [first, last).
    int crossings(std::size_t first, std::size_t last) const {
        int n = 0;
        for (std::size_t f = first + 1; f < last && f < frames(); ++f)
            if ((left(f - 1) < 0) != (left(f) < 0)) ++n;
        return n;
    }
};

inline bool read_wav(const std::filesystem::path &p, Wav *w) {
    std::vector<std::uint8_t> b = testutil::read_file(p);
    if (b.size() < 44) return false;
    auto u16 = [&](std::size_t o) { return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8)); };
    auto u32 = [&](std::size_t o) { return static_cast<std::uint32_t>(u16(o) | (u16(o + 2) << 16)); };
    w->channels = u16(22);
    w->rate = u32(24);
    std::uint32_t data = u32(40);
    if (data > b.size() - 44) return false;
    w->samples.resize(data / 2);
    for (std::size_t i = 0; i < w->samples.size(); ++i) w->samples[i] = static_cast<std::int16_t>(u16(44 + 2 * i));
    return true;
}

// The output frame of run time `tick`.
inline std::size_t frame(std::uint64_t tick) { return static_cast<std::size_t>(gphost::sound::frame_at(tick)); }

// The console's sound from now on goes to the WAV file p.
inline void begin_recording(gphost::LastingState &s, const std::filesystem::path &p) {
    std::string path = p.string();
    std::strncpy(s.output.wav_path, path.c_str(), sizeof s.output.wav_path - 1);
    std::string error;
    ASSERT_TRUE(gphost::sim::wav_begin(s, &error)) << error;
}

// Completes the WAV file and reads it.
inline Wav finish_recording(gphost::LastingState &s) {
    std::string error;
    EXPECT_TRUE(gphost::sim::wav_finish(s, &error)) << error;
    Wav w;
    EXPECT_TRUE(read_wav(s.output.wav_path, &w));
    return w;
}

}  // namespace wavtest
