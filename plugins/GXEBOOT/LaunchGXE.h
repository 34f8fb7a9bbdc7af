/*
 * The GXE starter plug-in (GXEBOOT): clears gp:\game\ of .AXE files,
 * copies the chosen GXE program of gp:\game\ to an .AXE file beside it and
 * starts its stored program block lnch, the AXE runner, which takes the
 * run from there.
 */
#ifndef GXEBOOT_LAUNCHGXE_H
#define GXEBOOT_LAUNCHGXE_H

#include "console/console.h"

/* Heap that a copy leaves free. */
#define GXE_COPY_RESERVE 1048576u

/* Deletes the .AXE files of gp:\game\, copies gp:\game\<name> to the same
 * name with 'A' after its first '.', and starts lnch without a path.
 * Returns when nothing was started: the name cannot form both paths, the
 * copy failed, or the bios came back. */
void LaunchGXE(const char *name);

/* Copies source to destination, replacing it, in chunks that leave
 * GXE_COPY_RESERVE bytes of the heap free. 0 when the copy is whole; else
 * 1, and no destination is left. */
int FileCopy(const char *source, const char *destination);

#endif
