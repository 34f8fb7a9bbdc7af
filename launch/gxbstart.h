/*
 * GXB and AXF programs: a program image with no information header. A GXB
 * file is the image itself; an AXF file is an ELF file whose image follows
 * its 52-byte ELF header. Which of the two a file is, its first four bytes
 * tell (the ELF magic), not its name.
 *
 * The GXB reader object: C linkage, for other programs to link.
 */
#ifndef LAUNCH_GXBSTART_H
#define LAUNCH_GXBSTART_H

#include "console/console.h"

GP_BEGIN_DECLS

/* 0 when the path ends ".GXB" or ".AXF" (exact case), else 1. The file is
 * not opened. */
int CheckGxb(const char *path);

/* The file name after the path's last backslash, cut to 12 characters, in
 * the 13-byte buffer name (cleared first), or in a new one from gm_malloc
 * when name is null (null when the heap is exhausted). */
char *GetGxbInfo(const char *path, char *name);

/* Starts the file, the image length in the program block's length word;
 * returns only when it did not start. */
void LaunchGxb(const char *path);

/* Starts the GXB image or AXF file of `size` bytes at image (the image
 * length in the length word), with path as the application path handed to
 * the bios (or null); the path is not set (a caller that wants it set
 * calls GpAppPathSet first). Returns only when the program did not start;
 * the image is left unchanged. */
void LaunchGxbInt(const void *image, u32 size, const char *path);

GP_END_DECLS

#endif
