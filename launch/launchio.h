/*
 * Helpers shared by the program readers: checked reads of a card file, the
 * application path, file names, magics and the hand-over to the bios.
 *
 * Each reader (BIN, GXB, FXE, GXF) is also delivered alone as an object,
 * and a program may link several of them. So these helpers have internal
 * linkage: every reader compiles its own copy from this one header, and no
 * reader needs another.
 */
#ifndef LAUNCH_LAUNCHIO_H
#define LAUNCH_LAUNCHIO_H

#include "console/console.h"

/* The application path's buffer: at most 255 characters and a NUL. */
#define LAUNCH_APP_PATH_SIZE 256
/* Card paths whose application path fits that buffer. */
#define LAUNCH_CARD_PATH_MAX (LAUNCH_APP_PATH_SIZE - 1 + 4)
/* A file name of 8.3 form and its NUL. */
#define LAUNCH_FILE_NAME_SIZE 13
/* The ELF header in front of the image of an AXF file. */
#define LAUNCH_ELF_HEADER_SIZE 52
/* Offsets a seek can reach. */
#define LAUNCH_SEEK_LIMIT 0x7FFFFFFFull

/* Clock of every FXE start. */
#define LAUNCH_FXE_HZ 67800000
#define LAUNCH_FXE_PLL 0x69032
#define LAUNCH_FXE_DIVIDER 3

