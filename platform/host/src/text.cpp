// Memory and text functions of the console library.
#include <cstdarg>
#include <cstring>
#include <string>

#include "console/memory.h"

namespace {

// Formats as the console's library does: int, long and pointer arguments
// are 32-bit values.
std::string format_console(const char *format, va_list args) {
    std::string out;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool left = false, zero = false, plus = false, space = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else if (*p == '+') plus = true;
            else if (*p == ' ') space = true;
            else break;
        }
        int width = 0;
        if (*p == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                width = -width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            }
        }
        while (*p == 'l' || *p == 'h') ++p;  // every integer is 32 bits
        std::string body;
        std::string sign;
        bool numeric = true;
        switch (*p) {
            case 'd':
            case 'i': {
                int v = va_arg(args, int);
                long long wide = v;
                if (wide < 0) {
                    sign = "-";
                    wide = -wide;
                } else if (plus) {
                    sign = "+";
                } else if (space) {
                    sign = " ";
                }
                body = std::to_string(wide);
                break;
            }
            case 'u':
                body = std::to_string(va_arg(args, unsigned int));
                break;
            case 'x':
            case 'X':
            case 'p': {
                unsigned int v = va_arg(args, unsigned int);
                const char *digits = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                do {
                    body.insert(body.begin(), digits[v & 15]);
                    v >>= 4;
                } while (v);
                if (*p == 'p') sign = "0x";
                break;
            }
            case 'c':
                body = std::string(1, static_cast<char>(va_arg(args, int)));
                numeric = false;
                break;
            case 's': {
                const char *s = va_arg(args, const char *);
                if (!s) s = "(null)";
                std::size_t n = std::strlen(s);
                if (precision >= 0 && static_cast<std::size_t>(precision) < n) n = precision;
                body.assign(s, n);
                numeric = false;
                break;
            }
            case '\0':
                return out;
            default:
                out += '%';
                out += *p;
                continue;
        }
        if (numeric && precision >= 0) {
            while (body.size() < static_cast<std::size_t>(precision)) body.insert(body.begin(), '0');
            zero = false;
        }
        std::size_t len = sign.size() + body.size();
        std::size_t pad = width > 0 && static_cast<std::size_t>(width) > len ? width - len : 0;
        if (left) {
            out += sign + body + std::string(pad, ' ');
        } else if (zero && numeric) {
            out += sign + std::string(pad, '0') + body;
        } else {
            out += std::string(pad, ' ') + sign + body;
        }
    }
    return out;
}

}  // namespace

GPAPI void *gm_memset(void *dest, int value, u32 count) { return std::memset(dest, value, count); }
GPAPI void *gm_memcpy(void *dest, const void *src, u32 count) {
    // The console's copy runs forwards; overlapping copies happen in old code.
    return std::memmove(dest, src, count);
}
GPAPI char *gm_strcpy(char *dest, const char *src) { return std::strcpy(dest, src); }
GPAPI char *gm_strcat(char *dest, const char *src) { return std::strcat(dest, src); }
GPAPI int gm_lstrlen(const char *text) { return static_cast<int>(std::strlen(text)); }

GPAPI int gm_compare(const char *a, const char *b) {
    auto *x = reinterpret_cast<const unsigned char *>(a);
    auto *y = reinterpret_cast<const unsigned char *>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

GPAPI void gm_lowercase(char *text, u32 count) {
    for (u32 i = 0; i < count && text[i]; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

GPAPI int gm_sprintf(char *dest, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = format_console(format, args);
    va_end(args);
    std::memcpy(dest, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

// Heapsort: not stable, and every index it touches lies inside the array
// whatever the comparator answers.
namespace {
void swap_elements(unsigned char *a, unsigned char *b, gp_size_t size) {
    for (gp_size_t i = 0; i < size; ++i) {
        unsigned char t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
void sift_down(unsigned char *base, gp_size_t size, gp_size_t root, gp_size_t count,
               int (*compare)(const void *, const void *)) {
    for (;;) {
        gp_size_t child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && compare(base + child * size, base + (child + 1) * size) < 0) ++child;
        if (compare(base + root * size, base + child * size) >= 0) return;
        swap_elements(base + root * size, base + child * size, size);
        root = child;
    }
}
}  // namespace

GPAPI void qsort(void *base, gp_size_t count, gp_size_t size, int (*compare)(const void *, const void *)) {
    if (count < 2 || size == 0) return;
    auto *b = static_cast<unsigned char *>(base);
    for (gp_size_t i = count / 2; i-- > 0;) sift_down(b, size, i, count, compare);
    for (gp_size_t end = count - 1; end > 0; --end) {
        swap_elements(b, b + end * size, size);
        sift_down(b, size, 0, end, compare);
    }
}
