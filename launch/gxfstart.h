/*
 * GXF programs: a header with a title of any length and an icon of any
 * size with its own transparent colour, followed by the program image.
 *
 * The GXF reader object: C linkage, for other programs to link.
 */
#ifndef LAUNCH_GXFSTART_H
#define LAUNCH_GXFSTART_H

#include "console/console.h"

#define GXF_TITLE_SIZE 33

/* What GetGxfInfo reads from a GXF header. Width, Height and
 * TransparentColour are the file's values. Icon, when not null, is a heap
 * block that the caller frees, holding the file's icon bytes as stored:
 * IconSize is their count, the icon length of the file, whatever Width and
 * Height say. It is null (and IconSize 0) for an icon length of 0 or one
 * that the file does not hold, or when the heap is exhausted. */
typedef struct GxfInfo {
    char Title[GXF_TITLE_SIZE];
    u32 Width;
    u32 Height;
    u8 TransparentColour;
    u8 *Icon;
    u32 IconSize;
} GxfInfo;

GP_BEGIN_DECLS

/* 0 when the file begins "gxf " or "GXF " (exact case), else 1. */
int CheckGxf(const char *path);

/* Fills info (or a new record from gm_malloc when info is null; null when
 * the heap is exhausted) from the file's header: the title's first 32
 * characters up to its first NUL. Fields the file does not hold come back
 * empty or 0, with no icon. */
GxfInfo *GetGxfInfo(const char *path, GxfInfo *info);

/* Starts the program, the image length in the program block's length
 * word; returns only when it did not start. */
void LaunchGxf(const char *path);

GP_END_DECLS

#endif
