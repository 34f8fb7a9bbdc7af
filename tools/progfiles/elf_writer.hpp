// AXF files (tests and the sample card): a 52-byte 32-bit little-endian
// ARM ELF header in front of an image (only the magic is looked at by the
// readers; the rest is filled in as an ELF file has it). The launch tests
// also have a real ARM ELF fixture that the build links with
// arm-none-eabi-gcc (LAUNCH_TINY_AXF).
#pragma once

#include <cstdint>
#include <vector>

#include "fxe_writer.hpp"

namespace progfiles {

constexpr std::size_t kElfHeaderSize = 52;

inline std::vector<std::uint8_t> elf_header() {
    std::vector<std::uint8_t> h(kElfHeaderSize, 0);
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    for (std::size_t i = 0; i < sizeof ident; ++i) h[i] = ident[i];
    h[16] = 2;     // executable
    h[18] = 40;    // ARM
    h[20] = 1;     // version
    put32(h, 24, 0x0C000000);  // entry
    h[40] = 52;    // header size
    h[42] = 32;    // program header entry size
    h[46] = 40;    // section header entry size
    put32(h, 48, 0xC0DEC0DE);  // the last word (counts and index)
    return h;
}

inline std::vector<std::uint8_t> make_axf(const std::vector<std::uint8_t> &image) {
    std::vector<std::uint8_t> f = elf_header();
    append(f, image);
    return f;
}

}  // namespace progfiles
