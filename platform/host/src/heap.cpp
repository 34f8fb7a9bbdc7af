// The console heap: a bounded arena. Each block is a host allocation of its
// own so that the sanitizers see overruns; the arena bound, the fill
// pattern, failure injection and the record of live blocks are ours.
#include "gphost/heap.hpp"

#include <cstdlib>
#include <cstring>
#include <map>

#include "console/memory.h"
#include "gphost/layer.hpp"

namespace gphost::heap {
namespace {

struct Heap {
    std::size_t arena = kDefaultArena;
    std::size_t used = 0;
    unsigned fail_in = 0;
    std::size_t bad_frees = 0;
    std::map<const unsigned char *, std::size_t> blocks;
};

// Never destroyed: blocks a program leaves behind stay reachable until the
// process is gone.
Heap &the_heap() {
    static Heap *h = new Heap;
    return *h;
}

void *allocate(u32 size, bool zero) {
    Heap &h = the_heap();
    if (h.fail_in > 0 && --h.fail_in == 0) return nullptr;
    if (size == 0 || size > h.arena - h.used) return nullptr;
    auto *p = static_cast<unsigned char *>(std::malloc(size));
    if (!p) return nullptr;
    std::memset(p, zero ? 0 : kFillPattern, size);
    h.blocks.emplace(p, size);
    h.used += size;
    return p;
}

}  // namespace

void reset(std::size_t arena_bytes) {
    Heap &h = the_heap();
    for (auto &b : h.blocks) std::free(const_cast<unsigned char *>(b.first));
    h.blocks.clear();
    h.used = 0;
    h.fail_in = 0;
    h.bad_frees = 0;
    h.arena = arena_bytes;
}

std::size_t arena_size() { return the_heap().arena; }
void fail_allocation(unsigned n) { the_heap().fail_in = n; }

std::vector<Block> live_blocks() {
    std::vector<Block> out;
    for (auto &b : the_heap().blocks) out.push_back({b.first, b.second});
    return out;
}

std::size_t live_count() { return the_heap().blocks.size(); }
std::size_t bytes_in_use() { return the_heap().used; }
std::size_t bad_frees() { return the_heap().bad_frees; }

bool find_block(const void *p, Block *out) {
    auto &blocks = the_heap().blocks;
    auto *q = static_cast<const unsigned char *>(p);
    auto it = blocks.upper_bound(q);
    if (it == blocks.begin()) return false;
    --it;
    if (q >= it->first + it->second) return false;
    if (out) *out = {it->first, it->second};
    return true;
}

std::size_t report_leaks(std::FILE *out, const char *program) {
    auto &blocks = the_heap().blocks;
    if (!blocks.empty()) {
        std::size_t bytes = 0;
        for (auto &b : blocks) bytes += b.second;
        std::fprintf(out, "gpsim: %s left %zu heap block(s) allocated (%zu bytes)\n", program,
                     blocks.size(), bytes);
    }
    return blocks.size();
}

}  // namespace gphost::heap

using namespace gphost::heap;

GPAPI void *gm_malloc(u32 size) { return allocate(size, false); }
GPAPI void *gm_zi_malloc(u32 size) { return allocate(size, true); }

GPAPI void gm_free(void *block) {
    if (!block) return;
    Heap &h = the_heap();
    auto it = h.blocks.find(static_cast<const unsigned char *>(block));
    if (it == h.blocks.end()) {
        // Not the first byte of a live block: on the console this corrupts
        // the heap; here it is counted and traced instead.
        ++h.bad_frees;
        gphost::trace("heap: gm_free of %p, which is no block", block);
        return;
    }
    h.used -= it->second;
    std::free(const_cast<unsigned char *>(it->first));
    h.blocks.erase(it);
}

GPAPI u32 gm_availablesize(void) {
    Heap &h = the_heap();
    std::size_t free_bytes = h.arena - h.used;
    return free_bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(free_bytes);
}
