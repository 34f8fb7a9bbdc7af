// Test-side writer of tiny music modules: a 4-channel ProTracker module
// ("M.K.", 31 sample headers) or its 15-sample predecessor, with one
// pattern whose first row starts a looped square-wave sample on channel 1,
// and a minimal module of another tracker format (S3M) for refusals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modtest {

// The file offsets of the 31-sample layout.
inline constexpr std::size_t kTitleBytes = 20;
inline constexpr std::size_t kSampleHeaderBytes = 30;
inline constexpr std::size_t kPatternBytes = 64 * 4 * 4;  // rows x channels x cell
inline constexpr std::size_t kHeaderBytes31 = 1084;       // up to the first pattern

struct Tune {
    std::string title = "tiny tune";  // its first 20 bytes are written, NUL-padded
    bool mk = true;                   // false: the 15-sample layout without a mark
    int period = 428;                 // note period of the one note
    int cycle = 32;                   // bytes of one square-wave cycle (even)
    int cycles = 1;                   // cycles in the sample
    int amplitude = 100;              // of the signed 8-bit samples
};

inline std::vector<std::uint8_t> write_mod(const Tune &t) {
    std::vector<std::uint8_t> f;
    auto put16 = [&](unsigned v) { f.push_back(static_cast<std::uint8_t>(v >> 8)); f.push_back(static_cast<std::uint8_t>(v)); };
    for (std::size_t i = 0; i < kTitleBytes; ++i)
        f.push_back(i < t.title.size() ? static_cast<std::uint8_t>(t.title[i]) : 0);
    const unsigned words = static_cast<unsigned>(t.cycle * t.cycles / 2);
    const int samples = t.mk ? 31 : 15;
    for (int s = 0; s < samples; ++s) {
        f.insert(f.end(), 22, 0);        // name
        put16(s == 0 ? words : 0);       // length in words
        f.push_back(0);                  // finetune
        f.push_back(s == 0 ? 64 : 0);    // volume
        put16(0);                        // loop start
        put16(s == 0 ? words : 1);       // loop length (1: no loop)
    }
    f.push_back(1);                      // song length: one position
    f.push_back(127);
    f.insert(f.end(), 128, 0);           // order table: pattern 0
    if (t.mk) f.insert(f.end(), {'M', '.', 'K', '.'});
    std::vector<std::uint8_t> pattern(kPatternBytes, 0);
    pattern[0] = static_cast<std::uint8_t>((t.period >> 8) & 0x0F);  // sample 1: high nibble 0
    pattern[1] = static_cast<std::uint8_t>(t.period);
    pattern[2] = 1 << 4;                                             // sample 1: low nibble
    f.insert(f.end(), pattern.begin(), pattern.end());
    for (int c = 0; c < t.cycles; ++c)
        for (int i = 0; i < t.cycle; ++i)
            f.push_back(static_cast<std::uint8_t>(i < t.cycle / 2 ? t.amplitude : -t.amplitude));
    return f;
}

// A module of another tracker format: an S3M header with no patterns.
inline std::vector<std::uint8_t> write_s3m() {
    std::vector<std::uint8_t> f(98, 0);
    const char title[] = "other tracker";
    for (std::size_t i = 0; i + 1 < sizeof title; ++i) f[i] = static_cast<std::uint8_t>(title[i]);
    f[28] = 0x1A;
    f[29] = 16;        // module type
    f[32] = 2;         // order count
    f[40] = 0x20;      // tracker version
    f[41] = 0x13;
    f[42] = 2;         // sample format
    f[44] = 'S'; f[45] = 'C'; f[46] = 'R'; f[47] = 'M';
    f[48] = 64;        // global volume
    f[49] = 6;         // speed
    f[50] = 125;       // tempo
    f[51] = 0xB0;      // master volume, stereo
    for (int i = 0; i < 32; ++i) f[64 + i] = i < 4 ? static_cast<std::uint8_t>(i) : 255;
    f[96] = f[97] = 255;  // orders: end of song
    return f;
}

}  // namespace modtest
