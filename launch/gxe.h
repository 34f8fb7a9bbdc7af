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
 * count. Icon, when not null, is a heap block of IconSize bytes that the
 * caller frees: the FrameCount frames one after another, each Width
 * columns padded with colour 239 to (Height + 3) & ~3 bytes. It is null
 * (and IconSize 0) when the icon is not taken: a frame count of 0, a width
 * or height of 0, negative or above 32, or frames that the icon data or
 * the file do not hold; the caller then draws no icon or its default. */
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
