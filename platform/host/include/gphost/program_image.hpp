// Program images of the console programs built for the PC: the 92-byte
// program header with true values, then at offset 0x5C (where the start-up
// code's first instruction stands on the console) a marker that names the
// host program to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gphost {

constexpr std::size_t kProgramHeaderSize = 0x5C;
constexpr std::uint32_t kHeaderBranch = 0xEA000015u;
constexpr std::uint32_t kLoadAddress = 0x0C000000u;
constexpr std::uint32_t kHeaderEdWord = 0x44450011u;
constexpr char kMarkerMagic[8] = {'G', 'P', 'S', 'I', 'M', 'P', 'R', 'G'};
constexpr std::size_t kMarkerNameSize = 32;
constexpr std::size_t kMarkerSize = sizeof(kMarkerMagic) + kMarkerNameSize;
// The bytes of an image that name its program: its header and marker.
constexpr std::size_t kNamingBytes = kProgramHeaderSize + kMarkerSize;

// The image of host program `name`, padded with zero bytes to at least
// min_size bytes and to a multiple of 4.
std::vector<std::uint8_t> make_program_image(const std::string &name, std::size_t min_size = 0);

// The host program named by the image at `image` (size bytes, or unknown
// when size is SIZE_MAX, in which case the header and marker are read), or
// "" when it carries no marker.
std::string program_in_image(const std::uint8_t *image, std::size_t size);

// Names of host programs: letters, digits, '_', '-', '.'; at most 31.
bool valid_program_name(const std::string &name);

}  // namespace gphost
