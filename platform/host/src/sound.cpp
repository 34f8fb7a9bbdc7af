// PCM sound output: a four-channel mixer on virtual time. A clip that
// finds no free channel is dropped. GpPcmInit sets the clip output up
// afresh and so ends every clip that plays (the menu calls it after each
// clock change); streams play on. A clip with a non-zero repeat flag
// loops until then, or until the program ends.
//
// The mixer copies a clip's samples when it starts (the program may free
// or reuse its buffer) and mixes only when the run writes a WAV file;
// otherwise it keeps the channels' timing alone. Streams are mixed in
// beside the clips and end with the program like them.
#include "gphost/sound.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "console/sound.h"
#include "gphost/layer.hpp"

namespace gphost::sound {
namespace {

constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

struct Channel {
    bool busy = false;
    bool repeat = false;
    std::uint64_t start = 0;             // output frames
    std::uint64_t end = 0;
    std::vector<std::uint8_t> samples;   // kept when the run writes a WAV file
};

struct StreamSlot {
    int id = 0;
    std::uint64_t start = 0;             // output frames
    bool over = false;                   // rendered to its end
    std::shared_ptr<Stream> stream;
};

struct Mixer {
    std::array<Channel, GP_PCM_CHANNELS> channels;
    std::vector<StreamSlot> streams;
    int last_stream_id = 0;
    std::FILE *wav = nullptr;
    bool wav_failed = false;
    bool wav_full = false;
};

Mixer &mixer() {
    static Mixer m;
    return m;
}

std::uint64_t now_frame() { return frame_at(lasting().time.elapsed); }
bool writing_wav() { return lasting().output.wav_path[0] && !mixer().wav_failed; }

void wav_trouble(const std::string &what) {
    mixer().wav_failed = true;
    trace("wav: %s", what.c_str());
    std::fprintf(stderr, "gpsim: WAV file '%s': %s\n", lasting().output.wav_path, what.c_str());
}

std::FILE *wav_file() {
    Mixer &m = mixer();
    if (m.wav) return m.wav;
    m.wav = std::fopen(lasting().output.wav_path, "r+b");
    if (!m.wav) {
        wav_trouble("cannot open it to append");
        return nullptr;
    }
    auto at = static_cast<off_t>(kWavHeaderBytes + lasting().sound.wav_frames * kFrameBytes);
    if (fseeko(m.wav, at, SEEK_SET) != 0) {
        wav_trouble("cannot seek to its end");
        return nullptr;
    }
    return m.wav;
}

// Adds the streams' frames over [first, first + n) to the stereo sums.
void mix_streams(std::uint64_t first, std::size_t n, std::int32_t *sum) {
    std::vector<std::int16_t> frames;
    for (StreamSlot &s : mixer().streams) {
        if (s.over || s.start >= first + n) continue;
        std::uint64_t lo = std::max(first, s.start);
        auto count = static_cast<std::size_t>(first + n - lo);
        frames.assign(count * kOutputChannels, 0);
        std::size_t got = std::min(count, s.stream->render(frames.data(), count));
        if (got < count) s.over = true;
        std::int32_t *out = sum + (lo - first) * kOutputChannels;
        for (std::size_t i = 0; i < got * kOutputChannels; ++i) out[i] += frames[i];
    }
}

// Sums the channels' samples and the streams' frames over frames
// [first, first + n), left and right interleaved.
void mix(std::uint64_t first, std::size_t n, std::int32_t *sum) {
    std::fill(sum, sum + n * kOutputChannels, 0);
    for (const Channel &c : mixer().channels) {
        if (!c.busy || c.samples.empty()) continue;
        std::uint64_t lo = std::max(first, c.start), hi = std::min(first + n, c.end);
        for (std::uint64_t f = lo; f < hi; ++f) {
            std::uint64_t i = (f - c.start) / kUpsample;
            if (c.repeat) i %= c.samples.size();
            std::int32_t v = (static_cast<std::int32_t>(c.samples[i]) - 128) * 256;
            sum[(f - first) * kOutputChannels] += v;
            sum[(f - first) * kOutputChannels + 1] += v;
        }
    }
    mix_streams(first, n, sum);
}

// Writes the output up to frame `until`.
void render_until(std::uint64_t until) {
    if (!writing_wav()) return;
    SoundState &s = lasting().sound;
    Mixer &m = mixer();
    if (until > kMaxWavFrames) {
        until = kMaxWavFrames;
        if (!m.wav_full) trace("wav: the file is full; later sound is not written");
        m.wav_full = true;
    }
    if (s.wav_frames >= until) return;
    std::FILE *f = wav_file();
    if (!f) return;
    constexpr std::size_t kChunk = 4096;
    std::int32_t sum[kChunk * kOutputChannels];
    std::uint8_t out[kChunk * kFrameBytes];
    while (s.wav_frames < until) {
        auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, until - s.wav_frames));
        mix(s.wav_frames, n, sum);
        for (std::size_t i = 0; i < n * kOutputChannels; ++i) {
            auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767)));
            out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        std::size_t written = std::fwrite(out, kFrameBytes, n, f);
        s.wav_frames += written;
        if (written != n) {
            wav_trouble("cannot write to it");
            return;
        }
    }
}

