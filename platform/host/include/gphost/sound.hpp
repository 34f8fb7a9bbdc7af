// The PCM mixer's output. Clips play on virtual time: a clip started at
// run time t (ticks of 1 ms) holds its channel for its samples at 11,025 a
// second. A run with a WAV file gets everything played mixed into it at
// 44,100 frames a second, stereo, 16-bit: a clip sample lasts 4 frames
// exactly. Mixing is lazy: what has become due is written at the next
// GpPcmInit or GpPcmPlay and when the program ends; a hand-over ends the
// clips that play.
#pragma once

#include <cstdint>
#include <cstdio>

namespace gphost::sound {

constexpr int kClipRate = 11025;    // GpPcmInit(0, 0): mono, 8-bit unsigned
constexpr int kOutputRate = 44100;  // the WAV output
constexpr int kOutputChannels = 2;
constexpr int kFrameBytes = 4;      // a stereo frame of two 16-bit samples
constexpr int kUpsample = kOutputRate / kClipRate;
constexpr std::uint64_t kWavHeaderBytes = 44;
// The most frames a WAV file holds: its sizes are 32-bit.
constexpr std::uint64_t kMaxWavFrames = (0xFFFFFFFFull - 36) / kFrameBytes;

// The output frame that starts at run time t.
constexpr std::uint64_t frame_at(std::uint64_t t) { return t * (kOutputRate / 100) / 10; }

// Writes the 44-byte header of a WAV file of `frames` frames at the start
// of f; false when the write fails.
bool write_wav_header(std::FILE *f, std::uint64_t frames);

// Channels whose clip still plays at the present run time.
int busy_channels();

}  // namespace gphost::sound
