/*
 * Icons taken from GXF and GXE files.
 *
 * A file stores an icon of W x H palette indices column by column from the
 * left, each column from its bottom pixel up (W x H bytes). The blits take
 * each column's length rounded up to a multiple of 4, so the icon blocks
 * handed out hold each column padded to that length with colour 239: a
 * block of W x LaunchIconColumn(H) bytes, which draws unskewed and which no
 * blit reads past. Icons of a width or height of 0 or above 32 are not
 * taken (the caller draws its default icon).
 *
 * Internal linkage, like launchio.h: the GXF reader object stands alone.
 */
#ifndef LAUNCH_LAUNCHICON_H
#define LAUNCH_LAUNCHICON_H

#include "console/console.h"
#include "launchio.h"

#define LAUNCH_ICON_MAX_SIDE 32
#define LAUNCH_ICON_PAD_COLOUR 239

static inline int LaunchIconSizeFits(s64 width, s64 height) {
    return width >= 1 && width <= LAUNCH_ICON_MAX_SIDE && height >= 1 && height <= LAUNCH_ICON_MAX_SIDE;
}

/* Bytes of one padded column of an icon `height` pixels high. */
static inline u32 LaunchIconColumn(u32 height) { return (height + 3u) & ~3u; }

/* Bytes of one padded icon. */
static inline u32 LaunchIconBytes(u32 width, u32 height) { return width * LaunchIconColumn(height); }

/* Reads an icon of width x height bytes at the file's position and lays it
 * out padded into out (LaunchIconBytes bytes); 0 on success. */
static inline int LaunchReadIcon(GpFileHandle file, u32 width, u32 height, u8 *out) {
    u8 raw[LAUNCH_ICON_MAX_SIDE * LAUNCH_ICON_MAX_SIDE];
    u32 column = LaunchIconColumn(height);
    u32 x;
    if (!LaunchIconSizeFits(width, height)) return 1;
    if (LaunchRead(file, raw, width * height)) return 1;
    gm_memset(out, LAUNCH_ICON_PAD_COLOUR, width * column);
    for (x = 0; x < width; x++) gm_memcpy(out + x * column, raw + x * height, height);
    return 0;
}

#endif
