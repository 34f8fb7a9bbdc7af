// Text functions of the console library that the PC's console layer
// (platform/host) and the console stub layer (platform/target) both build,
// so that both format and sort exactly alike: freestanding C++ (no library
// beyond <stdarg.h>), header only.
#pragma once

#include <stdarg.h>

#include "console/types.h"

namespace gpcommon {

// Formats as the console's library does, into dest (unbounded, as
// gm_sprintf is): d i u x X c s p and %%, with the flags '-' '0' '+' ' ',
// a width and a precision (each may be '*'); the size letters l and h are
// passed over, since int, long and pointer arguments are 32-bit values;
// "%p" prints "0x" and lower-case hexadecimal digits. Another letter after
// '%' is copied with its '%'. Gives the length written, the NUL not
// counted.
inline int format_console(char *dest, const char *format, va_list args) {
    char *out = dest;
    auto repeat = [&out](char c, long n) {
        for (; n > 0; --n) *out++ = c;
    };
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        ++p;
        if (*p == '%') {
            *out++ = '%';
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
        long width = 0;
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
        long precision = -1;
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
        while (*p == 'l' || *p == 'h') ++p;
        char digits[12];  // the digits of a 32-bit value, at most 10
        const char *body = digits;
        long length = 0;  // of body
        const char *sign = "";
        bool numeric = true;
        switch (*p) {
            case 'd':
            case 'i': {
                int v = va_arg(args, int);
                u32 magnitude = v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v);
                if (v < 0) sign = "-";
                else if (plus) sign = "+";
                else if (space) sign = " ";
                char *end = digits + sizeof digits;
                char *d = end;
                do *--d = static_cast<char>('0' + magnitude % 10u);
                while (magnitude /= 10u);
                body = d;
                length = end - d;
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'p': {
                u32 v = va_arg(args, unsigned int);
                u32 base = *p == 'u' ? 10u : 16u;
                const char *set = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                if (*p == 'p') sign = "0x";
                char *end = digits + sizeof digits;
                char *d = end;
                do *--d = set[v % base];
                while (v /= base);
                body = d;
                length = end - d;
                break;
            }
            case 'c':
                digits[0] = static_cast<char>(va_arg(args, int));
                length = 1;
                numeric = false;
                break;
            case 's': {
                const char *s = va_arg(args, const char *);
                if (!s) s = "(null)";
                while ((precision < 0 || length < precision) && s[length]) ++length;
                body = s;
                numeric = false;
                break;
            }
            case '\0':
                *out = '\0';
                return static_cast<int>(out - dest);
            default:
                *out++ = '%';
                *out++ = *p;
                continue;
        }
        long zeros = 0;  // that the precision asks for in front of a number
        if (numeric && precision >= 0) {
            if (precision > length) zeros = precision - length;
            zero = false;
        }
        long sign_length = 0;
        while (sign[sign_length]) ++sign_length;
        long total = sign_length + zeros + length;
        long pad = width > total ? width - total : 0;
        if (!left && !(zero && numeric)) repeat(' ', pad);
        for (const char *s = sign; *s; ++s) *out++ = *s;
        if (!left && zero && numeric) repeat('0', pad);
        repeat('0', zeros);
        for (long i = 0; i < length; ++i) *out++ = body[i];
        if (left) repeat(' ', pad);
    }
    *out = '\0';
    return static_cast<int>(out - dest);
}

// Byte-by-byte comparison of unsigned values: the difference of the first
// two bytes that differ, the end of a text counting as 0.
inline int compare_texts(const char *a, const char *b) {
    auto *x = reinterpret_cast<const unsigned char *>(a);
    auto *y = reinterpret_cast<const unsigned char *>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// A to Z into a to z in the first count bytes, stopping at a NUL.
inline void lowercase_text(char *text, u32 count) {
    for (u32 i = 0; i < count && text[i]; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

// The text as a C string literal for a trace line: in quotation marks,
// '\n' as \n, '"' and the backslash escaped, bytes outside printable ASCII as
// \xNN (lower-case digits). out needs room for 4 x strlen(text) + 3 bytes;
// gives the end of what was written (a NUL follows it).
inline char *quote_text(char *out, const char *text) {
    const char *hex = "0123456789abcdef";
    *out++ = '"';
    for (const char *p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            *out++ = '\\';
            *out++ = 'n';
        } else if (c == '"' || c == '\\') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 15];
        }
    }
    *out++ = '"';
    *out = '\0';
    return out;
}

// Heapsort: not stable, and every index it touches lies inside the array
// whatever the comparator answers.
namespace sort_detail {
inline void swap_elements(unsigned char *a, unsigned char *b, gp_size_t size) {
    for (gp_size_t i = 0; i < size; ++i) {
        unsigned char t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
inline void sift_down(unsigned char *base, gp_size_t size, gp_size_t root, gp_size_t count,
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
}  // namespace sort_detail

inline void sort_array(void *base, gp_size_t count, gp_size_t size, int (*compare)(const void *, const void *)) {
    if (count < 2 || size == 0) return;
    auto *b = static_cast<unsigned char *>(base);
    for (gp_size_t i = count / 2; i-- > 0;) sort_detail::sift_down(b, size, i, count, compare);
    for (gp_size_t end = count - 1; end > 0; --end) {
        sort_detail::swap_elements(b, b + end * size, size);
        sort_detail::sift_down(b, size, 0, end, compare);
    }
}

}  // namespace gpcommon
