// GXE files (tests and the sample card), written independently of the GXE
// reader: the 132-byte header (format word 108, title field 64 at 12,
// second text 32 at 76, s16 width and height at 120 and 122, frame count at
// 124, icon length at 128), the icon data, then whatever follows (the
// program).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fxe_writer.hpp"

namespace progfiles {

struct GxeFile {
    std::uint32_t format = 108;
    std::string title = "Gxe title";       // up to 64 bytes
    std::string text = "Second text";      // up to 32 bytes
    std::uint16_t width = 32, height = 32;
    std::uint8_t frame_count = 1;
    std::vector<std::uint8_t> icon = pattern(1024, 0x30);
    std::optional<std::uint32_t> icon_length;
    std::vector<std::uint8_t> rest = pattern(64, 0x99);

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> f(132, 0);
        put32(f, 0, format);
        put32(f, 4, 0x11111111);
        put32(f, 8, 0x22222222);
        std::memcpy(&f[12], title.data(), title.size() < 64 ? title.size() : 64);
        std::memcpy(&f[76], text.data(), text.size() < 32 ? text.size() : 32);
        f[120] = static_cast<std::uint8_t>(width);
        f[121] = static_cast<std::uint8_t>(width >> 8);
        f[122] = static_cast<std::uint8_t>(height);
        f[123] = static_cast<std::uint8_t>(height >> 8);
        f[124] = frame_count;
        put32(f, 128, icon_length.value_or(static_cast<std::uint32_t>(icon.size())));
        append(f, icon);
        append(f, rest);
        return f;
    }
};

// The program list's copy of a W x H icon stored at `src`, laid out for the blits:
// each column padded with 239 to a multiple of 4 bytes.
inline std::vector<std::uint8_t> padded_icon(const std::uint8_t *src, std::size_t w, std::size_t h) {
    std::size_t column = (h + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> out(w * column, 239);
    for (std::size_t x = 0; x < w; ++x) std::memcpy(&out[x * column], src + x * h, h);
    return out;
}

}  // namespace progfiles
