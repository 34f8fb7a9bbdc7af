// FXE files (tests and the sample card), written independently of the FXE
// reader.
//
//   progfiles::FxeFile f;
//   f.app_name = "Demo";                       // texts: raw bytes, cut/padded to 32, 32, 16
//   f.code = gphost::make_program_image("demo"); // the program image as it must come back
//   f.key = {1, 2, 3};                          // the key as it must come back (stored inverted)
//   f.frames = {frame0, frame1};                // animated icon (tag, count, frames) when not empty
//   std::vector<std::uint8_t> bytes = f.bytes();
//
// Layout: the 1,116-byte header (magic, animation offset, code offset,
// texts, icon), then the animation block (when there is one), then the code
// part at code offset + 8: C, K, the key bit-inverted, the code XOR-ed with
// the key (byte i with key byte i modulo K). The restored program block a
// start must hand over is f.block(): the length word C + K, the code, the
// key. Fields left at their defaults give a valid file; the others bend
// it (claimed lengths, a broken tag, a frame count other than the frames).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace progfiles {

constexpr std::size_t kFxeHeaderSize = 1116;
constexpr std::size_t kFxeIconBytes = 1024;

inline void put32(std::vector<std::uint8_t> &v, std::size_t at, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
}
inline void append32(std::vector<std::uint8_t> &v, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}
inline void append(std::vector<std::uint8_t> &v, const std::vector<std::uint8_t> &more) {
    v.insert(v.end(), more.begin(), more.end());
}
// A 1,024-byte picture whose bytes tell it apart from others: seed, seed+1, ...
inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// What the code and key look like in the file.
inline std::vector<std::uint8_t> stored_key(const std::vector<std::uint8_t> &key) {
    std::vector<std::uint8_t> s(key);
    for (auto &b : s) b = static_cast<std::uint8_t>(~b);
    return s;
}
inline std::vector<std::uint8_t> scrambled_code(const std::vector<std::uint8_t> &code,
                                                const std::vector<std::uint8_t> &key) {
    std::vector<std::uint8_t> s(code);
    for (std::size_t i = 0; i < s.size() && !key.empty(); ++i) s[i] ^= key[i % key.size()];
    return s;
}

struct FxeFile {
    std::string magic = "FXE ";
    std::string app_name = "Test program";
    std::string author = "Tester";
    std::string reserved = "v1";
    std::vector<std::uint8_t> icon = pattern(kFxeIconBytes, 0x10);

    // Animated icon: written when frames is not empty (or tag_only).
    std::vector<std::vector<std::uint8_t>> frames;
    std::optional<std::uint8_t> frame_count;       // count byte written (default frames.size())
    bool tag_only = false;                          // the tag and count byte, no frames
    std::uint8_t tag[4] = {0x00, 0x26, 0x33, 0x01};
    std::optional<std::uint32_t> animation_offset;  // default: where the block is (or 0 without one)

    std::vector<std::uint8_t> code = {0x11, 0x22, 0x33, 0x44, 0x55};
    std::vector<std::uint8_t> key = {0xA0, 0x0B};
    std::optional<std::uint32_t> code_length;       // claimed C (default code.size())
    std::optional<std::uint32_t> key_length;        // claimed K (default key.size())
    std::optional<std::uint32_t> code_offset;       // default: where the code part is, less 8

    // Offset of the code part in bytes().
    std::size_t code_part_at() const {
        std::size_t at = kFxeHeaderSize;
        if (!frames.empty() || tag_only) at += 5 + (tag_only ? 0 : frames.size() * kFxeIconBytes);
        return at;
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> f(kFxeHeaderSize, 0);
        std::memcpy(f.data(), magic.data(), magic.size() < 4 ? magic.size() : 4);
        auto text = [&](std::size_t at, const std::string &t, std::size_t width) {
            std::memcpy(&f[at], t.data(), t.size() < width ? t.size() : width);
        };
        text(12, app_name, 32);
        text(44, author, 32);
        text(76, reserved, 16);
        std::memcpy(&f[92], icon.data(), icon.size() < kFxeIconBytes ? icon.size() : kFxeIconBytes);
        std::uint32_t anim = 0;
        if (!frames.empty() || tag_only) {
            anim = static_cast<std::uint32_t>(f.size());
            f.insert(f.end(), tag, tag + 4);
            f.push_back(frame_count.value_or(static_cast<std::uint8_t>(frames.size())));
            if (!tag_only)
                for (const auto &fr : frames) {
                    std::vector<std::uint8_t> one(fr);
                    one.resize(kFxeIconBytes, 0);
                    append(f, one);
                }
        }
        put32(f, 4, animation_offset.value_or(anim));
        std::size_t part = f.size();
        put32(f, 8, code_offset.value_or(static_cast<std::uint32_t>(part - 8)));
        append32(f, code_length.value_or(static_cast<std::uint32_t>(code.size())));
        append32(f, key_length.value_or(static_cast<std::uint32_t>(key.size())));
        append(f, stored_key(key));
        append(f, scrambled_code(code, key));
        return f;
    }

    // The program block a start hands over: length word C + K, code, key.
    std::vector<std::uint8_t> block() const {
        std::vector<std::uint8_t> b;
        append32(b, static_cast<std::uint32_t>(code.size() + key.size()));
        append(b, code);
        append(b, key);
        return b;
    }
};

}  // namespace progfiles
