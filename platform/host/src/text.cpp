// Memory and text functions of the console library; the formatting,
// comparison and sort are in platform/common/console_text.cpp.
#include <cstring>

#include "console/memory.h"

GPAPI void *gm_memset(void *dest, int value, u32 count) { return std::memset(dest, value, count); }
GPAPI void *gm_memcpy(void *dest, const void *src, u32 count) {
    // The console's copy runs forwards; overlapping copies happen in old code.
    return std::memmove(dest, src, count);
}
GPAPI char *gm_strcpy(char *dest, const char *src) { return std::strcpy(dest, src); }
GPAPI char *gm_strcat(char *dest, const char *src) { return std::strcat(dest, src); }
GPAPI int gm_lstrlen(const char *text) { return static_cast<int>(std::strlen(text)); }
