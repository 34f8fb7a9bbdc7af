// The console stub layer's memory and text functions (see layer.hpp), and
// the four functions that GCC may call in any freestanding program. The
// formatting, comparison and sort are the PC layer's own
// (platform/common/console_text.cpp), so that both format and sort alike.
// Our own code.
#include "layer.hpp"

// This file is built with -fno-tree-loop-distribute-patterns, so that the
// compiler does not turn these loops back into calls of themselves.
extern "C" {

void *memcpy(void *dest, const void *src, gp_size_t count) {
    u8 *d = (u8 *)dest;
    const u8 *s = (const u8 *)src;
    while (count--) *d++ = *s++;
    return dest;
}

void *memmove(void *dest, const void *src, gp_size_t count) {
    u8 *d = (u8 *)dest;
    const u8 *s = (const u8 *)src;
    if (d <= s || d >= s + count) return memcpy(dest, src, count);
    while (count--) d[count] = s[count];
    return dest;
}

void *memset(void *dest, int value, gp_size_t count) {
    u8 *d = (u8 *)dest;
    while (count--) *d++ = (u8)value;
    return dest;
}

int memcmp(const void *a, const void *b, gp_size_t count) {
    const u8 *x = (const u8 *)a;
    const u8 *y = (const u8 *)b;
    for (; count; --count, ++x, ++y)
        if (*x != *y) return (int)*x - (int)*y;
    return 0;
}

}  // extern "C"

GPAPI void *gm_memset(void *dest, int value, u32 count) { return memset(dest, value, count); }
// The console's copy runs forwards; overlapping copies happen in old code,
// so it copies as the PC's layer does, like memmove.
GPAPI void *gm_memcpy(void *dest, const void *src, u32 count) { return memmove(dest, src, count); }

GPAPI char *gm_strcpy(char *dest, const char *src) {
    char *d = dest;
    while ((*d++ = *src++)) {
    }
    return dest;
}

GPAPI char *gm_strcat(char *dest, const char *src) {
    gm_strcpy(dest + gm_lstrlen(dest), src);
    return dest;
}

GPAPI int gm_lstrlen(const char *text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}