static inline u32 LaunchGet32(const u8 *p) {
    return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static inline void LaunchPut32(u8 *p, u32 value) {
    p[0] = (u8)value;
    p[1] = (u8)(value >> 8);
    p[2] = (u8)(value >> 16);
    p[3] = (u8)(value >> 24);
}

/* Reads count bytes at the file's position; 0 when all of them came. */
static inline int LaunchRead(GpFileHandle file, void *buffer, u32 count) {
    u32 got = 0;
    if (count == 0) return 0;
    if (GpFileRead(file, buffer, count, &got) & 0xFF) return 1;
    return got == count ? 0 : 1;
}

/* Goes to an offset from the start of the file; 0 on success. */
static inline int LaunchSeek(GpFileHandle file, u64 offset) {
    if (offset > LAUNCH_SEEK_LIMIT) return 1;
    return (GpFileSeek(file, GP_SEEK_BEGIN, (s32)offset, NULL) & 0xFF) ? 1 : 0;
}

/* Reads a little-endian u32 at the file's position (0 when it is not
 * there); 0 on success. */
static inline int LaunchReadWord(GpFileHandle file, u32 *value) {
    u8 bytes[4];
    *value = 0;
    if (LaunchRead(file, bytes, 4)) return 1;
    *value = LaunchGet32(bytes);
    return 0;
}

/* The size of an open file; its position stays where it was. */
static inline int LaunchOpenFileSize(GpFileHandle file, u32 *size) {
    s32 position = 0;
    s32 end = 0;
    *size = 0;
    if (GpFileSeek(file, GP_SEEK_CURRENT, 0, &position) & 0xFF) return 1;
    if (GpFileSeek(file, GP_SEEK_END, 0, NULL) & 0xFF) return 1;
    if (GpFileSeek(file, GP_SEEK_BEGIN, position, &end) & 0xFF) return 1;
    if (end < 0) return 1;
    *size = (u32)end;
    return 0;
}

/* Whether the last four characters of path are ext, exactly. */
static inline int LaunchHasExtension(const char *path, const char *ext) {
    int n = gm_strlen(path);
    int i;
    if (n < 4) return 0;
    for (i = 0; i < 4; i++)
        if (path[n - 4 + i] != ext[i]) return 0;
    return 1;
}

/* The application path of a card path: the path less its last four
 * characters, in a cleared buffer of LAUNCH_APP_PATH_SIZE bytes. Gives its
 * length, or -1 for a path shorter than four characters or one whose
 * application path does not fit the buffer (such a file is not started:
 * a cut path would name another program). */
static inline int LaunchAppPath(const char *cardPath, char *appPath) {
    int n = 0;
    gm_memset(appPath, 0, LAUNCH_APP_PATH_SIZE);
    while (n <= LAUNCH_CARD_PATH_MAX && cardPath[n]) n++;
    if (n < 4 || n > LAUNCH_CARD_PATH_MAX) return -1;
    n -= 4;
    gm_memcpy(appPath, cardPath, (u32)n);
    return n;
}

/* The file name after the path's last backslash (the whole path when it
 * holds none), cut to 12 characters, in a cleared 13-byte buffer. */
static inline void LaunchFileName(const char *path, char *name) {
    const char *start = path;
    const char *p;
    int i;
    for (p = path; *p; p++)
        if (*p == '\\') start = p + 1;
    gm_memset(name, 0, LAUNCH_FILE_NAME_SIZE);
    for (i = 0; i < LAUNCH_FILE_NAME_SIZE - 1 && start[i]; i++) name[i] = start[i];
}

/* Reads the first four bytes of a file into a cleared 5-byte buffer; 0
 * when the file opened and held them. */
static inline int LaunchReadHead(const char *path, u8 *head) {
    GpFileHandle file;
    int bad;
    gm_memset(head, 0, 5);
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return 1;
    bad = LaunchRead(file, head, 4);
    GpFileClose(file);
    return bad;
}

/* 0 when a cleared 5-byte buffer holds one of two magics (texts of four
 * characters, compared exactly). */
static inline int LaunchMagicIs(const u8 *head, const char *lower, const char *upper) {
    if (gm_compare((const char *)head, lower) == 0) return 0;
    if (gm_compare((const char *)head, upper) == 0) return 0;
    return 1;
}

/* 0 when the first four bytes of the file are one of two magics. */
static inline int LaunchCheckMagic(const char *path, const char *lower, const char *upper) {
    u8 head[5];
    if (LaunchReadHead(path, head)) return 1;
    return LaunchMagicIs(head, lower, upper);
}

static inline int LaunchIsElf(const u8 *p) {
    return p[0] == 0x7F && p[1] == 'E' && p[2] == 'L' && p[3] == 'F';
}

/* A record of `size` bytes: the caller's, or a new one (null when the heap
 * is exhausted). */
static inline void *LaunchRecord(void *given, u32 size, int zeroed) {
    if (given) return given;
    return zeroed ? gm_zi_malloc(size) : gm_malloc(size);
}

/* Hands the program block over to the bios: sets the application path,
 * for an FXE program the clock, and starts the image at `start` (the
 * block, or a place inside it). When the bios comes back the start failed:
 * the block is freed, from its first byte. */
static inline void LaunchHandOver(u8 *block, void *start, const char *appPath, int length, int fxeClock) {
    GpAppPathSet(appPath, length);
    if (fxeClock) GpClockSpeedChange(LAUNCH_FXE_HZ, LAUNCH_FXE_PLL, LAUNCH_FXE_DIVIDER);
    GpAppExecute(start, appPath);
    gm_free(block);
}

/* Reads `length` bytes from `offset` of an open file of `fileSize` bytes
 * into a new heap block, `front` bytes into it. Null when the bytes are
 * not all in the file or the block cannot be had (a block of no bytes
 * included). */
static inline u8 *LaunchReadBlock(GpFileHandle file, u64 offset, u64 length, u32 fileSize, u32 front) {
    u8 *block;
    if (length + front == 0 || offset + length > fileSize || length + front > 0xFFFFFFFFull) return NULL;
    if (LaunchSeek(file, offset)) return NULL;
    block = (u8 *)gm_malloc((u32)length + front);
    if (!block) return NULL;
    if (LaunchRead(file, block + front, (u32)length)) {
        gm_free(block);
        return NULL;
    }
    return block;
}

/* Reads `length` bytes from `offset` of an open file of `fileSize` bytes
 * into a new program block, behind its length word, which holds the image
 * length: the bios never gets unwritten bytes there. Null when the bytes
 * are not all in the file or the block cannot be had. */
static inline u8 *LaunchReadImage(GpFileHandle file, u64 offset, u64 length, u32 fileSize) {
    u8 *block = LaunchReadBlock(file, offset, length, fileSize, 4);
    if (block) LaunchPut32(block, (u32)length);
    return block;
}

/* The program block of a GXB or AXF file: the whole file, or, for an ELF
 * file, what follows its 52-byte header (a file too short to hold the
 * header gives none). Null when it cannot be read or allocated. */
static inline u8 *LaunchReadGxbImage(GpFileHandle file) {
    u8 head[4];
    u32 size = 0;
    u32 offset = 0;
    if (LaunchOpenFileSize(file, &size)) return NULL;
    if (size >= 4 && LaunchRead(file, head, 4) == 0 && LaunchIsElf(head)) offset = LAUNCH_ELF_HEADER_SIZE;
    if (size < offset) return NULL;
    return LaunchReadImage(file, offset, size - offset, size);
}

/* Starts the card file at path with the program block that `read` makes
 * from the open file (the file is closed before the bios is called), for
 * an FXE program at the FXE clock. Returns when it did not start: a path
 * too long or too short for an application path, a file that does not
 * open, no block, or a start that the bios refused. */
static inline void LaunchCardFile(const char *path, u8 *(*read)(GpFileHandle file), int fxeClock) {
    char appPath[LAUNCH_APP_PATH_SIZE];
    GpFileHandle file;
    u8 *block;
    int length = LaunchAppPath(path, appPath);
    if (length < 0) return;
    if (GpFileOpen(path, GP_FILE_READ, &file) & 0xFF) return;
    block = read(file);
    GpFileClose(file);
    if (block) LaunchHandOver(block, block, appPath, length, fxeClock);
}

#endif