void stop_clips() {
    for (Channel &c : mixer().channels) c = Channel();
}

void stop_all() {
    stop_clips();
    mixer().streams.clear();
}

// Writes what is due and frees the channels whose clip is over.
void catch_up() {
    std::uint64_t now = now_frame();
    render_until(now);
    for (Channel &c : mixer().channels)
        if (c.busy && c.end <= now) c = Channel();
}

int free_channel() {
    auto &ch = mixer().channels;
    for (std::size_t i = 0; i < ch.size(); ++i)
        if (!ch[i].busy) return static_cast<int>(i);
    return -1;
}

void close_wav() {
    Mixer &m = mixer();
    if (m.wav && std::fclose(m.wav) != 0) wav_trouble("cannot write to it");
    m.wav = nullptr;
}

}  // namespace

bool write_wav_header(std::FILE *f, std::uint64_t frames) {
    std::uint32_t data = static_cast<std::uint32_t>(std::min(frames, kMaxWavFrames) * kFrameBytes);
    std::uint8_t h[kWavHeaderBytes];
    std::uint8_t *p = h;
    auto text = [&](const char *s) { for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(s[i]); };
    auto u16 = [&](unsigned v) { *p++ = v & 0xFF; *p++ = (v >> 8) & 0xFF; };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    text("RIFF");
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(kOutputChannels);
    u32(kOutputRate);
    u32(kOutputRate * kFrameBytes);
    u16(kFrameBytes);
    u16(16);
    text("data");
    u32(data);
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

int start_stream(std::shared_ptr<Stream> stream) {
    catch_up();
    Mixer &m = mixer();
    StreamSlot slot;
    slot.id = ++m.last_stream_id;
    slot.start = now_frame();
    slot.stream = std::move(stream);
    m.streams.push_back(std::move(slot));
    return m.last_stream_id;
}

void stop_stream(int id) {
    catch_up();
    auto &v = mixer().streams;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const StreamSlot &s) { return s.id == id; }), v.end());
}

int playing_streams() { return static_cast<int>(mixer().streams.size()); }

int busy_channels() {
    std::uint64_t now = now_frame();
    return static_cast<int>(std::count_if(mixer().channels.begin(), mixer().channels.end(),
                                          [&](const Channel &c) { return c.busy && c.end > now; }));
}

void begin_program() {
    close_wav();
    stop_all();
    mixer().wav_failed = false;
    mixer().wav_full = false;
}

// The clips point into the program's memory: what is due is written now,
// and the clips that still play end with the program.
void finish_program() {
    catch_up();
    stop_all();
    close_wav();
}

}  // namespace gphost::sound

GPAPI int GpPcmInit(int rate, int bits) {
    using namespace gphost;
    sound::catch_up();
    journal().pcm_inits.push_back({rate, bits, lasting().time.tick});
    if (rate != GP_PCM_RATE_11K || bits != GP_PCM_8BIT) {
        trace("pcm init %d, %d refused: the output offers 0, 0 (11025 Hz mono 8-bit) only", rate, bits);
        return 1;
    }
    sound::stop_clips();
    lasting().sound.pcm_rate = sound::kClipRate;
    trace("pcm init 0, 0: 11025 Hz mono 8-bit");
    return 0;
}

GPAPI int GpPcmPlay(const void *samples, int length, int repeat) {
    using namespace gphost;
    sound::catch_up();
    PlayRecord r{{}, length, repeat, -1, lasting().time.tick};
    const char *dropped = nullptr;
    if (!samples || length <= 0) {
        dropped = "no samples";
    } else {
        auto *p = static_cast<const std::uint8_t *>(samples);
        r.samples.assign(p, p + length);
        if (lasting().sound.pcm_rate == 0) dropped = "the sound output is not set up";
        else if ((r.channel = sound::free_channel()) < 0) dropped = "no free channel";
    }
    if (dropped) {
        trace("pcm play length %d repeat %d dropped: %s", length, repeat, dropped);
    } else {
        sound::Channel &c = sound::mixer().channels[static_cast<std::size_t>(r.channel)];
        c.busy = true;
        c.repeat = repeat != 0;
        c.start = sound::now_frame();
        c.end = c.repeat ? sound::kForever : c.start + static_cast<std::uint64_t>(length) * sound::kUpsample;
        if (sound::writing_wav()) c.samples = r.samples;
        trace("pcm play length %d repeat %d channel %d", length, repeat, r.channel);
    }
    journal().plays.push_back(std::move(r));
    return dropped ? 1 : 0;
}
