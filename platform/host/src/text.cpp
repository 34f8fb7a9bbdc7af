// Memory and text functions of the console library.
#include <cstdarg>
#include <cstring>

#include "console/bios.h"
#include "console/memory.h"
#include "gpcommon/console_text.hpp"

GPAPI void *gm_memset(void *dest, int value, u32 count) { return std::memset(dest, value, count); }
GPAPI void *gm_memcpy(void *dest, const void *src, u32 count) {
    // The console's copy runs forwards; overlapping copies happen in old code.
    return std::memmove(dest, src, count);
}
GPAPI char *gm_strcpy(char *dest, const char *src) { return std::strcpy(dest, src); }
GPAPI char *gm_strcat(char *dest, const char *src) { return std::strcat(dest, src); }
GPAPI int gm_lstrlen(const char *text) { return static_cast<int>(std::strlen(text)); }

GPAPI int gm_compare(const char *a, const char *b) { return gpcommon::compare_texts(a, b); }

GPAPI void gm_lowercase(char *text, u32 count) { gpcommon::lowercase_text(text, count); }

GPAPI int gm_sprintf(char *dest, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = gpcommon::format_console(dest, format, args);
    va_end(args);
    return n;
}

GPAPI void qsort(void *base, gp_size_t count, gp_size_t size, int (*compare)(const void *, const void *)) {
    gpcommon::sort_array(base, count, size, compare);
}
