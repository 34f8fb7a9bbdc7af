// The extent of a program's own static array, read from the symbol table
// of the running executable: how the layer knows the size of a program
// block that is not a heap block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gphost {

// The data object of the running executable that holds address p: its
// first byte and size. False when p is in none (a stack or library
// address, or an executable without a symbol table).
bool static_object_extent(const void *p, const std::uint8_t **begin, std::size_t *size);

}  // namespace gphost
