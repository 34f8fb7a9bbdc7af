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

/* Pick list: a box centred on the shown screen with an optional title band
 * and one centred item a line, the chosen one highlighted; up and down move
 * the highlight round the list, A chooses, B cancels. Joined items longer
 * than PICK_TEXT_BYTES - 1 bytes are cut there. */
#define PICK_TEXT_BYTES 1000
/* Items a cut text can hold: one more than its '\n' bytes. */
#define PICK_MAX_ITEMS PICK_TEXT_BYTES

/* Items as one text, '\n' between them. selection is the item highlighted
 * first: -1 for the last item; a value beyond the list is taken as the
 * nearest item. Returns the index chosen with A, or -1 after B; key is 0
 * on return and background holds the box without its highlight. */
int menu2(int selection, const char *title, const char *items);

/* Item texts as arguments, ended by a null pointer; joined with '\n'
 * (none before the first text that is not empty) for menu2. */
int menu(int selection, const char *title, ...);

#endif
