// Firmware images and other files with the kernel's "ED" pairs (tests
// and the sample card), written independently of the BIN reader.
//
// make_firmware(kernel): the 524,288-byte image: 32,768 bios bytes (a
// pattern), the kernel length word at 0x8000, the kernel from 0x8004, the
// module table ("Zorp", no entries) on the next multiple of 4, zeros.
// A kernel made with gphost::make_program_image carries its "ED" pairs at
// 0x1E and 0x22, so the image has them at 32,802 and 32,806.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace progfiles {

constexpr std::size_t kFirmwareSize = 524288;
constexpr std::size_t kKernelLengthAt = 0x8000;
constexpr std::size_t kKernelAt = 0x8004;
constexpr std::size_t kFirstMarkAt = 32802;
constexpr std::size_t kSecondMarkAt = 32806;

inline std::vector<std::uint8_t> make_firmware(const std::vector<std::uint8_t> &kernel) {
    std::vector<std::uint8_t> fw(kFirmwareSize, 0);
    for (std::size_t i = 0; i < kKernelLengthAt; ++i) fw[i] = static_cast<std::uint8_t>(i * 13 + 5);
    std::uint32_t k = static_cast<std::uint32_t>(kernel.size());
    for (int i = 0; i < 4; ++i) fw[kKernelLengthAt + i] = static_cast<std::uint8_t>(k >> (8 * i));
    std::memcpy(&fw[kKernelAt], kernel.data(), kernel.size());
    std::size_t table = (kKernelAt + kernel.size() + 3) & ~std::size_t{3};
    std::memcpy(&fw[table], "Zorp", 4);
    // The last bytes of the image, to see that the start reads to the end.
    fw[kFirmwareSize - 1] = 0xEE;
    return fw;
}

// A file of `size` bytes (pattern bytes) with "ED" at 32,802 and/or 32,806
// where it reaches them.
inline std::vector<std::uint8_t> marked_file(std::size_t size, bool first = true, bool second = true) {
    std::vector<std::uint8_t> f(size);
    for (std::size_t i = 0; i < size; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + 1);
    auto mark = [&](std::size_t at) {
        if (at < size) f[at] = 'E';
        if (at + 1 < size) f[at + 1] = 'D';
    };
    if (first) mark(kFirstMarkAt);
    if (second) mark(kSecondMarkAt);
    return f;
}

}  // namespace progfiles
