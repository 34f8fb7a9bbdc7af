// Firmware images for the module table tests, made by the real romforge:
// the inputs are written into a temporary folder and romforge assembles
// them there. Patches of its output make the images it never writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testutil.hpp"

namespace modtest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kImageSize = 0x80000;
constexpr std::uint32_t kKernelWordAt = 0x8000;

// Bytes that are never 0, so that a record pointing one byte off shows.
inline Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251 + 1);
    return b;
}

inline Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

inline std::uint32_t Word(const Bytes &image, std::uint32_t at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | static_cast<std::uint32_t>(image[at + 3]) << 24;
}

inline void PutWord(Bytes &image, std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void PutBytes(Bytes &image, std::uint32_t at, const Bytes &b) {
    std::copy(b.begin(), b.end(), image.begin() + at);
}

// Where the table of an image lies: behind the kernel, on a multiple of 4.
inline std::uint32_t TableAt(const Bytes &image) { return (0x8004 + Word(image, kKernelWordAt) + 3) & ~3u; }
inline std::uint32_t EntryAt(const Bytes &image, unsigned i) { return TableAt(image) + 8 + 36 * i; }

// One entry named to romforge: a module (-m) or a resource (-r), with a
// title or without one.
struct Entry {
    bool module;
    Bytes file;
    std::optional<std::string> title;
};
inline Entry Module(Bytes file, std::optional<std::string> title = std::nullopt) {
    return {true, std::move(file), std::move(title)};
}
inline Entry Resource(Bytes file, std::optional<std::string> title = std::nullopt) {
    return {false, std::move(file), std::move(title)};
}

// Runs romforge on a 32 KB bios, the kernel and the entries; the image it
// wrote, or an empty one (with a test failure) when it refused.
inline Bytes Forge(const Bytes &kernel, const std::vector<Entry> &entries) {
    testutil::TempDir dir;
    testutil::write_file(dir / "bios.bin", Pattern(0x8000, 1));
    testutil::write_file(dir / "kernel.gxb", kernel);
    std::vector<std::string> args = {"-b", "bios.bin", "-k", "kernel.gxb", "-f", "fw.bin"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string name = "entry" + std::to_string(i) + ".bin";
        testutil::write_file(dir / name, entries[i].file);
        args.push_back(entries[i].module ? "-m" : "-r");
        args.push_back(name);
        if (entries[i].title) args.push_back(*entries[i].title);
    }
    testutil::Output r = testutil::run(testutil::build_path("bin/romforge"), args, dir.str());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    Bytes image = testutil::read_file(dir / "fw.bin");
    EXPECT_EQ(image.size(), kImageSize);
    return image.size() == kImageSize ? image : Bytes();
}

}  // namespace modtest
