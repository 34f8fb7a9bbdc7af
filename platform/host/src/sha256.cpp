#include "gphost/sha256.hpp"

#include <nettle/sha2.h>

namespace gphost {

std::string sha256_hex(const std::uint8_t *data, std::size_t size) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    if (size) sha256_update(&ctx, size, data);
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace gphost
