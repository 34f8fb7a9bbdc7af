// Contract checks of the harnesses. A broken contract is reported with
// what was expected and the harness aborts, so that libFuzzer keeps the
// input as a crash (crash-*) as it does for a sanitizer's finding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzrig {

[[noreturn]] void broken(const char *file, int line, const char *condition, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace fuzzrig

// FUZZ_CHECK(condition, "format", args...): the message is formatted only
// when the condition does not hold.
#define FUZZ_CHECK(condition, ...)                                                      \
    do {                                                                                \
        if (!(condition)) ::fuzzrig::broken(__FILE__, __LINE__, #condition, __VA_ARGS__); \
    } while (0)
