/*
 * GXE programs: a fixed-layout header (a title, a second text, an icon and
 * its frame count). GXE files are started through the GXE starter plug-in,
 * not from here.
 */
#ifndef LAUNCH_GXE_H
#define LAUNCH_GXE_H

#include "console/console.h"

#define GXE_TITLE_SIZE 33
#define GXE_TEXT_SIZE 33
/* Frames of a GXE icon stand 1,024 bytes apart in the file. */
#define GXE_FRAME_STRIDE 1024

/* What GetGxeInfo reads from a GXE header. Width and Height are the
 * header's s16 values widened with their sign; FrameCount is the stored
 * count. Icon, when not null, is a heap block that the caller frees,
 * holding the icon data as stored (frames GXE_FRAME_STRIDE bytes apart):
 * IconSize is their count, the icon data length of the header. It is null
 * (and IconSize 0) for a length of 0 or one that the file does not hold,
 * or when the heap is exhausted. */
typedef struct GxeInfo {
    char Title[GXE_TITLE_SIZE];
    char Text[GXE_TEXT_SIZE];
    s32 Width;
    s32 Height;
    u8 *Icon;
    u8 FrameCount;
    u32 IconSize;
} GxeInfo;

GP_BEGIN_DECLS

/* 0 when the path ends ".GXE" (exact case) and the file's first four bytes
 * are 6C 00 00 00, else 1. */
int CheckGxe(const char *path);

/* Fills info (or a new zero-filled record from gm_zi_malloc when info is
 * null; null when the heap is exhausted) from the file's header. A file
 * that does not hold the whole 132-byte header gives empty texts, zero
 * sizes and counts and no icon. */
GxeInfo *GetGxeInfo(const char *path, GxeInfo *info);

GP_END_DECLS

#endif
