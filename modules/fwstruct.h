/*
 * modlist: shows what the flashed firmware image holds (the kernel's length
 * and, for every entry of the module table, its index, flash address, size
 * and title) on LCD page 0, waits for a key and ends.
 */
#ifndef MODULES_FWSTRUCT_H
#define MODULES_FWSTRUCT_H

#include "console/console.h"

/* The program's globals: LCD page 0 as its one drawing surface, the index
 * of the surface drawn on (stays 0), the last key word read. */
extern GpDrawSurface screen[1];
extern int nflip;
extern u32 key;

/* Draws text at (x, y) on screen[nflip] with an outline: the text in
 * outlineColour at each of the nine positions x - 1 to x + 1 (outer) by
 * y - 1 to y + 1 (inner), then once at (x, y) in colour. Nothing is drawn
 * beyond the screen: a text is cut at its edges, and a text whose y lies at
 * or below its bottom is not drawn. */
void style(int x, int y, const char *text, int colour, int outlineColour);

#endif
