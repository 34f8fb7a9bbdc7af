/*
 * The FXE information viewer plug-in (fxeinfo): one screen, "Executable
 * Informant", with the path of the file it was started on and, when the
 * file is an FXE program, its application name, author, reserved text,
 * icon and size; START leaves it.
 */
#ifndef FXEINFO_PLGTEST_H
#define FXEINFO_PLGTEST_H

#include "console/console.h"

/* Colours of the screen (palette indices). */
#define FXEINFO_WHITE 255
#define FXEINFO_BAR 59
#define FXEINFO_TEXT 0
#define FXEINFO_TRANSPARENT 239

/* Ticks after the screen appears in which the keys are not read. */
#define FXEINFO_DEAF_TICKS 500

/* The one drawing surface (LCD page 0), the index of the surface drawn
 * on (0 throughout), the last key word read and the pause's deadline. */
extern GpDrawSurface screen;
extern int nflip;
extern u32 key;
extern u32 tick;

#endif
