/*
 * Builds a small program image that carries a program's name, and reads that name back out of an
 * image in memory. The builder writes a header, then a marker of magic bytes and name; the reader
 * checks the header's first word and the magic before it takes the name. Both use the same offsets
 * and byte order, so a layout change must be made on both sides.
 */
#include "gphost/program_image.hpp"

#include <cstring>

namespace gphost {
namespace {

void put32(std::vector<std::uint8_t> &v, std::size_t at, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
}
std::uint32_t get32(const std::uint8_t *p) {
    // The top byte is widened first because 0x80 or more shifted by 24 would not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool valid_program_name(const std::string &name) {
    if (name.empty() || name.size() >= kMarkerNameSize) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name != "." && name != "..";
}

std::vector<std::uint8_t> make_program_image(const std::string &name, std::size_t min_size) {
    std::size_t size = kProgramHeaderSize + kMarkerSize;
    if (size < min_size) size = min_size;
    // Rounds up to whole words, so 101 becomes 104; the end address below includes this padding.
    size = (size + 3) & ~static_cast<std::size_t>(3);
    std::vector<std::uint8_t> img(size, 0);
    static const std::uint32_t kFill[14] = {0x01234567, 0x12345678, 0x23456789, 0x34567890, 0x45678901,
                                            0x56789012, 0x23456789, 0x34567890, 0x45678901, 0x56789012,
                                            0x23456789, 0x34567890, 0x45678901, 0x56789012};
    const std::uint32_t end = kLoadAddress + static_cast<std::uint32_t>(size);
    put32(img, 0x00, kHeaderBranch);
    put32(img, 0x04, kLoadAddress);
    put32(img, 0x08, end);  // read-only part: the whole image
    put32(img, 0x0C, end);  // writable data: none
    put32(img, 0x10, end);
    put32(img, 0x14, end);  // zero-filled part: none
    put32(img, 0x18, end);
    put32(img, 0x1C, kHeaderEdWord);
    put32(img, 0x20, kHeaderEdWord);
    for (int i = 0; i < 14; ++i) put32(img, 0x24 + 4 * i, kFill[i]);
    std::memcpy(&img[kProgramHeaderSize], kMarkerMagic, sizeof(kMarkerMagic));
    // An overlong name is cut, leaving a zero from the fill as its terminator.
    std::memcpy(&img[kProgramHeaderSize + sizeof(kMarkerMagic)], name.data(),
                name.size() < kMarkerNameSize ? name.size() : kMarkerNameSize - 1);
    return img;
}

std::string program_in_image(const std::uint8_t *image, std::size_t size) {
    if (!image) return "";
    // SIZE_MAX stands for an unknown length, so the caller must then ensure the bytes are
    // readable.
    if (size != SIZE_MAX && size < kNamingBytes) return "";
    if (get32(image) != kHeaderBranch) return "";
    const std::uint8_t *m = image + kProgramHeaderSize;
    if (std::memcmp(m, kMarkerMagic, sizeof(kMarkerMagic)) != 0) return "";
    const char *n = reinterpret_cast<const char *>(m + sizeof(kMarkerMagic));
    // A field without a terminator yields kMarkerNameSize characters, which the name check
    // refuses.
    std::string name(n, strnlen(n, kMarkerNameSize));
    return valid_program_name(name) ? name : "";
}

}  // namespace gphost
