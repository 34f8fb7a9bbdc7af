/*
 * Full-screen windows of the menu shell and the drawing rules of every
 * screen:
 *  - a screen is drawn into screen[nflip], the page not shown, and shown
 *    with FlipScreen;
 *  - a message that must appear at once is drawn on the page shown, with
 *    SwapDrawing before and after it;
 *  - a window drawn with a non-zero argument ends by saving the whole page
 *    in background; called with 0 it only restores that image, so a loop
 *    restores and then draws only what changes.
 * No window function flips a page, changes nflip or reads a key.
 */
#ifndef MENU_WINDOW_H
#define MENU_WINDOW_H

#include "shell.h"

/* Strip colours of frames and panels. */
#define COLOUR_STRIP_DARK 172
#define COLOUR_STRIP_LIGHT 182
#define COLOUR_MAIN_OUTLINE 82

/* Shows screen[nflip] and makes the other surface the one drawn next. */
void FlipScreen(void);
/* Switches drawing to the other surface without showing anything. */
void SwapDrawing(void);

/* Window ground on screen[nflip]: the background picture drawn over the
 * page with its transparent colour, or white without one. */
void LayGround(void);
/* Copies screen[nflip] into background. */
void SaveScreen(void);
/* Copies background onto screen[nflip]. */
void RestoreScreen(void);

/* A picture of w x h pixels with its top-left at (x, y) of screen[nflip];
 * its transparent pixels leave the page as it was. */
void DrawPicture(const u8 *picture, int x, int y, int w, int h);

/* Frame, title strip, logo and bottom panel of the main window. */
void MainWindowBG(void);
/* The main window with its five labels; draw = 0 restores the saved one. */
void MainWindow(int draw);
/* White text outlined in black, its first character's top-left at (x, y). */
void style(int x, int y, const char *text);
/* The bottom panel of the single and double windows. */
void BottomDialog(void);
/* One large white pane and the bottom panel; draw = 0 restores. */
void SingleWindow(int draw);
/* Two white panes side by side and the bottom panel; draw = 0 restores. */
void DoubleWindow(int draw);

/* The hidden version screen. Every loop that reads keys stores each key
 * word other than 0 in key and calls this once: five words in a row,
 * right, up, right, up, left, show the build's date, time and compiler
 * version until a key is read. 1 when it has shown the screen, with key
 * set to 0; otherwise 0, with nothing drawn. */
int AboutDialog(void);

#endif
