/*
 * Frames, bars and boxes of the menu shell's screens.
 */
#ifndef MENU_GRAPHICS_H
#define MENU_GRAPHICS_H

#include "shell.h"

/* Frame colours: outer line, second line, third and fourth lines. */
#define COLOUR_FRAME_OUTER 0
#define COLOUR_FRAME_SECOND 218
#define COLOUR_FRAME_INNER 182
/* Inner rows of a bar. */
#define COLOUR_BAR_UPPER 214
#define COLOUR_BAR_LOWER 137

/* Bevelled frame four lines deep on the top, left and right sides of the
 * rectangle from (x, y) to (x + w, y + h); no bottom edge, inside untouched. */
void DrawBord(GpDrawSurface *surface, int x, int y, int w, int h);

/* Bar four pixels high over columns x to x + w: black outline, two
 * coloured inner rows. */
void DrawHBar(GpDrawSurface *surface, int x, int y, int w);

/* Message box centred on screen[nflip] and sized to its text ('\n' between
 * lines). Only the low 8 bits of the colours count. Neither flips nor
 * saves. */
void DispMsg(const char *text, int textColour, int boxColour);

#endif
