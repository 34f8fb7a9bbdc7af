// The PCM mixer's output. Clips play on virtual time: a clip started at
// run time t (ticks of 1 ms) holds its channel for its samples at 11,025 a
// second. A run with a WAV file gets everything played mixed into it at
// 44,100 frames a second, stereo, 16-bit: a clip sample lasts 4 frames
// exactly. Mixing is lazy: what has become due is written at the next
// GpPcmInit or GpPcmPlay, at a stream's start or stop and when the program
// ends; a hand-over ends the clips and streams that play.
//
// A stream (the MOD player's music) delivers stereo frames at the output
// rate itself and is mixed in from the frame at which it starts. It is
// asked for frames only when the run writes a WAV file, and only when they
// are written: never per tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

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

// A source of 44,100 Hz stereo frames.
class Stream {
public:
    virtual ~Stream() = default;
    // Puts the next n frames (left, right interleaved) into frames; fewer
    // than n when the stream is over (it then stays silent).
    virtual std::size_t render(std::int16_t *frames, std::size_t n) = 0;
};
// Starts mixing the stream in from the present run time; gives its number.
int start_stream(std::shared_ptr<Stream> stream);
// Writes what is due and stops the stream (no more frames are asked of it).
void stop_stream(int id);
// Streams that play now.
int playing_streams();

}  // namespace gphost::sound
