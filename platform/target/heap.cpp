// The console stub layer's heap (see layer.hpp): the RAM between the
// program's zero-filled data and the stack of GpMain, as the console's
// start-up hands it to the heap. First fit over a free list kept in address
// order, neighbours joined on free. New blocks from gm_malloc are filled
// with 0xA5, as the PC's layer fills them. Our own code.
#include "layer.hpp"

extern "C" u8 __heap_start[], __heap_end[];

namespace gptarget {
namespace {

// Every block, free or in use, begins with its header; sizes count the
// header and are multiples of 8.
struct Block {
    u32 size;
    Block *next;  // free blocks only
};
constexpr u32 kHeader = 8;
constexpr u32 kMinimum = 16;
constexpr u8 kFillPattern = 0xA5;

Block *g_free;

// The block whose header is at p (always a multiple of 8).
Block *block_at(void *p) { return static_cast<Block *>(p); }

void *allocate(u32 size, bool clear) {
    if (size == 0 || size > 0x7FFFFFF0u) return nullptr;
    u32 need = (size + kHeader + 7u) & ~7u;
    for (Block **link = &g_free; *link; link = &(*link)->next) {
        Block *b = *link;
        if (b->size < need) continue;
        if (b->size - need >= kMinimum) {
            Block *rest = block_at((u8 *)b + need);
            rest->size = b->size - need;
            rest->next = b->next;
            *link = rest;
            b->size = need;
        } else {
            *link = b->next;
        }
        u8 *p = (u8 *)b + kHeader;
        gm_memset(p, clear ? 0 : kFillPattern, b->size - kHeader);
        return p;
    }
    return nullptr;
}

}  // namespace

void heap_start() {
    u32 start = ((u32)__heap_start + 7u) & ~7u;
    g_free = block_at((void *)start);
    g_free->size = ((u32)__heap_end - start) & ~7u;
    g_free->next = nullptr;
}

}  // namespace gptarget

using namespace gptarget;

GPAPI void *gm_malloc(u32 size) { return allocate(size, false); }
GPAPI void *gm_zi_malloc(u32 size) { return allocate(size, true); }

GPAPI void gm_free(void *block) {
    if (!block) return;
    Block *b = block_at((u8 *)block - kHeader);
    Block **link = &g_free;
    while (*link && *link < b) link = &(*link)->next;
    Block *after = *link;
    b->next = after;
    *link = b;
    if (after && (u8 *)b + b->size == (u8 *)after) {
        b->size += after->size;
        b->next = after->next;
    }
    Block *before = link == &g_free ? nullptr : block_at((u8 *)link - __builtin_offsetof(Block, next));
    if (before && (u8 *)before + before->size == (u8 *)b) {
        before->size += b->size;
        before->next = b->next;
    }
}

GPAPI u32 gm_availablesize(void) {
    u32 total = 0;
    for (Block *b = g_free; b; b = b->next) total += b->size - kHeader;
    return total;
}
