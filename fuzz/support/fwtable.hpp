// The module table of a firmware image in flash, walked from the layout
// alone: the kernel length word at 0x8000, the table behind the kernel on a
// multiple of 4 ("Zorp", a count, 36-byte entries of a 32-byte title and a
// size), the items behind the entries, each on a multiple of 4 and none
// starting past 0x7FFFC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bundle.hpp"

namespace fuzzrig {

struct TableEntry {
    std::string title;       // up to its first NUL, at most 32 characters
    std::uint32_t size;
    std::uint32_t address;   // of the item
};

// The entries, or none when there is no usable table. `flash` holds the
// image from address 0; bytes past it read as erased flash (0xFF).
std::optional<std::vector<TableEntry>> module_table(const Bytes &flash);

}  // namespace fuzzrig
