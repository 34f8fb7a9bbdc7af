// The console library's text functions that both platform layers define
// alike, over gpcommon/console_text.hpp: the PC's layer (platform/host) and
// the console stub layer (platform/target) both build this file.
#include <stdarg.h>

#include "console/bios.h"
#include "console/memory.h"
#include "gpcommon/console_text.hpp"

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
