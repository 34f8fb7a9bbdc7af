/*
 * Heap and text functions of the console library.
 */
#ifndef CONSOLE_MEMORY_H
#define CONSOLE_MEMORY_H

#include "types.h"

/* Heap: null when exhausted, and for a request of 0 bytes. gm_malloc does
 * not clear the block; gm_zi_malloc does. */
GPAPI void *gm_malloc(u32 size);
GPAPI void *gm_zi_malloc(u32 size);
GPAPI void gm_free(void *block);
GPAPI u32 gm_availablesize(void);

GPAPI void *gm_memset(void *dest, int value, u32 count);
GPAPI void *gm_memcpy(void *dest, const void *src, u32 count);

GPAPI char *gm_strcpy(char *dest, const char *src);
GPAPI char *gm_strcat(char *dest, const char *src);
GPAPI int gm_lstrlen(const char *text);
/* Byte-by-byte comparison of unsigned values: the difference of the first
 * two bytes that differ, the end of a text counting as 0. */
GPAPI int gm_compare(const char *a, const char *b);
/* Turns the letters A to Z of the first count bytes into a to z, stopping
 * at a NUL. */
GPAPI void gm_lowercase(char *text, u32 count);
/* Formatted text: d i u x X c s p and %%, with flags '-' '0', a width and
 * a precision; ints, longs and pointers are 32-bit values as on the console
 * ("%p" prints "0x" and lower-case hexadecimal digits). */
GPAPI int gm_sprintf(char *dest, const char *format, ...) GP_PRINTF(2, 3);

/* Two text helpers of our own over the calls above, the same on the
 * console and the PC. gm_strlen: the length of a text. gm_strncpy: copies
 * at most count bytes of src and fills the rest of the count bytes with
 * NULs (so dest ends in a NUL only when src is shorter than count). */
static inline int gm_strlen(const char *text) { return gm_lstrlen(text); }
static inline char *gm_strncpy(char *dest, const char *src, u32 count) {
    u32 i = 0;
    for (; i < count && src[i]; ++i) dest[i] = src[i];
    for (; i < count; ++i) dest[i] = 0;
    return dest;
}

#endif
