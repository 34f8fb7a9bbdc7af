/*
 * Globals shared by the menu shell's drawing and waiting code.
 *
 * The shell's sources (texts, frames, windows, pictures and what builds on
 * them) only declare these; each program that links the shell defines them
 * once, with nflip starting at 1 in menu and at 0 in radiolink.
 */
#ifndef MENU_SHELL_H
#define MENU_SHELL_H

#include "console/console.h"

/* The two LCD pages as drawing surfaces: [0] page 0, [1] page 1. */
extern GpDrawSurface screen[2];
/* Index of the surface drawn next, the one not shown. */
extern u32 nflip;
/* A saved screen image of SCREEN_BYTES, copied back before each redraw. */
extern u8 *background;
/* Background picture of the firmware image (320 x 240), or null. */
extern const u8 *fond;
/* Start-up sound of the firmware image, or null. */
extern const u8 *sound_start;
/* Key word last read by a loop of the shell. */
extern u32 key;
/* Deadline of the busy wait under way, in ticks. */
extern u32 tick;

#define SCREEN_WIDTH GP_LCD_WIDTH
#define SCREEN_HEIGHT GP_LCD_HEIGHT
#define SCREEN_BYTES GP_LCD_PAGE_BYTES

/* Colours every screen uses. */
#define COLOUR_BLACK 0
#define COLOUR_WHITE 255
#define COLOUR_TRANSPARENT 239

/* Key bits of the key word. */
#define KEY_LEFT GP_KEY_LEFT
#define KEY_DOWN GP_KEY_DOWN
#define KEY_RIGHT GP_KEY_RIGHT
#define KEY_UP GP_KEY_UP
#define KEY_PAGE_BACK GP_KEY_PAGE_BACK
#define KEY_B GP_KEY_B
#define KEY_A GP_KEY_A
#define KEY_PAGE_FORWARD GP_KEY_PAGE_FORWARD
#define KEY_START GP_KEY_START
#define KEY_SELECT GP_KEY_SELECT

#endif
