/*
 * BIN programs: a firmware image saved on the card, whose kernel can be
 * started without flashing the image; and ProgramHeader, the header at the
 * start of every console program image.
 *
 * The BIN reader object: C linkage, for other programs to link.
 */
#ifndef LAUNCH_BINSTART_H
#define LAUNCH_BINSTART_H

#include "console/console.h"

/* The first 92 bytes of every console program image (words little-endian
 * on the console). */
typedef struct ProgramHeader {
    u32 Branch;          /* 0xEA000015: a branch over the header to 0x5C */
    u32 LoadAddress;     /* 0x0C000000 */
    u32 ReadOnlyEnd;
    u32 DataStart;
    u32 DataEnd;         /* the zero-filled part included */
    u32 ZeroStart;
    u32 ZeroEnd;
    u32 Marks[2];        /* 0x44450011 each: "ED" at 0x1E and 0x22 */
    u32 Pattern[14];
} ProgramHeader;

#define PROGRAM_HEADER_SIZE 92
#define PROGRAM_HEADER_BRANCH 0xEA000015u
#define PROGRAM_LOAD_ADDRESS 0x0C000000u
#define PROGRAM_HEADER_MARK 0x44450011u

/* A firmware image: 524,288 bytes; the kernel length word at 0x8000, the
 * kernel's header from 0x8004, so its "ED" pairs stand at 32,802 and
 * 32,806. A BIN start hands over everything from 0x8000 on. */
#define BIN_IMAGE_SIZE 524288u
#define BIN_BLOCK_AT 0x8000u
#define BIN_BLOCK_SIZE 0x78000u
#define BIN_FIRST_MARK_AT 32802u
#define BIN_SECOND_MARK_AT 32806u

GP_BEGIN_DECLS

/* 0 when the file is a firmware image: a name ending ".BIN" (exact case)
 * must have 524,288 bytes; then the bytes at 32,802 and 32,806 read "ED". */
int CheckBin(const char *path);

/* The file name after the path's last backslash, cut to 12 characters, in
 * the 13-byte buffer name (cleared first), or in a new one from gm_malloc
 * when name is null (null when the heap is exhausted). */
char *GetBinInfo(const char *path, char *name);

/* Starts the kernel of the image: the program block is the file from the
 * kernel length word to the end of the image, and for a file shorter than
 * an image (but long enough for the kernel's marks) erased flash (0xFF)
 * behind the bytes it holds. Returns only when it did not start. */
void LaunchBin(const char *path);

GP_END_DECLS

#endif
