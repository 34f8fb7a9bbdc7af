/*
 * The start dispatcher: starts a card file by whichever program format
 * accepts it.
 */
#ifndef LAUNCH_LAUNCH_H
#define LAUNCH_LAUNCH_H

#include "console/console.h"

GP_BEGIN_DECLS

/* Tries the file as BIN, FXE, GXB/AXF and GXF, in that order: each format
 * whose test accepts it is started, and a start that fails hands the file
 * on to the next test. Returns only when nothing was started (at once for
 * a null or empty path). */
void LaunchFile(const char *path);

GP_END_DECLS

#endif
