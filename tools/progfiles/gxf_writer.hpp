// GXF files (tests and the sample card), written independently of the GXF
// reader: magic, an unused word, N + title, W, H, three unused bytes, the
// transparent colour, L + icon, M + second block, P + program image.
// Lengths can be claimed apart from the bytes written (to bend the file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fxe_writer.hpp"

namespace progfiles {

struct GxfFile {
    std::string magic = "GXF ";
    std::string title = "Gxf title";              // raw bytes, NULs included
    std::uint32_t width = 4, height = 2;
    std::uint8_t colour = 7;
    std::vector<std::uint8_t> icon = pattern(8, 0x40);
    std::vector<std::uint8_t> second = {9, 9, 9};
    std::vector<std::uint8_t> program = pattern(16, 0x80);
    std::optional<std::uint32_t> title_length, icon_length, second_length, program_length;

    // Offset of the program image in bytes().
    std::size_t program_at() const { return 36 + title.size() + icon.size() + second.size(); }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> f(magic.begin(), magic.end());
        f.resize(4, 0);
        append32(f, 0x12345678);
        append32(f, title_length.value_or(static_cast<std::uint32_t>(title.size())));
        f.insert(f.end(), title.begin(), title.end());
        append32(f, width);
        append32(f, height);
        f.push_back(0xA1);
        f.push_back(0xA2);
        f.push_back(0xA3);
        f.push_back(colour);
        append32(f, icon_length.value_or(static_cast<std::uint32_t>(icon.size())));
        append(f, icon);
        append32(f, second_length.value_or(static_cast<std::uint32_t>(second.size())));
        append(f, second);
        append32(f, program_length.value_or(static_cast<std::uint32_t>(program.size())));
        append(f, program);
        return f;
    }
};

}  // namespace progfiles
