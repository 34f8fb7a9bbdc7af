// SHA-256 of a block of bytes, as 64 lower-case hex digits (nettle's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gphost {

std::string sha256_hex(const std::uint8_t *data, std::size_t size);

}  // namespace gphost
