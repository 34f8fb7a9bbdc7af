// ARM semihosting: how a program on an emulated console CPU reaches the
// host's files and output (the emulator answers a supervisor call with the
// number 0x123456). Part of the console stub layer, our own.
#pragma once

#include "console/types.h"

namespace gptarget::semihost {

// Open modes.
constexpr int kReadBinary = 1;
constexpr int kWrite = 4;

// A host file handle, or -1.
int open(const char *path, int mode);
void close(int handle);
// Bytes read (fewer at the end of the file).
u32 read(int handle, void *buffer, u32 count);
// 0 when all was written.
int write(int handle, const void *buffer, u32 count);
// 0 when the handle now stands at position.
int seek(int handle, u32 position);
// The file's length, or -1.
int length(int handle);
// The program's command line (its arguments after its own name, when the
// host gives it) into buffer, NUL-terminated; 0 on success.
int command_line(char *buffer, u32 size);
// Ends the emulated program with the status.
[[noreturn]] void exit(int status);

}  // namespace gptarget::semihost
