// Control of the console heap for tests and the runner.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace gphost::heap {

constexpr std::size_t kDefaultArena = 7u * 1024u * 1024u;
// Bytes that gm_malloc leaves in a new block, so that code relying on
// unwritten bytes shows up.
constexpr unsigned char kFillPattern = 0xA5;

struct Block {
    const unsigned char *base;
    std::size_t size;
};

// Frees every block and starts an empty heap of the given size.
void reset(std::size_t arena_bytes = kDefaultArena);
std::size_t arena_size();
// The n-th allocation from now fails (1 = the next one); 0 cancels.
void fail_allocation(unsigned n);
// Blocks allocated and not freed, in address order.
std::vector<Block> live_blocks();
std::size_t live_count();
std::size_t bytes_in_use();
// The live block that holds address p, if any.
bool find_block(const void *p, Block *out);
// Frees that gm_free was asked to do on something that is no block.
std::size_t bad_frees();
// Prints the blocks left allocated; returns their number.
std::size_t report_leaks(std::FILE *out, const char *program);

}  // namespace gphost::heap
