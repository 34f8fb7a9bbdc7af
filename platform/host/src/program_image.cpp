/*
 * Builds a load image that carries a program's name, reads the name back out of such an image, and
 * computes SHA-256 digests. make_program_image lays down a header, then a marker made of a magic
 * value and a zero-terminated name field. program_in_image goes the other way and gives an empty
 * string as soon as the header word, the magic or the name does not fit, so both must agree on the
 * offsets. No state is kept between calls.
 */
#include "gphost/program_image.hpp"

#include <array>
#include <cstdio>
#include <cstring>

namespace gphost {
namespace {

// Writes the lowest byte first whatever the host's byte order: 0x01234567 becomes 67 45 23 01. The
// caller keeps at + 3 inside the vector.
void put32(std::vector<std::uint8_t> &v, std::size_t at, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
}
// The top byte is widened before its shift because it would otherwise be a signed int, and 0x80 or
// more would run into the sign bit.
std::uint32_t get32(const std::uint8_t *p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool valid_program_name(const std::string &name) {
    // A name has to leave room for the terminating zero in the marker field, so the longest one
    // has kMarkerNameSize - 1 characters.
    if (name.empty() || name.size() >= kMarkerNameSize) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    // Both consist of permitted characters and pass the loop, but as path components they mean
    // directories.
    return name != "." && name != "..";
}

std::vector<std::uint8_t> make_program_image(const std::string &name, std::size_t min_size) {
    std::size_t size = kProgramHeaderSize + kMarkerSize;
    if (size < min_size) size = min_size;
    // Rounds up to whole 32-bit words: 101 becomes 104, and 104 stays 104.
    size = (size + 3) & ~static_cast<std::size_t>(3);
    // The zero fill also supplies the end of the name and all padding, so nothing below writes a
    // terminator.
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
    // An overlong name is cut one short of the field, which keeps the last zero of the fill in
    // place.
    std::memcpy(&img[kProgramHeaderSize + sizeof(kMarkerMagic)], name.data(),
                name.size() < kMarkerNameSize ? name.size() : kMarkerNameSize - 1);
    return img;
}

std::string program_in_image(const std::uint8_t *image, std::size_t size) {
    if (!image) return "";
    // SIZE_MAX stands for an unknown length and skips the check; the caller then vouches that the
    // header and the marker can be read.
    if (size != SIZE_MAX && size < kProgramHeaderSize + kMarkerSize) return "";
    if (get32(image) != kHeaderBranch) return "";
    const std::uint8_t *m = image + kProgramHeaderSize;
    if (std::memcmp(m, kMarkerMagic, sizeof(kMarkerMagic)) != 0) return "";
    const char *n = reinterpret_cast<const char *>(m + sizeof(kMarkerMagic));
    // Without a zero in the field the name comes out kMarkerNameSize long, which
    // valid_program_name refuses.
    std::string name(n, strnlen(n, kMarkerNameSize));
    return valid_program_name(name) ? name : "";
}

// SHA-256 (FIPS 180-4).
std::string sha256_hex(const std::uint8_t *data, std::size_t size) {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The rotations used lie between 2 and 25; 0 or 32 would make one of the shifts undefined.
    auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    // Folds 64 bytes into h. Blocks must come in file order, since each one starts from the state
    // the last one left.
    auto block = [&](const std::uint8_t *p) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t(p[4 * i]) << 24) | (p[4 * i + 1] << 16) | (p[4 * i + 2] << 8) | p[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    };
    std::size_t full = size / 64;
    for (std::size_t i = 0; i < full; ++i) block(data + 64 * i);
    std::array<std::uint8_t, 128> tail{};
    std::size_t rest = size - 64 * full;
    // With no rest there is nothing to copy, and for an empty input data may be null, which memcpy
    // must not be given.
    if (rest) std::memcpy(tail.data(), data + 64 * full, rest);
    tail[rest] = 0x80;
    // The rest needs nine more bytes, the 0x80 mark and the length: 55 + 9 fills one block
    // exactly, while 56 + 9 = 65 takes a second.
    std::size_t tail_len = rest + 1 + 8 <= 64 ? 64 : 128;
    std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    // The bit count goes in highest byte first, ending on the block's last byte: 3 bytes of input
    // give 24 bits, so tail[63] is 0x18.
    for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    block(tail.data());
    if (tail_len == 128) block(tail.data() + 64);
    char hex[65];
    // Each call writes eight digits and a zero that the next call overwrites; the last zero lands
    // on hex[64].
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 8 * i, 9, "%08x", h[i]);
    return std::string(hex, 64);
}

}  // namespace gphost
