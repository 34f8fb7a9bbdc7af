#include "check.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzzrig {
namespace {

// Standard error as it was at start-up: libFuzzer may close fd 2 (flag
// -close_fd_mask) to silence what a reader prints, and reports must still
// be seen.
const int g_report_fd = dup(2);

}  // namespace

void broken(const char *file, int line, const char *condition, const char *format, ...) {
    char detail[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    char text[1536];
    int n = std::snprintf(text, sizeof text, "==fuzz== contract broken at %s:%d: %s\n==fuzz== %s\n", file, line,
                          condition, detail);
    if (n > 0) {
        int fd = g_report_fd >= 0 ? g_report_fd : 2;
        ssize_t ignored = write(fd, text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1);
        (void)ignored;
    }
    std::abort();
}

}  // namespace fuzzrig
