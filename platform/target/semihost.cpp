// ARM semihosting calls (see semihost.hpp). Part of the console stub
// layer, our own.
#include "semihost.hpp"

namespace gptarget::semihost {
namespace {

enum : int {
    kOpenCall = 0x01,
    kCloseCall = 0x02,
    kWriteCall = 0x05,
    kReadCall = 0x06,
    kSeekCall = 0x0A,
    kLengthCall = 0x0C,
    kCommandLineCall = 0x15,
    kExitExtendedCall = 0x20,
};

// The reason "the application ended" of an exit report.
constexpr u32 kApplicationExit = 0x20026;

int call(int operation, const void *block) {
    register int r0 asm("r0") = operation;
    register const void *r1 asm("r1") = block;
    asm volatile("svc 0x123456" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

u32 text_length(const char *text) {
    u32 n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

int open(const char *path, int mode) {
    const u32 block[3] = {(u32)path, (u32)mode, text_length(path)};
    return call(kOpenCall, block);
}

void close(int handle) {
    const u32 block[1] = {(u32)handle};
    call(kCloseCall, block);
}

u32 read(int handle, void *buffer, u32 count) {
    const u32 block[3] = {(u32)handle, (u32)buffer, count};
    u32 left = (u32)call(kReadCall, block);  // the bytes not read
    return left > count ? 0 : count - left;
}

int write(int handle, const void *buffer, u32 count) {
    const u32 block[3] = {(u32)handle, (u32)buffer, count};
    return call(kWriteCall, block);
}

int seek(int handle, u32 position) {
    const u32 block[2] = {(u32)handle, position};
    return call(kSeekCall, block);
}

int length(int handle) {
    const u32 block[1] = {(u32)handle};
    return call(kLengthCall, block);
}

int command_line(char *buffer, u32 size) {
    u32 block[2] = {(u32)buffer, size};
    return call(kCommandLineCall, block);
}

void exit(int status) {
    const u32 block[2] = {kApplicationExit, (u32)status};
    call(kExitExtendedCall, block);
    for (;;) {
    }
}

}  // namespace gptarget::semihost
