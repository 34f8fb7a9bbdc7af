/*
 * FXE programs: an information header (three texts, a 32 x 32 icon, an
 * optional animated icon) in front of a scrambled code part and the key
 * that restores it.
 *
 * The FXE reader object: C linkage, for other programs to link.
 */
#ifndef LAUNCH_FXESTART_H
#define LAUNCH_FXESTART_H

#include "console/console.h"

#define FXE_APP_NAME_SIZE 33
#define FXE_AUTHOR_SIZE 33
#define FXE_RESERVED_SIZE 17
#define FXE_ICON_BYTES 1024

/* What GetFxeInfo reads from an FXE header. Frames points at the record's
 * own Icon when FrameCount is 1, else at a heap block of FrameCount x 1,024
 * bytes that the caller frees. Do not copy the record by value: Frames may
 * point into it. */
typedef struct FxeInfo {
    char AppName[FXE_APP_NAME_SIZE];
    char Author[FXE_AUTHOR_SIZE];
    char Reserved[FXE_RESERVED_SIZE];
    u8 Icon[FXE_ICON_BYTES];
    u8 *Frames;
    u8 FrameCount;
} FxeInfo;

GP_BEGIN_DECLS

/* 0 when the file begins "fxe " or "FXE " (exact case), else 1. */
int CheckFxe(const char *path);

/* Fills info (or a new record from gm_malloc when info is null; null when
 * the heap is exhausted) from the file's header. Texts the file does not
 * hold whole come back empty; an icon it does not hold whole comes back
 * all colour 239 (transparent); frames it does not hold whole, or that
 * cannot be allocated, give one frame: Frames = Icon, FrameCount 1. */
FxeInfo *GetFxeInfo(const char *path, FxeInfo *info);

/* Restores the program and starts it at 67.8 MHz; returns only when it did
 * not start (the clock then stays at 67.8 MHz when the bios was called). */
void LaunchFxe(const char *path);

/* Reads the code part of an open FXE file and restores it in place: a new
 * program block from gm_malloc holding the length word C + K, the restored
 * code (C bytes) and the restored key (K bytes). Null when the code part
 * is not wholly in the file, its key length is 0, or the heap is
 * exhausted. No ELF step, no path, no clock; the file stays open and its
 * position moves. */
u8 *FxeReadCodeBlock(GpFileHandle file);

/* Restores a code part in place, in one pass: part holds the scrambled
 * code (codeLength bytes) followed by the stored key (keyLength bytes,
 * bit-inverted). Afterwards the key is restored and each code byte i is
 * XOR-combined with key byte i modulo keyLength. Nothing is done for a key
 * length of 0. */
void FxeRestoreCode(u8 *part, u32 codeLength, u32 keyLength);

GP_END_DECLS

#endif
